#include "ListCustomFilterDialog.h"

#include "ImageFileModelFilter.h"
#include "ListRatingFrame.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace {

// A keyword box of the dialog knows at most this many distinct keywords.
constexpr int kMaxKeywords = 1000;

const QString kNamePrefix = QStringLiteral("namePrefix");
const QString kNameSuffix = QStringLiteral("nameSuffix");
const QString kNameContains = QStringLiteral("nameContains");
const QString kKeywordInclude = QStringLiteral("keywordInclude");
const QString kKeywordExclude = QStringLiteral("keywordExclude");
const QString kFilter = QStringLiteral("filter");
const QString kRating = QStringLiteral("rating");
const QString kDate = QStringLiteral("date");
const QString kMake = QStringLiteral("make");
const QString kModel = QStringLiteral("model");

QGroupBox *flatGroup(QWidget *parent, const QString &title = QString())
{
    auto *box = new QGroupBox(title, parent);
    box->setFlat(true);
    return box;
}

QVariantMap cameraData(const QString &make)
{
    return QVariantMap{{kMake, make}};
}

QVariantMap cameraData(const QString &make, const QString &model)
{
    return QVariantMap{{kMake, make}, {kModel, model}};
}

QString bracketed(const QString &text)
{
    return QStringLiteral("<") + text + QStringLiteral(">");
}

} // namespace

ListCustomFilterDialog::ListCustomFilterDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("filtering/filter") + QStringLiteral(" > ") + tr("custom"));
    mFilter = new ImageFileModelFilter(this);

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setSpacing(12);
    grid->setColumnStretch(1, 1);

    auto *kindGroup = flatGroup(this);
    auto *kindRow = new QHBoxLayout(kindGroup);
    for (int code : {1, 2, 3})
        kindRow->addWidget(_addOption(code, code == 1 ? tr("viewerfilter/allphotos")
                                            : code == 2 ? tr("viewerfilter/allvideos")
                                                        : tr("viewerfilter/allaudio")));
    kindRow->addStretch();
    grid->addWidget(kindGroup, 0, 0);

    auto *orientationGroup = flatGroup(this);
    auto *orientationRow = new QHBoxLayout(orientationGroup);
    orientationRow->addWidget(_addOption(4, tr("orientation/landscape")));
    orientationRow->addWidget(_addOption(5, tr("orientation/portrait")));
    orientationRow->addWidget(_addOption(6, tr("orientation/square")));
    orientationRow->addStretch();
    grid->addWidget(orientationGroup, 1, 0);

    auto *formatGroup = flatGroup(this);
    auto *formatGrid = new QGridLayout(formatGroup);
    const QList<QPair<int, QString>> formats{{7, QStringLiteral("JPEG")}, {8, QStringLiteral("PNG")},
                                             {9, QStringLiteral("GIF")},  {10, QStringLiteral("TIFF")},
                                             {11, QStringLiteral("SVG")}, {14, QStringLiteral("RAW")},
                                             {12, tr("viewerfilter/project")}, {13, tr("option/others")}};
    for (int i = 0; i < formats.size(); ++i)
        formatGrid->addWidget(_addOption(formats.at(i).first, formats.at(i).second), i / 3, i % 3);
    grid->addWidget(formatGroup, 2, 0);

    auto *flagGroup = flatGroup(this);
    auto *flagRow = new QHBoxLayout(flagGroup);
    flagRow->addWidget(_addOption(18, tr("flag/unflagged")));
    flagRow->addWidget(_addOption(19, tr("flag/picked")));
    flagRow->addWidget(_addOption(20, tr("flag/rejected")));
    flagRow->addStretch();
    grid->addWidget(flagGroup, 3, 0, 2, 1);

    auto *ratingGroup = flatGroup(this);
    auto *ratingLayout = new QVBoxLayout(ratingGroup);
    mRatingFrame = new ListRatingFrame(ratingGroup);
    ratingLayout->addWidget(mRatingFrame);
    grid->addWidget(ratingGroup, 0, 1, 3, 1);

    mDateBox = _newComboBox(0, 200);
    grid->addWidget(mDateBox, 3, 1);
    mCameraBox = _newComboBox(0, 200);
    grid->addWidget(mCameraBox, 4, 1);

    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(0, 0, 0, 0);
    auto *nameGroup = flatGroup(this, tr("file/filename"));
    auto *nameGrid = new QGridLayout(nameGroup);
    mPrefixEdit = _addNameRow(nameGrid, 0, tr("filtering/startswith"), &mPrefixCount);
    mPrefixEdit->setMinimumWidth(140);
    mSuffixEdit = _addNameRow(nameGrid, 1, tr("filtering/endswith"), &mSuffixCount);
    mContainsEdit = _addNameRow(nameGrid, 2, tr("filtering/contains"), &mContainsCount);
    bottomRow->addWidget(nameGroup);
    auto *keywordGroup = flatGroup(this, tr("metadata/keywords"));
    auto *keywordGrid = new QGridLayout(keywordGroup);
    mKeywordInclude = _newComboBox(80, 160);
    mKeywordExclude = _newComboBox(80, 160);
    keywordGrid->addWidget(new QLabel(tr("filtering/contains"), keywordGroup), 0, 0);
    keywordGrid->addWidget(mKeywordInclude, 0, 1);
    keywordGrid->addWidget(new QLabel(tr("filtering/doesnotcontain"), keywordGroup), 1, 0);
    keywordGrid->addWidget(mKeywordExclude, 1, 1);
    keywordGrid->setRowStretch(2, 1);
    bottomRow->addWidget(keywordGroup);
    grid->addLayout(bottomRow, 5, 0, 1, 2);

    mResultLabel = new QLabel(this);
    mResultLabel->setObjectName(QStringLiteral("resultLabel"));
    grid->addWidget(mResultLabel, 6, 0, 1, 2, Qt::AlignHCenter);

    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    QPushButton *reset = mButtons->addButton(tr("filtering/resetfilter"), QDialogButtonBox::ResetRole);
    grid->addWidget(mButtons, 7, 0, 1, 2);
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &ListCustomFilterDialog::onResetButtonClicked);

    for (QCheckBox *box : qAsConst(mOptions)) {
        box->setChecked(true);
        connect(box, &QCheckBox::clicked, this, &ListCustomFilterDialog::onValueChanged);
    }
    mRatingFrame->setRatingMask(255);
    connect(mRatingFrame, &ListRatingFrame::changed, this, &ListCustomFilterDialog::onValueChanged);
    for (QComboBox *box : {mDateBox, mCameraBox, mKeywordInclude, mKeywordExclude})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &ListCustomFilterDialog::onValueChanged);
    for (QLineEdit *edit : {mPrefixEdit, mSuffixEdit, mContainsEdit})
        connect(edit, &QLineEdit::textChanged, this, &ListCustomFilterDialog::onValueChanged);
}

QCheckBox *ListCustomFilterDialog::_addOption(int code, const QString &text)
{
    auto *box = new QCheckBox(text, this);
    box->setProperty("_filter", code);
    box->setProperty("_filterText", text);
    mOptions << box;
    return box;
}

QLineEdit *ListCustomFilterDialog::_addNameRow(QGridLayout *grid, int row, const QString &label, QLabel **count)
{
    QWidget *parent = grid->parentWidget();
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(bracketed(tr("msg/typetext")));
    auto *countLabel = new QLabel(parent);
    countLabel->setMinimumWidth(QLabel(QStringLiteral("(99999)")).sizeHint().width());
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(countLabel, row, 2);
    *count = countLabel;
    return edit;
}

QComboBox *ListCustomFilterDialog::_newComboBox(int minWidth, int maxWidth)
{
    auto *box = new QComboBox(this);
    if (minWidth > 0)
        box->setMinimumWidth(minWidth);
    box->setMaximumWidth(maxWidth);
    box->setMaxVisibleItems(20);
    WheelEventEater::instance()->addComboBox(box);
    return box;
}

QCheckBox *ListCustomFilterDialog::optionBox(int code) const
{
    for (QCheckBox *box : mOptions) {
        if (box->property("_filter").toInt() == code)
            return box;
    }
    return nullptr;
}

void ListCustomFilterDialog::setData(const QList<FileItem> &files, const QMap<int, int> &counters,
                                     const QVariant &data)
{
    mUpdating = true;
    mFiles = files;
    mDateCounts.clear();
    mCameraCounts.clear();
    mKeywords.clear();
    for (const FileItem &item : files) {
        const QDate date = item.takenDateTime().date();
        if (date.isValid()) {
            mDateCounts[date.year() * 100 + date.month()] += 1;
            mDateCounts[date.year() * 100] += 1;
        }
        mCameraCounts[item.make][item.model] += 1;
        for (const QString &keyword : item.keywords) {
            const QString key = keyword.toLower();
            auto it = mKeywords.find(key);
            if (it == mKeywords.end()) {
                if (mKeywords.size() >= kMaxKeywords)
                    continue;
                it = mKeywords.insert(key, Keyword{keyword, 0});
            }
            it->count += 1;
        }
    }

    _fillKeywordBoxes();
    for (QCheckBox *box : qAsConst(mOptions)) {
        const int code = box->property("_filter").toInt();
        const QString text = box->property("_filterText").toString();
        box->setText(QStringLiteral("%1 (%2)").arg(text).arg(counters.value(code, 0)));
    }
    mRatingFrame->setCounterMap(counters);
    _fillDateBox();
    _fillCameraBox();

    const QVariantMap map = data.toMap();
    if (!map.isEmpty()) {
        _restore(map);
    } else {
        mDateBox->setCurrentIndex(0);
        mCameraBox->setCurrentIndex(0);
    }
    mUpdating = false;
    onValueChanged();
}

void ListCustomFilterDialog::_fillKeywordBoxes()
{
    for (QComboBox *box : {mKeywordInclude, mKeywordExclude}) {
        box->clear();
        box->addItem(bracketed(tr("none")), QString());
        for (auto it = mKeywords.constBegin(); it != mKeywords.constEnd(); ++it)
            box->addItem(it->spelling + QStringLiteral(" (%1)").arg(it->count), it.key());
        box->setEnabled(!mKeywords.isEmpty());
    }
}

void ListCustomFilterDialog::_fillDateBox()
{
    mDateBox->clear();
    mDateBox->addItem(bracketed(tr("savename/date")), 0);
    mDateBox->insertSeparator(mDateBox->count());
    QList<int> years;
    for (auto it = mDateCounts.constBegin(); it != mDateCounts.constEnd(); ++it) {
        if (it.key() % 100 == 0)
            years.prepend(it.key() / 100);
    }
    for (int i = 0; i < years.size(); ++i) {
        const int year = years.at(i);
        if (i > 0)
            mDateBox->insertSeparator(mDateBox->count());
        mDateBox->addItem(QStringLiteral("%1 (%2)").arg(year).arg(mDateCounts.value(year * 100)), year * 100);
        for (int month = 1; month <= 12; ++month) {
            const int count = mDateCounts.value(year * 100 + month);
            if (count > 0)
                mDateBox->addItem(QStringLiteral("%1.%2 (%3)").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(count),
                                  year * 100 + month);
        }
    }
}

void ListCustomFilterDialog::_fillCameraBox()
{
    mCameraBox->clear();
    mCameraBox->addItem(bracketed(tr("metadata/model")), 0);
    const QString unknown = bracketed(tr("option/unknown"));
    auto total = [](const QMap<QString, int> &models, bool withEmpty) {
        int sum = 0;
        for (auto it = models.constBegin(); it != models.constEnd(); ++it) {
            if (withEmpty || !it.key().isEmpty())
                sum += it.value();
        }
        return sum;
    };
    for (auto make = mCameraCounts.constBegin(); make != mCameraCounts.constEnd(); ++make) {
        if (make.key().isEmpty())
            continue;
        mCameraBox->insertSeparator(mCameraBox->count());
        mCameraBox->addItem(QStringLiteral("%1 (%2)").arg(make.key()).arg(total(make.value(), true)),
                            cameraData(make.key()));
        for (auto model = make->constBegin(); model != make->constEnd(); ++model) {
            if (!model.key().isEmpty())
                mCameraBox->addItem(QStringLiteral("   %1 (%2)").arg(model.key()).arg(model.value()),
                                    cameraData(make.key(), model.key()));
        }
        if (make->contains(QString()))
            mCameraBox->addItem(QStringLiteral("   %1 (%2)").arg(unknown).arg(make->value(QString())),
                                cameraData(make.key(), QString()));
    }
    const auto noMake = mCameraCounts.constFind(QString());
    if (noMake == mCameraCounts.constEnd())
        return;
    const int withModel = total(noMake.value(), false);
    if (withModel > 0) {
        mCameraBox->insertSeparator(mCameraBox->count());
        mCameraBox->addItem(QStringLiteral("%1 (%2)").arg(unknown).arg(withModel), cameraData(QString()));
        for (auto model = noMake->constBegin(); model != noMake->constEnd(); ++model) {
            if (!model.key().isEmpty())
                mCameraBox->addItem(QStringLiteral("   %1 (%2)").arg(model.key()).arg(model.value()),
                                    cameraData(QString(), model.key()));
        }
    }
    if (noMake->contains(QString())) {
        mCameraBox->insertSeparator(mCameraBox->count());
        const QString text = bracketed(tr("option/unknowncamera"));
        mCameraBox->addItem(QStringLiteral("%1 (%2)").arg(text).arg(noMake->value(QString())),
                            cameraData(QString(), QString()));
    }
}

void ListCustomFilterDialog::_selectData(QComboBox *box, const QVariant &data)
{
    for (int i = 0; i < box->count(); ++i) {
        const QVariant item = box->itemData(i);
        if (item.isValid() && item == data) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(0);
}

void ListCustomFilterDialog::_restore(const QVariantMap &data)
{
    mPrefixEdit->setText(data.value(kNamePrefix).toString());
    mSuffixEdit->setText(data.value(kNameSuffix).toString());
    mContainsEdit->setText(data.value(kNameContains).toString());
    const qint64 bits = data.value(kFilter).toLongLong();
    for (QCheckBox *box : qAsConst(mOptions))
        box->setChecked(bits & (qint64(1) << box->property("_filter").toInt()));
    _selectData(mKeywordInclude, data.value(kKeywordInclude, QString()).toString());
    _selectData(mKeywordExclude, data.value(kKeywordExclude, QString()).toString());
    mRatingFrame->setRatingMask(data.value(kRating).toInt());
    if (data.contains(kDate))
        _selectData(mDateBox, data.value(kDate).toInt());
    else
        mDateBox->setCurrentIndex(0);
    if (data.contains(kMake)) {
        const QVariantMap camera = data.contains(kModel)
            ? cameraData(data.value(kMake).toString(), data.value(kModel).toString())
            : cameraData(data.value(kMake).toString());
        _selectData(mCameraBox, camera);
    } else {
        mCameraBox->setCurrentIndex(0);
    }
}

QVariant ListCustomFilterDialog::filterData() const
{
    QVariantMap map;
    map.insert(kNamePrefix, mPrefixEdit->text().trimmed());
    map.insert(kNameSuffix, mSuffixEdit->text().trimmed());
    map.insert(kNameContains, mContainsEdit->text().trimmed());
    if (mKeywordInclude->currentIndex() > 0)
        map.insert(kKeywordInclude, mKeywordInclude->currentData());
    if (mKeywordExclude->currentIndex() > 0)
        map.insert(kKeywordExclude, mKeywordExclude->currentData());
    qint64 bits = 0;
    for (QCheckBox *box : mOptions) {
        if (box->isChecked())
            bits |= qint64(1) << box->property("_filter").toInt();
    }
    map.insert(kFilter, bits);
    map.insert(kRating, mRatingFrame->ratingMask());
    if (mDateBox->currentIndex() > 0)
        map.insert(kDate, mDateBox->currentData().toInt());
    if (mCameraBox->currentIndex() > 0) {
        const QVariantMap camera = mCameraBox->currentData().toMap();
        map.insert(kMake, camera.value(kMake).toString());
        if (camera.contains(kModel))
            map.insert(kModel, camera.value(kModel).toString());
    }
    return map;
}

void ListCustomFilterDialog::onValueChanged()
{
    if (mUpdating)
        return;
    const QVariant data = filterData();
    const QString prefix = mPrefixEdit->text().trimmed();
    const QString suffix = mSuffixEdit->text().trimmed();
    const QString contains = mContainsEdit->text().trimmed();
    int prefixCount = 0;
    int suffixCount = 0;
    int containsCount = 0;
    int matching = 0;
    for (const FileItem &item : qAsConst(mFiles)) {
        if (!prefix.isEmpty() && item.baseName.startsWith(prefix, Qt::CaseInsensitive))
            ++prefixCount;
        if (!suffix.isEmpty() && item.baseName.endsWith(suffix, Qt::CaseInsensitive))
            ++suffixCount;
        if (!contains.isEmpty() && item.baseName.contains(contains, Qt::CaseInsensitive))
            ++containsCount;
        if (mFilter->checkFilter(17, data, item))
            ++matching;
    }
    mResultLabel->setText(QStringLiteral("%1 / %2").arg(matching).arg(mFiles.size()));
    mPrefixCount->setText(prefix.isEmpty() ? QString() : QStringLiteral("(%1)").arg(prefixCount));
    mSuffixCount->setText(suffix.isEmpty() ? QString() : QStringLiteral("(%1)").arg(suffixCount));
    mContainsCount->setText(contains.isEmpty() ? QString() : QStringLiteral("(%1)").arg(containsCount));
}

void ListCustomFilterDialog::onResetButtonClicked()
{
    mUpdating = true;
    mPrefixEdit->clear();
    mSuffixEdit->clear();
    mContainsEdit->clear();
    mKeywordInclude->setCurrentIndex(0);
    mKeywordExclude->setCurrentIndex(0);
    for (QCheckBox *box : qAsConst(mOptions))
        box->setChecked(true);
    mRatingFrame->setRatingMask(255);
    mDateBox->setCurrentIndex(0);
    mCameraBox->setCurrentIndex(0);
    mUpdating = false;
    onValueChanged();
}

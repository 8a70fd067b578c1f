#include "BatchResizeDialog.h"

#include "BatchFileListHelper.h"
#include "BatchProcessor.h"
#include "BatchResizeListModel.h"
#include "BatchResizeWorker.h"
#include "CoConfig.h"
#include "SaveLocationWidget.h"
#include "SaveNameWidget.h"
#include "SaveOptionWidget.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kResizeDialogMaxSide = 32767;
constexpr int kResizeDialogDefaultLength = 640;
constexpr int kResizeDialogDefaultWidth = 1280;
constexpr int kResizeDialogDefaultHeight = 800;

const char *const kResizeAxisProperty = "_axis";
const char *const kResizeSpinBoxProperty = "_spinBox";

// A stored number when it lies in the range, otherwise the fallback.
int resizeDialogStoredInt(const QVariantMap &map, const QString &key, int low, int high, int fallback)
{
    bool ok = false;
    const int value = map.value(key).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

QSpinBox *resizeDialogRuleSpin(QRadioButton *button)
{
    return static_cast<QSpinBox *>(button->property(kResizeSpinBoxProperty).value<void *>());
}

} // namespace

BatchResizeDialog::BatchResizeDialog(const QString &settingsKey, QWidget *parent)
    : QDialog(parent), mSettingsKey(settingsKey)
{
    setObjectName(QStringLiteral("batchResizeDialog"));
    setWindowTitle(tr("resize/title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The size rules: a radio button per rule with its spin boxes.
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    mRuleGroup = new QButtonGroup(this);
    mRuleGroup->setExclusive(true);
    auto addRule = [&](int row, const QString &text, const QString &axis) {
        auto *button = new QRadioButton(text, this);
        button->setObjectName(axis + QStringLiteral("Radio"));
        button->setProperty(kResizeAxisProperty, axis);
        mRuleGroup->addButton(button);
        mRuleButtons.append(button);
        grid->addWidget(button, row, 0);
        return button;
    };
    const QString px = QStringLiteral(" (px)");
    QRadioButton *ratio = addRule(0, tr("ratio") + QStringLiteral(" (%)"), QStringLiteral("ratio"));
    mRatioSpin = _newSpinBox(100);
    mRatioSpin->setRange(1, 100);
    mRatioSpin->setObjectName(QStringLiteral("ratioSpin"));
    ratio->setProperty(kResizeSpinBoxProperty, QVariant::fromValue<void *>(mRatioSpin));
    grid->addWidget(mRatioSpin, 0, 1);
    connect(ratio, &QRadioButton::toggled, mRatioSpin, &QWidget::setEnabled);

    QRadioButton *size = addRule(1, tr("file/dimensions") + px, QStringLiteral("size"));
    mSizeWidthSpin = _newSpinBox(kResizeDialogDefaultWidth);
    mSizeWidthSpin->setObjectName(QStringLiteral("sizeWidthSpin"));
    mSizeHeightSpin = _newSpinBox(kResizeDialogDefaultHeight);
    mSizeHeightSpin->setObjectName(QStringLiteral("sizeHeightSpin"));
    auto *times = new QLabel(QStringLiteral("X"), this);
    times->setAlignment(Qt::AlignCenter);
    grid->addWidget(mSizeWidthSpin, 1, 1);
    grid->addWidget(times, 1, 2);
    grid->addWidget(mSizeHeightSpin, 1, 3);
    connect(size, &QRadioButton::toggled, mSizeWidthSpin, &QWidget::setEnabled);
    connect(size, &QRadioButton::toggled, mSizeHeightSpin, &QWidget::setEnabled);

    const struct
    {
        const char *key;
        const char *axis;
    } lengths[] = {{QT_TR_NOOP("resize/longaxis"), "longer"},
                   {QT_TR_NOOP("resize/shortaxis"), "shorter"},
                   {QT_TR_NOOP("width"), "width"},
                   {QT_TR_NOOP("height"), "height"}};
    int row = 2;
    for (const auto &length : lengths) {
        const QString axis = QString::fromLatin1(length.axis);
        QRadioButton *button = addRule(row, tr(length.key) + px, axis);
        QSpinBox *spin = _newSpinBox(kResizeDialogDefaultLength);
        spin->setObjectName(axis + QStringLiteral("Spin"));
        button->setProperty(kResizeSpinBoxProperty, QVariant::fromValue<void *>(spin));
        grid->addWidget(spin, row, 1);
        connect(button, &QRadioButton::toggled, spin, &QWidget::setEnabled);
        ++row;
    }
    grid->setRowMinimumHeight(6, 8);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    grid->addWidget(line, 7, 0, 1, 4);
    grid->setRowMinimumHeight(8, 4);

    auto *options = new QVBoxLayout;
    options->setContentsMargins(20, 0, 15, 0);
    options->setSpacing(4);
    mNoEnlargementCheck = new QCheckBox(tr("resize/noenlargement"), this);
    mNoEnlargementCheck->setObjectName(QStringLiteral("noEnlargementCheck"));
    options->addWidget(mNoEnlargementCheck);
    mWriteDamagedCheck = new QCheckBox(tr("resize/writedamaged"), this);
    mWriteDamagedCheck->setObjectName(QStringLiteral("writeDamagedCheck"));
    options->addWidget(mWriteDamagedCheck);
    options->addSpacing(4);
    auto *resample = new QLabel(tr("resize/resample") + QLatin1Char(':'), this);
    resample->setProperty("_fontSize", QStringLiteral("small"));
    options->addWidget(resample);
    mResampleCombo = new QComboBox(this);
    mResampleCombo->setObjectName(QStringLiteral("resampleCombo"));
    mResampleCombo->addItem(tr("option/basic"), QString());
    mResampleCombo->addItem(tr("resize/sharper"), QStringLiteral("sharper"));
    mResampleCombo->addItem(tr("resize/nearestneighbor"), QStringLiteral("fast"));
    WheelEventEater::instance()->addComboBox(mResampleCombo);
    options->addWidget(mResampleCombo);
    grid->addLayout(options, 9, 0, 1, 4);

    // The list of photos with their new sizes.
    mModel = new BatchResizeListModel(this);
    mListView = BatchFileListHelper::newListView(this, QStringLiteral("resizeList"), mModel);
    mListView->header()->setStretchLastSection(false);
    mListView->installEventFilter(this);

    mLocationWidget = new SaveLocationWidget(this);
    mLocationWidget->setObjectName(QStringLiteral("saveLocation"));
    mOptionWidget = new SaveOptionWidget(this);
    mOptionWidget->setObjectName(QStringLiteral("saveOption"));
    mNameWidget = new SaveNameWidget(this);
    mNameWidget->setObjectName(QStringLiteral("saveName"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->setObjectName(QStringLiteral("buttons"));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(mListView, 1);
    top->addLayout(grid);
    top->addSpacing(8);
    auto *panels = new QHBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->addWidget(mLocationWidget);
    panels->addWidget(mOptionWidget);
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(panels);
    bottom->addWidget(mNameWidget);
    auto *column = new QVBoxLayout;
    column->addLayout(top, 1);
    column->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(column, 1);
    layout->addWidget(buttons);

    for (QRadioButton *button : qAsConst(mRuleButtons))
        connect(button, &QRadioButton::clicked, this, &BatchResizeDialog::onChanged);
    for (QSpinBox *spin : {mRatioSpin, mSizeWidthSpin, mSizeHeightSpin})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchResizeDialog::onChanged);
    for (QRadioButton *button : qAsConst(mRuleButtons)) {
        if (QSpinBox *spin = resizeDialogRuleSpin(button); spin && spin != mRatioSpin)
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchResizeDialog::onChanged);
    }
    connect(mNoEnlargementCheck, &QCheckBox::clicked, this, &BatchResizeDialog::onChanged);
    connect(mResampleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BatchResizeDialog::onChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchResizeDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &BatchResizeDialog::onFinished);

    mParameters.insert(QStringLiteral("title"), tr("resize/title"));
    mRestoring = true;
    _loadSettings();
    mRestoring = false;

    onLocationChanged();
    connect(mLocationWidget, &SaveLocationWidget::configChanged, this, &BatchResizeDialog::onLocationChanged);
    resize(880, 640);
}

BatchResizeDialog::~BatchResizeDialog() = default;

QSpinBox *BatchResizeDialog::_newSpinBox(int value)
{
    auto *spin = new QSpinBox(this);
    spin->setRange(1, kResizeDialogMaxSide);
    spin->setValue(value);
    spin->setEnabled(false);
    WheelEventEater::instance()->addSpinBox(spin);
    return spin;
}

int BatchResizeDialog::exec(const QStringList &files)
{
    mFiles = files;
    mModel->loadFiles(files, -1, nullptr, nullptr);
    if (mModel->rowCount() > 0)
        mListView->setCurrentIndex(mModel->index(0, 0));
    _sizeColumns();
    return QDialog::exec();
}

QRadioButton *BatchResizeDialog::_checkedRule() const
{
    return qobject_cast<QRadioButton *>(mRuleGroup->checkedButton());
}

void BatchResizeDialog::_loadSettings()
{
    const QVariantMap stored = CoConfig::mapValue(mSettingsKey);
    mNoEnlargementCheck->setChecked(!stored.value(QStringLiteral("enlargement")).toBool());
    const int resample = mResampleCombo->findData(stored.value(QStringLiteral("interpolation")).toString());
    mResampleCombo->setCurrentIndex(qMax(0, resample));

    const QString storedAxis = stored.value(QStringLiteral("axis")).toString();
    QRadioButton *checked = nullptr;
    QRadioButton *ratio = nullptr;
    for (QRadioButton *button : qAsConst(mRuleButtons)) {
        const QString axis = button->property(kResizeAxisProperty).toString();
        if (axis == QLatin1String("ratio")) {
            ratio = button;
            mRatioSpin->setValue(resizeDialogStoredInt(stored, axis, 1, 100, 100));
        } else if (axis == QLatin1String("size")) {
            const QStringList parts = stored.value(axis).toString().split(QLatin1Char(','));
            bool widthOk = false;
            bool heightOk = false;
            const int w = parts.value(0).trimmed().toInt(&widthOk);
            const int h = parts.value(1).trimmed().toInt(&heightOk);
            const bool usable = parts.size() >= 2 && widthOk && heightOk && w >= 1 && w <= kResizeDialogMaxSide
                                && h >= 1 && h <= kResizeDialogMaxSide;
            mSizeWidthSpin->setValue(usable ? w : kResizeDialogDefaultWidth);
            mSizeHeightSpin->setValue(usable ? h : kResizeDialogDefaultHeight);
        } else if (QSpinBox *spin = resizeDialogRuleSpin(button)) {
            spin->setValue(resizeDialogStoredInt(stored, axis, 1, kResizeDialogMaxSide, kResizeDialogDefaultLength));
        }
        if (axis == storedAxis)
            checked = button;
    }
    if (!checked)
        checked = ratio;
    if (checked)
        checked->setChecked(true);

    mLocationWidget->initConfig(mSettingsKey);
    mOptionWidget->initConfig(mSettingsKey);
    mOptionWidget->setBackupEnabled(false);
    mNameWidget->initConfig(mSettingsKey, QStringLiteral("resize_"), QStringLiteral("_resize"));

    _updateParameters();
    mModel->setParameters(mParameters);
}

void BatchResizeDialog::_saveSettings() const
{
    QVariantMap map;
    map.insert(QStringLiteral("enlargement"), !mNoEnlargementCheck->isChecked());
    if (QRadioButton *rule = _checkedRule())
        map.insert(QStringLiteral("axis"), rule->property(kResizeAxisProperty).toString());
    map.insert(QStringLiteral("ratio"), mRatioSpin->value());
    map.insert(QStringLiteral("size"), QStringLiteral("%1,%2").arg(mSizeWidthSpin->value()).arg(mSizeHeightSpin->value()));
    for (QRadioButton *button : mRuleButtons) {
        const QString axis = button->property(kResizeAxisProperty).toString();
        if (axis == QLatin1String("ratio") || axis == QLatin1String("size"))
            continue;
        if (QSpinBox *spin = resizeDialogRuleSpin(button))
            map.insert(axis, spin->value());
    }
    map.insert(QStringLiteral("interpolation"), mResampleCombo->currentData().toString());
    CoConfig::setValue(mSettingsKey, map);

    mLocationWidget->config().save();
    mNameWidget->config().save();
    mOptionWidget->config().save();
}

bool BatchResizeDialog::_updateParameters()
{
    QRadioButton *rule = _checkedRule();
    if (!rule)
        return false;
    const QString axis = rule->property(kResizeAxisProperty).toString();
    QSpinBox *length = nullptr;
    if (axis != QLatin1String("ratio") && axis != QLatin1String("size")) {
        length = resizeDialogRuleSpin(rule);
        if (!length)
            return false;
    }
    mParameters.insert(QStringLiteral("enlargement"), !mNoEnlargementCheck->isChecked());
    mParameters.insert(QStringLiteral("interpolation"), mResampleCombo->currentData().toString());
    mParameters.insert(QStringLiteral("damagedSources"),
                       mWriteDamagedCheck->isChecked() ? QStringLiteral("write") : QStringLiteral("skip"));
    mParameters.insert(QStringLiteral("axis"), axis);
    // Values of an earlier rule stay; the size rule reads only those of its axis.
    if (axis == QLatin1String("ratio")) {
        mParameters.insert(QStringLiteral("ratio"), mRatioSpin->value());
    } else if (axis == QLatin1String("size")) {
        mParameters.insert(QStringLiteral("width"), mSizeWidthSpin->value());
        mParameters.insert(QStringLiteral("height"), mSizeHeightSpin->value());
    } else {
        mParameters.insert(QStringLiteral("length"), length->value());
    }
    return true;
}

void BatchResizeDialog::_sizeColumns()
{
    QHeaderView *header = mListView->header();
    mListView->resizeColumnToContents(1);
    mListView->setColumnWidth(0, qMax(0, header->width() - mListView->columnWidth(1)));
}

bool BatchResizeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mListView) {
        if (event->type() == QEvent::Show) {
            _sizeColumns();
        } else if (event->type() == QEvent::Resize) {
            // Column 1 keeps its width; column 0 takes the change.
            auto *resize = static_cast<QResizeEvent *>(event);
            const int change = resize->size().width() - resize->oldSize().width();
            if (resize->oldSize().width() >= 0)
                mListView->setColumnWidth(0, qMax(0, mListView->columnWidth(0) + change));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BatchResizeDialog::onChanged()
{
    if (mRestoring)
        return;
    _updateParameters();
    mModel->setParameters(mParameters);
    _sizeColumns();
    mListView->viewport()->update();
}

void BatchResizeDialog::onLocationChanged()
{
    mNameWidget->setOriginalEnabled(mLocationWidget->config().type != SaveLocationConfig::Original);
}

void BatchResizeDialog::onAccepted()
{
    if (!mLocationWidget->checkInput() || !mNameWidget->checkInput())
        return;
    if (!_updateParameters()) {
        reject();
        return;
    }
    mProcessor = new BatchProcessor;
    mProcessor->setShowInFinderEnabled(true);
    mProcessor->setData(new BatchResizeWorker, mFiles, {}, mParameters, mLocationWidget->config(),
                        mNameWidget->config(), mOptionWidget->config());
    accept();
}

void BatchResizeDialog::onFinished()
{
    _saveSettings();
}

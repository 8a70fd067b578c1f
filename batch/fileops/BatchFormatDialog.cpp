/*
 * Builds the dialog, fills its controls from the stored settings and, on OK, packs the listed
 * files, the chosen format and the three panel configurations into a BatchProcessor. The checked
 * radio button is the only record of the format: checkedFormat reads it back for saving and for
 * the run. A click on a button also adjusts the option and name panels, so the settings are
 * restored through the same path. The run is prepared but not started here.
 */
#include "BatchFormatDialog.h"

#include "BatchFileListHelper.h"
#include "BatchFilenameListModel.h"
#include "BatchFormatWorker.h"
#include "BatchProcessor.h"
#include "CoConfig.h"
#include "IMGImage.h"
#include "SaveLocationWidget.h"
#include "SaveNameWidget.h"
#include "SaveOptionWidget.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// Dynamic property that ties a radio button to its format string, so no code depends on the
// button's label or position.
const char *const kFormatProperty = "_format";

} // namespace

BatchFormatDialog::BatchFormatDialog(const QString &key, QWidget *parent)
    : QDialog(parent)
    , mKey(key)
{
    setObjectName(QStringLiteral("batchFormatDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("format/changeformat"));

    mModel = new BatchFilenameListModel(this);
    mListView = BatchFileListHelper::newListView(this, QStringLiteral("formatList"), mModel);

    auto *formats = new QWidget(this);
    formats->setMinimumWidth(160);
    auto *formatLayout = new QVBoxLayout(formats);
    formatLayout->setSpacing(4);
    mFormatGroup = new QButtonGroup(this);
    mFormatGroup->setExclusive(true);
    const struct {
        const char *text;
        const char *format;
    } buttons[]
        = { { "JPEG", "jpeg" }, { "BMP", "bmp" }, { "GIF", "gif" }, { "PNG", "png" }, { "TIFF", "tiff" } };
    // The order matters beyond the layout: the first button, JPEG, is the fallback when no stored
    // format matches.
    for (const auto &entry : buttons) {
        auto *button = new QRadioButton(QString::fromLatin1(entry.text), formats);
        button->setObjectName(QString::fromLatin1(entry.format) + QStringLiteral("Radio"));
        button->setProperty(kFormatProperty, QString::fromLatin1(entry.format));
        mFormatGroup->addButton(button);
        formatLayout->addWidget(button);
    }
    formatLayout->addStretch(1);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(mListView, 1);
    top->addWidget(formats);

    mLocationWidget = new SaveLocationWidget(this);
    mLocationWidget->setObjectName(QStringLiteral("saveLocation"));
    mOptionWidget = new SaveOptionWidget(this);
    mOptionWidget->setObjectName(QStringLiteral("saveOption"));
    mNameWidget = new SaveNameWidget(this);
    mNameWidget->setObjectName(QStringLiteral("saveName"));
    auto *panels = new QHBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->addWidget(mLocationWidget);
    panels->addWidget(mOptionWidget);
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(panels);
    bottom->addWidget(mNameWidget);

    auto *left = new QVBoxLayout;
    left->addLayout(top, 1);
    left->addLayout(bottom);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    box->setObjectName(QStringLiteral("buttons"));
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(box);

    connect(mFormatGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
        &BatchFormatDialog::onRadioButtonClicked);
    connect(box, &QDialogButtonBox::accepted, this, &BatchFormatDialog::onAccepted);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // finished is emitted on accept and on reject alike, which is why the settings are saved in
    // both cases.
    connect(this, &QDialog::finished, this, &BatchFormatDialog::onFinished);

    // Must come last: it clicks a radio button, and the slot behind that click uses the option and
    // name panels.
    restoreConfig();
}

BatchFormatDialog::~BatchFormatDialog() = default;

int BatchFormatDialog::exec(const QList<QString> &files)
{
    // The files are appended, so a second call on the same dialog adds to the earlier list. With
    // an empty list, index(0, 0) is invalid and no row becomes current.
    mModel->loadFiles(files, -1, nullptr, nullptr);
    mListView->setCurrentIndex(mModel->index(0, 0));
    return QDialog::exec();
}

QString BatchFormatDialog::checkedFormat() const
{
    QAbstractButton *button = mFormatGroup->checkedButton();
    return button ? button->property(kFormatProperty).toString() : QString();
}

void BatchFormatDialog::restoreConfig()
{
    const QString stored = CoConfig::mapValue(mKey).value(QStringLiteral("format")).toString();
    const QList<QAbstractButton *> buttons = mFormatGroup->buttons();
    for (QAbstractButton *button : buttons) {
        // click() rather than setChecked(), because buttonClicked is emitted only for a click and
        // the panels follow that signal.
        if (button->property(kFormatProperty).toString() == stored)
            button->click();
    }
    // No stored format, or one without a button here, leaves the group unchecked; the first button
    // then makes sure checkedFormat is not empty.
    if (!mFormatGroup->checkedButton() && !buttons.isEmpty())
        buttons.first()->click();

    mLocationWidget->initConfig(mKey);
    mNameWidget->initConfig(mKey, QStringLiteral("format_"), QStringLiteral("_format"));
    mOptionWidget->initConfig(mKey);
    mOptionWidget->setBackupEnabled(false);
    // The panels start their controls from their settings; the format decides these.
    if (QAbstractButton *checked = mFormatGroup->checkedButton())
        onRadioButtonClicked(checked);
}

void BatchFormatDialog::saveConfig()
{
    CoConfig::setValue(mKey, QVariantMap { { QStringLiteral("format"), checkedFormat() } });
    mLocationWidget->config().save();
    mNameWidget->config().save();
    mOptionWidget->config().save();
}

void BatchFormatDialog::onRadioButtonClicked(QAbstractButton *button)
{
    const QString format = button->property(kFormatProperty).toString();
    mOptionWidget->setQualityEnabled(format == QLatin1String("jpeg"));
    mNameWidget->setExampleExtension(IMG::Image::extensionFromFormat(format));
}

void BatchFormatDialog::onAccepted()
{
    // The name panel is checked only after the location panel has passed. A failed check leaves
    // the dialog open and mProcessor untouched.
    if (!mLocationWidget->checkInput() || !mNameWidget->checkInput())
        return;
    const QVariantMap parameters { { QStringLiteral("title"), tr("format/changeformat") },
        { QStringLiteral("format"), checkedFormat() } };
    mProcessor = new BatchProcessor;
    mProcessor->setShowInFinderEnabled(true);
    // The processor copies the three configurations and the file list, so the run does not depend
    // on this dialog staying alive. The empty value list means that the entries carry no value of
    // their own.
    mProcessor->setData(new BatchFormatWorker, mModel->toList(), {}, parameters, mLocationWidget->config(),
        mNameWidget->config(), mOptionWidget->config());
    // Emits finished, so onFinished saves the settings before exec returns.
    accept();
}

void BatchFormatDialog::onFinished()
{
    saveConfig();
}

/*
 * Builds the output option panel and keeps its controls and mConfig in step, in two directions.
 * updateFromConfig copies the option into the controls after construction and after initConfig;
 * updateConfig copies the controls back when the user changes one, then emits configChanged.
 * mUpdating separates the two, so that filling the controls is not taken for an edit. Edits stay
 * in memory: the settings are read here through restore, and the owner takes the result from
 * config(). Backup has a slot of its own, because switching it on first needs access to the
 * pictures folder.
 */
#include "SaveOptionWidget.h"

#include "CoIconButton.h"
#include "CoSandbox.h"
#include "CoStandardPaths.h"
#include "CoSys.h"
#include "DpiComboBox.h"
#include "FSPathInfo.h"
#include "IMGImage.h"
#include "JpegQualityFrame.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The widgets are created without a parent; adding them to the layouts hands them to this panel or
// its group box, which deletes them. mUpdating is still true until the controls and connections
// are complete.
SaveOptionWidget::SaveOptionWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    mGroupBox = new QGroupBox(tr("saveoption/title"));
    outer->addWidget(mGroupBox);
    auto *box = new QVBoxLayout(mGroupBox);
    box->setSpacing(6);

    // A widget rather than a bare layout, so that setFormatEnabled can show or hide label and
    // combo together.
    mFormatRow = new QWidget;
    auto *formatLayout = new QHBoxLayout(mFormatRow);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    mFormatCombo = new QComboBox;
    // The item data, not the text, is what goes into the option. Empty data stands for the
    // source's own format and matches an empty mConfig.format.
    mFormatCombo->addItem(tr("format/originalformat"), QString());
    for (const QString &format : IMG::Image::formatList(true))
        mFormatCombo->addItem(format.toUpper(), format);
    formatLayout->addWidget(new QLabel(tr("format/imageformat")));
    formatLayout->addWidget(mFormatCombo, 1, Qt::AlignLeft);
    box->addWidget(mFormatRow);

    mQualityFrame = new JpegQualityFrame;
    box->addWidget(mQualityFrame);

    mBackupRow = new QWidget;
    auto *backupGrid = new QGridLayout(mBackupRow);
    backupGrid->setContentsMargins(0, 0, 0, 0);
    backupGrid->setVerticalSpacing(0);
    // The empty third column takes the spare width, which keeps the check box and the folder
    // button together at the left.
    backupGrid->setColumnStretch(2, 1);
    auto *folderLabel = new QLabel(tr("folder/backupfolder"));
    folderLabel->setEnabled(false);
    folderLabel->setProperty("_fontSize", QStringLiteral("small"));
    folderLabel->setAlignment(Qt::AlignCenter);
    mBackupCheck = new QCheckBox(tr("saveoption/backup"));
    mBackupFolderButton = new CoIconButton;
    mBackupFolderButton->setText(SaveOptionConfig::backupPathDisplayName());
    mBackupFolderButton->setEnabled(QFileInfo(SaveOptionConfig::backupPath()).isDir());
    backupGrid->addWidget(folderLabel, 0, 1, Qt::AlignCenter);
    backupGrid->addWidget(mBackupCheck, 1, 0);
    backupGrid->addWidget(mBackupFolderButton, 1, 1);
    box->addWidget(mBackupRow);

    mKeepExifCheck = new QCheckBox(tr("saveoption/keepmetadata"));
    mKeepFileTimeCheck = new QCheckBox(tr("saveoption/keepfiletime"));
    box->addWidget(mKeepExifCheck);
    box->addWidget(mKeepFileTimeCheck);

    auto *dpiRow = new QHBoxLayout;
    dpiRow->setContentsMargins(0, 0, 0, 0);
    mDpiCheck = new QCheckBox(tr("dpi"));
    mDpiCombo = new DpiComboBox;
    mDpiCombo->setMaxVisibleItems(25);
    dpiRow->addWidget(mDpiCheck);
    dpiRow->addWidget(mDpiCombo, 1, Qt::AlignLeft);
    box->addLayout(dpiRow);
    box->addStretch();

    mGroupBox->setObjectName(QStringLiteral("groupBox"));
    mFormatRow->setObjectName(QStringLiteral("formatRow"));
    mFormatCombo->setObjectName(QStringLiteral("formatCombo"));
    mQualityFrame->setObjectName(QStringLiteral("qualityFrame"));
    mBackupRow->setObjectName(QStringLiteral("backupRow"));
    mBackupCheck->setObjectName(QStringLiteral("backupCheck"));
    mBackupFolderButton->setObjectName(QStringLiteral("backupFolderButton"));
    mKeepExifCheck->setObjectName(QStringLiteral("keepExifCheck"));
    mKeepFileTimeCheck->setObjectName(QStringLiteral("keepFileTimeCheck"));
    mDpiCheck->setObjectName(QStringLiteral("dpiCheck"));
    mDpiCombo->setObjectName(QStringLiteral("dpiCombo"));

    WheelEventEater::instance()->addComboBox(mFormatCombo);
    WheelEventEater::instance()->addComboBox(mDpiCombo);

    // The combo's signal also fires when code changes the index, so it relies on the mUpdating
    // guard. The check boxes use clicked, which setChecked does not emit. QOverload picks the int
    // variant where the signal is overloaded.
    connect(mFormatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SaveOptionWidget::updateConfig);
    connect(mQualityFrame, &JpegQualityFrame::valueChanged, this, &SaveOptionWidget::updateConfig);
    connect(mKeepExifCheck, &QCheckBox::clicked, this, &SaveOptionWidget::updateConfig);
    connect(mKeepFileTimeCheck, &QCheckBox::clicked, this, &SaveOptionWidget::updateConfig);
    connect(mDpiCheck, &QCheckBox::clicked, this, &SaveOptionWidget::updateConfig);
    connect(mDpiCombo, &DpiComboBox::dpiChanged, this, &SaveOptionWidget::updateConfig);
    connect(mBackupCheck, &QCheckBox::clicked, this, &SaveOptionWidget::onBackupCheckBoxClicked);
    connect(mBackupFolderButton, &CoIconButton::clicked, this, &SaveOptionWidget::onBackupFolderButtonClicked);

    mFormatRow->hide();
    mUpdating = false;
    // Shows the defaults of a fresh option, such as quality 95 and backup off, until initConfig
    // binds a key.
    updateFromConfig();
}

// The key must be set before restore, which reads under it. configChanged is not emitted, so an
// owner that needs the restored values reads config() afterwards.
void SaveOptionWidget::initConfig(const QString &key)
{
    mConfig.setConfigKey(key);
    mConfig.restore();
    updateFromConfig();
}

void SaveOptionWidget::setFormatEnabled(bool enabled)
{
    mFormatRow->setVisible(enabled);
}

void SaveOptionWidget::setQualityEnabled(bool enabled)
{
    mQualityFrame->setEnabled(enabled);
}

// Changes visibility only; the backup choice in the option is left as it is.
void SaveOptionWidget::setBackupEnabled(bool enabled)
{
    mBackupRow->setVisible(enabled);
}

void SaveOptionWidget::setImage(const QImage &image)
{
    mQualityFrame->setImage(image);
}

// With the signal blocked, updateConfig does not run. If the option holds 72 and 300 is set here,
// config().dpi stays 72 until another control changes and updateConfig reads the box.
void SaveOptionWidget::setDpi(int dpi)
{
    const QSignalBlocker block(mDpiCombo);
    mDpiCombo->setDpi(dpi);
}

void SaveOptionWidget::setTitle(const QString &title)
{
    mGroupBox->setTitle(title);
    mGroupBox->setFlat(title.isEmpty());
}

// Asks about the pictures folder because the backup root lies below it.
bool SaveOptionWidget::_picturesAccessible() const
{
    return CoSandbox::instance()->canAccessDir(CoStandardPaths::pictures());
}

void SaveOptionWidget::updateFromConfig()
{
    // Without this guard, a change signal from the first control filled would run updateConfig,
    // which would overwrite the rest of mConfig with the old state of the controls not yet filled.
    mUpdating = true;
    mQualityFrame->setValue(mConfig.jpegQuality);
    // The option never asks for a backup that the panel shows switched off.
    mConfig.backupEnabled = mConfig.backupEnabled && _picturesAccessible();
    mBackupCheck->setChecked(mConfig.backupEnabled);
    mKeepExifCheck->setChecked(mConfig.keepExif);
    mKeepFileTimeCheck->setChecked(mConfig.keepFileTime);
    mDpiCheck->setChecked(mConfig.dpiEnabled);
    {
        const QSignalBlocker block(mDpiCombo);
        mDpiCombo->setDpi(mConfig.dpi);
    }
    updateFormatComboBox();
    updateWidgets();
    mUpdating = false;
}

// A format that no item carries selects item 0, the source's own. Called with mUpdating set, since
// a changed index emits a signal.
void SaveOptionWidget::updateFormatComboBox()
{
    int index = 0;
    for (int i = 0; i < mFormatCombo->count(); ++i) {
        if (mFormatCombo->itemData(i).toString() == mConfig.format) {
            index = i;
            break;
        }
    }
    mFormatCombo->setCurrentIndex(index);
}

// Goes by the check box, not mConfig, so it serves both directions: updateConfig calls it before
// the option has the new value.
void SaveOptionWidget::updateWidgets()
{
    mDpiCombo->setEnabled(mDpiCheck->isChecked());
    mDpiCombo->setVisible(mDpiCheck->isChecked());
}

void SaveOptionWidget::updateConfig()
{
    if (mUpdating)
        return;
    updateWidgets();
    mConfig.jpegQuality = mQualityFrame->value();
    // Access is tested again at each change, so the option does not ask for a backup while the
    // folder cannot be reached.
    mConfig.backupEnabled = mBackupCheck->isChecked() && _picturesAccessible();
    mConfig.keepExif = mKeepExifCheck->isChecked();
    mConfig.keepFileTime = mKeepFileTimeCheck->isChecked();
    mConfig.dpiEnabled = mDpiCheck->isChecked();
    mConfig.dpi = mDpiCombo->dpi();
    mConfig.format = mFormatCombo->currentData().toString();
    Q_EMIT configChanged();
}

void SaveOptionWidget::onBackupCheckBoxClicked()
{
    if (mBackupCheck->isChecked()) {
        if (!CoSandbox::instance()->askForAccessDir(CoStandardPaths::pictures(), false, nullptr, nullptr)) {
            // setChecked emits no clicked, so this slot is not entered again. The option was
            // already off before the click, so it needs no update and configChanged is not
            // emitted.
            mBackupCheck->setChecked(false);
            return;
        }
        // Comes after access is granted, as the folder is made inside the pictures folder.
        QDir().mkpath(SaveOptionConfig::backupPath());
    }
    // Reached when backup is switched off, too, which needs no access.
    updateConfig();
}

void SaveOptionWidget::onBackupFolderButtonClicked()
{
    CoSys::openFinder(FS::PathInfo::fromPath(SaveOptionConfig::backupPath()));
}

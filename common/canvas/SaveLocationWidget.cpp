/*
 * Shows a SaveLocationConfig as three radio button rows and writes the user's edits back into it.
 * User actions run through updateConfig, which reads the controls into mConfig and emits
 * configChanged; updateFromConfig goes the other way with mUpdating set, so that filling the
 * controls is not taken for an edit. checkInput is the last step before the owner uses the result
 * and may itself change the subfolder text or the custom folder.
 */
#include "SaveLocationWidget.h"

#include "CoElidedLabel.h"
#include "CoFolderChooser.h"
#include "CoIconButton.h"
#include "CoSandbox.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Makes one row without margins and returns its layout through the reference. The row has no
// parent until the caller adds it to a layout. A negative spacing keeps the style's own.
QWidget *newRow(QBoxLayout *&layout, int spacing)
{
    auto *row = new QWidget;
    layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return row;
}

} // namespace

SaveLocationWidget::SaveLocationWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("savelocation/savelocation"));
    outer->addWidget(group);
    auto *box = new QVBoxLayout(group);
    box->setSpacing(6);

    QBoxLayout *rowLayout = nullptr;
    mOriginalRow = newRow(rowLayout, -1);
    mOriginalRadio = new QRadioButton(tr("savelocation/original"));
    rowLayout->addWidget(mOriginalRadio);
    box->addWidget(mOriginalRow);

    mSubfolderRow = newRow(rowLayout, 2);
    mSubfolderRadio = new QRadioButton(tr("savelocation/subfolder"));
    mSubfolderEdit = new QLineEdit;
    // Stops forbidden characters while typing. Blank text, "." and ".." still pass, which is why
    // checkInput looks again.
    mSubfolderEdit->setValidator(new QRegularExpressionValidator(SaveConfig::nameTextPattern(), mSubfolderEdit));
    mSubfolderEdit->setStyleSheet(QStringLiteral("margin-left: 24px;"));
    rowLayout->addWidget(mSubfolderRadio);
    rowLayout->addWidget(mSubfolderEdit);
    box->addWidget(mSubfolderRow);

    mCustomFolderRow = newRow(rowLayout, 2);
    auto *chooserRow = new QHBoxLayout;
    chooserRow->setContentsMargins(0, 0, 0, 0);
    mCustomFolderRadio = new QRadioButton(tr("savelocation/customfolder"));
    mFolderButton = new CoIconButton;
    mFolderButton->setText(QString(QChar(0x2026)));
    mFolderButton->setStyleSheet(QStringLiteral("padding-top: 0px; padding-bottom: 0px;"));
    chooserRow->addWidget(mCustomFolderRadio);
    chooserRow->addSpacing(8);
    chooserRow->addWidget(mFolderButton);
    chooserRow->addStretch();
    mFolderLabel = new CoElidedLabel;
    mFolderLabel->setTextElideMode(Qt::ElideMiddle);
    mFolderLabel->setToolTipWhenElided(true);
    // Ignored keeps a long path from widening the dialog; the style sheet's minimum width still
    // holds, and the path is elided in the middle.
    mFolderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The text keeps a dark colour on the light field in every theme.
    mFolderLabel->setStyleSheet(QStringLiteral(
        "CoElidedLabel { margin-left: 24px; min-width: 240px; border: none; padding: 2px;"
        " background-color: #e3e3e3; color: #222222; }"
        " CoElidedLabel:disabled { color: #8a8a8a; }"));
    rowLayout->addLayout(chooserRow);
    rowLayout->addWidget(mFolderLabel);
    box->addWidget(mCustomFolderRow);
    box->addStretch();

    mOriginalRow->setObjectName(QStringLiteral("originalRow"));
    mOriginalRadio->setObjectName(QStringLiteral("originalRadio"));
    mSubfolderRow->setObjectName(QStringLiteral("subfolderRow"));
    mSubfolderRadio->setObjectName(QStringLiteral("subfolderRadio"));
    mSubfolderEdit->setObjectName(QStringLiteral("subfolderEdit"));
    mCustomFolderRadio->setObjectName(QStringLiteral("customFolderRadio"));
    mFolderButton->setObjectName(QStringLiteral("folderButton"));
    mFolderLabel->setObjectName(QStringLiteral("folderLabel"));

    // The radio buttons sit in different row widgets, and Qt's automatic exclusion works only
    // among children of one parent. The group is what makes the three exclude each other.
    auto *radios = new QButtonGroup(this);
    radios->setExclusive(true);
    radios->addButton(mOriginalRadio);
    radios->addButton(mSubfolderRadio);
    radios->addButton(mCustomFolderRadio);

    // The radio buttons report clicked, which setChecked does not emit, so code may select one
    // without causing an edit. The line edit's textChanged also fires on setText and needs the
    // mUpdating guard.
    connect(mOriginalRadio, &QRadioButton::clicked, this, &SaveLocationWidget::updateConfig);
    connect(mSubfolderRadio, &QRadioButton::clicked, this, &SaveLocationWidget::updateConfig);
    connect(mSubfolderEdit, &QLineEdit::textChanged, this, &SaveLocationWidget::updateConfig);
    connect(mCustomFolderRadio, &QRadioButton::clicked, this, &SaveLocationWidget::updateConfig);
    connect(mFolderButton, &CoIconButton::clicked, this, &SaveLocationWidget::onCustomFolderButtonClicked);

    // The flag starts out true, so nothing reaches updateConfig while the controls are being
    // built.
    mUpdating = false;
    updateFromConfig();
}

void SaveLocationWidget::initConfig(const QString &key)
{
    // The key must be set before restore, which builds the name of the setting from it.
    mConfig.setConfigKey(key);
    mConfig.restore();
    updateFromConfig();
}

void SaveLocationWidget::setOriginalEnabled(bool enabled)
{
    // The ban has to be in mConfig before initConfig restores the settings, since restoreConfig
    // consults it there.
    mConfig.setOriginalEnabled(enabled);
    mOriginalRow->setEnabled(enabled);
    mSubfolderRow->setEnabled(enabled);
    if (!enabled && (mOriginalRadio->isChecked() || mSubfolderRadio->isChecked())) {
        // mConfig has already switched its own type; setChecked only brings the display in line.
        // As it emits no clicked, updateWidgets must be called by hand.
        mCustomFolderRadio->setChecked(true);
        updateWidgets();
    }
}

bool SaveLocationWidget::checkInput()
{
    if (mSubfolderRadio->isChecked()) {
        // Tests the text in the field, which is what the user sees, not the stored value.
        if (!SaveLocationConfig::isSubfolderName(mSubfolderEdit->text())) {
            mSubfolderEdit->setFocus(Qt::OtherFocusReason);
            // Setting the text runs updateConfig, so the default also lands in mConfig. The result
            // is still false, which lets the user see the replacement and confirm again.
            mSubfolderEdit->setText(mConfig.defaultSubfolder);
            mSubfolderEdit->selectAll();
            return false;
        }
    } else if (mCustomFolderRadio->isChecked()) {
        QString granted;
        bool asked = false;
        // Access may be granted for another folder than the one asked about, so after a question
        // the granted folder replaces the chosen one.
        if (!CoSandbox::instance()->askForAccessDir(mConfig.customFolder, true, &granted, &asked))
            return false;
        if (asked) {
            mConfig.customFolder = granted;
            _showCustomFolder();
        }
    }
    return true;
}

void SaveLocationWidget::updateWidgets()
{
    // Each input is usable only while its own radio button is checked.
    mSubfolderEdit->setEnabled(mSubfolderRadio->isChecked());
    mFolderButton->setEnabled(mCustomFolderRadio->isChecked());
    mFolderLabel->setEnabled(mCustomFolderRadio->isChecked());
}

void SaveLocationWidget::updateConfig()
{
    // Without this, setText in updateFromConfig would count as an edit and emit configChanged.
    if (mUpdating)
        return;
    updateWidgets();
    if (mSubfolderRadio->isChecked()) {
        mConfig.type = SaveLocationConfig::Subfolder;
        // Trimmed, so "  output " is stored as "output". With another choice active the stored
        // subfolder keeps its last value and is there again when the user returns to it.
        mConfig.subfolder = mSubfolderEdit->text().trimmed();
    } else if (mCustomFolderRadio->isChecked()) {
        mConfig.type = SaveLocationConfig::CustomFolder;
    } else {
        mConfig.type = SaveLocationConfig::Original;
    }
    Q_EMIT configChanged();
}

void SaveLocationWidget::updateFromConfig()
{
    // Must stay set until the last control is filled. updateWidgets is called directly because
    // updateConfig does nothing meanwhile.
    mUpdating = true;
    switch (mConfig.type) {
    case SaveLocationConfig::CustomFolder:
        mCustomFolderRadio->setChecked(true);
        break;
    case SaveLocationConfig::Subfolder:
        mSubfolderRadio->setChecked(true);
        break;
    case SaveLocationConfig::Original:
        mOriginalRadio->setChecked(true);
        break;
    }
    mSubfolderEdit->setText(mConfig.subfolder);
    _showCustomFolder();
    updateWidgets();
    mUpdating = false;
}

void SaveLocationWidget::onCustomFolderButtonClicked()
{
    // The dialog runs with the custom folder as current directory. That directory belongs to the
    // whole process, so the previous one is put back after a choice and after a cancel alike.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(mConfig.customFolder);
    const QString folder = CoFolderChooser::getExistingDirectory(this, QString(), mConfig.customFolder);
    // Empty means cancelled: the folder stays as it was. A chosen one is also made known to the
    // sandbox.
    if (!folder.isEmpty()) {
        mConfig.customFolder = folder;
        _showCustomFolder();
        CoSandbox::instance()->addDir(folder);
    }
    QDir::setCurrent(previous);
}

void SaveLocationWidget::_showCustomFolder()
{
    // Native separators are for display; mConfig keeps the path as Qt writes it.
    mFolderLabel->setText(QDir::toNativeSeparators(mConfig.customFolder));
}

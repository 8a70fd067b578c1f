#pragma once

#include "SaveLocationConfig.h"

#include <QWidget>

class CoElidedLabel;
class CoIconButton;
class QLineEdit;
class QRadioButton;

// The output folder panel of the save dialogs: the source folder, a subfolder of
// it, or one chosen folder. The owner binds it to its settings key, checks the
// input before it accepts, and copies the edited option out.
class SaveLocationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SaveLocationWidget(QWidget *parent = nullptr);

    void initConfig(const QString &key);
    SaveLocationConfig config() const { return mConfig; }
    // Forbids or allows the two choices next to the sources; call before initConfig.
    void setOriginalEnabled(bool enabled);
    // False, with the focus on what needs fixing, when the input cannot be used.
    bool checkInput();

Q_SIGNALS:
    void configChanged();

private Q_SLOTS:
    void updateWidgets();
    void updateConfig();
    void updateFromConfig();
    void onCustomFolderButtonClicked();

private:
    void _showCustomFolder();

    QWidget *mOriginalRow;
    QRadioButton *mOriginalRadio;
    QWidget *mSubfolderRow;
    QRadioButton *mSubfolderRadio;
    QLineEdit *mSubfolderEdit;
    QWidget *mCustomFolderRow;
    QRadioButton *mCustomFolderRadio;
    CoIconButton *mFolderButton;
    CoElidedLabel *mFolderLabel;
    SaveLocationConfig mConfig;
    bool mUpdating = true;
};

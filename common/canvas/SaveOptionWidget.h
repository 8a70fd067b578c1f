#pragma once

#include "SaveOptionConfig.h"

#include <QWidget>

class CoIconButton;
class DpiComboBox;
class JpegQualityFrame;
class QCheckBox;
class QComboBox;
class QGroupBox;

// The output format panel of the save dialogs: the format (shown only where the
// owner asks), the JPEG quality with its size estimate, the backup of overwritten
// files, keeping the metadata and the file times, and a dpi value to write. The
// owner binds it to its settings key and copies the edited option out.
class SaveOptionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SaveOptionWidget(QWidget *parent = nullptr);

    void initConfig(const QString &key);
    SaveOptionConfig config() const { return mConfig; }

    void setFormatEnabled(bool enabled);
    void setQualityEnabled(bool enabled);
    void setBackupEnabled(bool enabled);
    // The image whose JPEG size the quality frame estimates.
    void setImage(const QImage &image);
    // The dpi box's value; the option follows at the next change of the panel.
    void setDpi(int dpi);
    // An empty title draws the group box flat.
    void setTitle(const QString &title);

Q_SIGNALS:
    void configChanged();

private Q_SLOTS:
    void updateWidgets();
    void updateConfig();
    void updateFromConfig();
    void updateFormatComboBox();
    void onBackupCheckBoxClicked();
    void onBackupFolderButtonClicked();

private:
    bool _picturesAccessible() const;

    QGroupBox *mGroupBox;
    QWidget *mFormatRow;
    QComboBox *mFormatCombo;
    JpegQualityFrame *mQualityFrame;
    QWidget *mBackupRow;
    QCheckBox *mBackupCheck;
    QCheckBox *mKeepExifCheck;
    QCheckBox *mKeepFileTimeCheck;
    QCheckBox *mDpiCheck;
    DpiComboBox *mDpiCombo;
    CoIconButton *mBackupFolderButton;
    SaveOptionConfig mConfig;
    bool mUpdating = true;
};

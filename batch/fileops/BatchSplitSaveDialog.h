#pragma once

#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <QDialog>

class JpegQualityFrame;
class QComboBox;
class SaveLocationConfig;
class SaveLocationWidget;

// Where the tiles of a split go and in which format. The tiles' names are fixed:
// the source's base name, "-" and a three-digit number. Folder and format are kept
// under "Split/Save" whenever the dialog closes.
class BatchSplitSaveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BatchSplitSaveDialog(bool originalEnabled, QWidget *parent = nullptr);
    ~BatchSplitSaveDialog() override;

    SaveLocationConfig locationConfig() const;
    SaveNameConfig nameConfig() const { return mNameConfig; }
    SaveOptionConfig optionConfig() const { return mOptionConfig; }

private Q_SLOTS:
    void updateConfig();
    void onAccepted();
    void onFinished();

private:
    void initConfig(const QString &key);
    void updateFormatComboBox();
    void updateFromConfig();

    SaveLocationWidget *mLocationWidget;
    QComboBox *mFormatCombo;
    JpegQualityFrame *mQualityFrame;
    SaveOptionConfig mOptionConfig;
    SaveNameConfig mNameConfig;
    bool mUpdating = false;
};

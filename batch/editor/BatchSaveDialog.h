#pragma once

#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <QDialog>

class SaveLocationWidget;
class SaveNameWidget;
class SaveOptionWidget;
class QCheckBox;

// Asks where the batch editor saves its photos, how it names them and in which
// format. The three choices are kept under "Batch/Save" whenever the dialog closes,
// also on Cancel. The source name alone may be kept only when the photos go to
// another folder than their own.
class BatchSaveDialog : public QDialog
{
    Q_OBJECT

public:
    // allowSourceFolder: whether the photos may be saved into their own folders.
    explicit BatchSaveDialog(bool allowSourceFolder, QWidget *parent = nullptr);
    ~BatchSaveDialog() override;

    SaveLocationConfig locationConfig() const;
    SaveNameConfig nameConfig() const;
    SaveOptionConfig optionConfig() const;
    // Damaged sources are written too (else skipped); off at every opening.
    bool writeDamaged() const;

private Q_SLOTS:
    void onAccepted();
    void onFinished();
    void onLocationChanged();

private:
    SaveLocationWidget *mLocationWidget;
    SaveNameWidget *mNameWidget;
    SaveOptionWidget *mOptionWidget;
    QCheckBox *mWriteDamagedCheck;
};

#pragma once

#include <QDialog>
#include <QVariantList>
#include <QVariantMap>

// The GPU devices as radio buttons, for the device that GPU processing uses. A
// device that is not a GPU is never offered. The choice reaches the settings only
// through writeConfig(), once the caller has accepted it.
class GpuselectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GpuselectDialog(QWidget *parent = nullptr);

    // Loads the stored selection and returns the number of GPUs. A selection that
    // matches no GPU (by number and name) becomes the first GPU; without GPUs it is
    // cleared to "" and -1.
    int numGpu();
    // Checks the button of the GPU whose number is the selection's.
    void select();
    // Stores the selection in "System/GpuSelection.Name" and ".Index".
    void writeConfig();

private Q_SLOTS:
    void onChanged(bool checked);
    void onInfo();

private:
    void _setSelection(const QVariantMap &device);

    QVariantMap mDescription;
    // "name" and "index" of the chosen device.
    QVariantMap mSelection;
    // The GPU device maps, each with its radio button under "control".
    QVariantList mGpuList;
};

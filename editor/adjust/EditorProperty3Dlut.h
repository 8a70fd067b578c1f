#pragma once

#include "EditorAdjustWidget.h"

class CoIconButton;
class Filter3DlutWorker;
class QCheckBox;

// The 3D LUT tool ("3Dlut"): applies a lookup-table file dropped on the panel
// (cube, 3dl, dat, m3d, mga or look) to the photo, or with the "hald" box to the
// identity Hald image instead, and saves the current result, when it is a Hald
// image, as a cube or 3dl file. A file that cannot be read shows the photo
// unchanged and says so once per run.
class EditorProperty3Dlut : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorProperty3Dlut(EditorArea *area);
    ~EditorProperty3Dlut() override;

    QCheckBox *haldBox() const { return mHaldBox; }
    CoIconButton *saveButton() const { return mSaveButton; }
    QString lutPath() const { return mLutPath; }

    // Whether a file name's suffix (any case) is one the tool reads.
    static bool isLutFile(const QString &path);

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private Q_SLOTS:
    void onValueChanged();
    void onSave3dlut();

private:
    void _checkHaldImage();

    CoIconButton *mSaveButton;
    QCheckBox *mHaldBox;
    QString mLutPath;
    QString mSaveFolder;
    Filter3DlutWorker *mWorker;
};

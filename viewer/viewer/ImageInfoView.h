#pragma once

#include <QFrame>
#include <QList>
#include <QString>

class CoElidedLabel;
class CoIconButton;
class ImageInfoDialog;
class QLabel;

namespace IMG {
class InfoHolder;
}

// The two-line information pane under the viewer's images: the file name with its
// rating stars, pixel size, play length, file size and modification time, then six
// camera fields (camera, shutter speed, aperture, ISO, focal length, exposure
// compensation); for several files their number and total size. A press on the
// stars or the camera line asks the owner for the metadata menu. The pane owns the
// floating information dialog of the same file.
class ImageInfoView : public QFrame
{
    Q_OBJECT

public:
    static constexpr int CameraFieldCount = 6;

    explicit ImageInfoView(QWidget *parent = nullptr);

    void setFile(const IMG::InfoHolder &info);
    void setFiles(int count, qint64 totalSize);
    void clear();
    // The text shown while the pane is cleared.
    void setDefaultString(const QString &text);
    void setDialogAlignment(QWidget *anchor, const QPoint &pt);
    void setDialogNavigationEnabled(bool enabled);

    ImageInfoDialog *dialog() const { return mDialog; }
    CoElidedLabel *nameLabel() const { return mNameLabel; }
    QLabel *ratingLabel() const { return mRatingLabel; }
    QLabel *pixelSizeLabel() const { return mPixelSizeLabel; }
    QLabel *durationLabel() const { return mDurationLabel; }
    QLabel *fileSizeLabel() const { return mFileSizeLabel; }
    QLabel *timeLabel() const { return mTimeLabel; }
    QFrame *detailsFrame() const { return mDetailsFrame; }
    QFrame *cameraFrame() const { return mCameraFrame; }
    CoIconButton *cameraField(int column) const { return mCameraFields.value(column); }
    // The separators in the details row, left to right (five).
    QList<QFrame *> separators() const { return mSeparators; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void setDialogEnabled(bool enabled);
    void setDialogVisible(bool visible);
    void toggleDialog();

Q_SIGNALS:
    void navigate(int dir);
    void editMetaRequested(QString filePath);
    // A press on the stars or the camera line, at the global position.
    void metaMenuRequested(QPoint pt);

protected:
    bool event(QEvent *event) override;

private:
    void setRatingLabel(int rating);
    void clearAll();
    QFrame *_separator(QWidget *parent);

    CoElidedLabel *mNameLabel = nullptr;
    QFrame *mDetailsFrame = nullptr;
    QLabel *mRatingLabel = nullptr;
    QLabel *mPixelSizeLabel = nullptr;
    QLabel *mDurationLabel = nullptr;
    QLabel *mFileSizeLabel = nullptr;
    QLabel *mTimeLabel = nullptr;
    QFrame *mSizeSeparator = nullptr;
    QFrame *mDurationSeparator = nullptr;
    QFrame *mFileSizeSeparator = nullptr;
    QList<QFrame *> mSeparators;
    QList<CoIconButton *> mCameraFields;
    QFrame *mCameraFrame = nullptr;
    ImageInfoDialog *mDialog = nullptr;
    QString mDefaultString;
    bool mShowing = false;
};

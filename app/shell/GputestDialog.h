#pragma once

#include "ActionProperty.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>

class FilterProcessor;
class FilterWorkerControllerHolder;
class FilterWorkerSet;
class QProgressBar;

// Checks, before GPU acceleration is turned on, that the filter framework's
// current path gives exactly the expected pixels: a fixed chain of filters runs on
// a large synthetic picture, and two crops of the result are compared bit for bit
// with the reference images of the bundle. With a save path the crops are written
// into that folder instead, under the reference images' names.
//
// Accepted when the check passed or both crops were written; rejected when no
// OpenCL GPU exists, a pixel differs, a reference is missing or unreadable, a
// write failed, or the user cancelled. A cancel only marks the result: the stage
// on the filter controller runs to its end and its finished signal closes the
// dialog, so no stage is in flight once it has closed.
class GputestDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPatternSize = 512;
    static constexpr int kImageSize = 6000;
    static constexpr int kCropSize = 100;
    // Keys of the worker table; its size fixes the chain's stages, "0" to
    // count - 1, so the last worker never runs.
    static constexpr int kWorkerCount = 4;

    // Served by the process-wide filter controller, or by holder's.
    explicit GputestDialog(QWidget *parent = nullptr, FilterWorkerControllerHolder *holder = nullptr);
    ~GputestDialog() override;

    void setSavePath(const QString &folder) { mSavePath = folder; }
    QString savePath() const { return mSavePath; }

    // Builds the test picture and starts the chain, without asking for a device;
    // showEvent calls it once an OpenCL GPU exists.
    void run();

    // Every combination of three 6-bit indices once, premultiplied.
    static QImage testPattern();
    // kImageSize square, tiled from the pattern.
    static QImage testImage();
    static QRect leftTopRect() { return QRect(0, 0, kCropSize, kCropSize); }
    // Ends one pixel short of the image's last row and column.
    static QRect rightBottomRect()
    {
        return QRect(kImageSize - kCropSize - 1, kImageSize - kCropSize - 1, kCropSize, kCropSize);
    }
    // The parameters of stage n of the chain.
    static ActionProperty stageProperty(int stage);
    static QString leftTopName() { return QStringLiteral("gputestlt.png"); }
    static QString rightBottomName() { return QStringLiteral("gputestrb.png"); }
    // The reference image of a crop, through the resource folder in use.
    static QString referencePath(const QString &name);
    // True when the reference loads, has the crop's size and equals it in every
    // 32-bit premultiplied pixel word.
    static bool matchesReference(const QImage &crop, const QString &referenceFile);
    // Writes both crops of the chain's final image into folder as PNG; true only
    // when both were written.
    static bool saveCrops(const QImage &image, const QString &folder);

public Q_SLOTS:
    // Marks the result as rejected; the dialog stays until the running stage ends.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

protected Q_SLOTS:
    void onProgressChanged(int progress);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    // The device check, then the chain.
    void _start();

    FilterWorkerSet *mWorkers = nullptr;
    FilterProcessor *mProcessor = nullptr;
    QProgressBar *mProgressBar = nullptr;
    QImage mTestImage;
    QString mSavePath;
};

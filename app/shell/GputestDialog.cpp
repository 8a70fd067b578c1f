/*
 * Runs a fixed chain of filters over a synthetic picture and accepts if two crops of the result
 * equal the reference images, or if they were saved when a save path is set. Showing the dialog
 * queues the device check, which starts stage 0; from then on each finished signal of the
 * processor starts the next stage with the image just produced. The dialog's result code doubles
 * as the cancel flag: it is set to Accepted at the start, set to Rejected by a cancel, and read
 * when a stage ends.
 */
#include "GputestDialog.h"

#include "ColorUtil.h"
#include "CoResource.h"
#include "FilterBloomWorker.h"
#include "FilterBlurWorker.h"
#include "FilterHDRWorker.h"
#include "FilterProcessor.h"
#include "FilterSimpleWorker.h"
#include "FilterWorkerSet.h"
#include "IMGImage.h"
#include "OpenCL.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <cstring>

namespace {
QString stageKey(int stage)
{
    return QString::number(stage);
}

int stageProgress(int stage)
{
    // With four stages the steps are 0, 25, 50, 75 and 100. Stage 4 does not run, but its value is
    // the end of stage 3's share.
    return int(stage * (100.0 / GputestDialog::kWorkerCount));
}

void showGpuError(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), GputestDialog::tr("gpu/gpuerror"), QMessageBox::Ok, parent);
    box.exec();
}
} // namespace

GputestDialog::GputestDialog(QWidget *parent, FilterWorkerControllerHolder *holder)
    : QDialog(parent)
    , mWorkers(new FilterWorkerSet)
{
    // Key "1" has no worker: that stage hands the image on unchanged.
    mWorkers->addWorker(QStringLiteral("0"), new FilterHDRWorker);
    mWorkers->addWorker(QStringLiteral("2"), new FilterLensblurWorker);
    mWorkers->addWorker(QStringLiteral("3"), new FilterBloomWorker);
    mWorkers->addWorker(QStringLiteral("4"), new FilterSimpleWorker(QStringLiteral("MotionBlur")));

    mProcessor = holder ? new FilterProcessor(holder, this) : new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &GputestDialog::onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &GputestDialog::onProcessFinished);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("status/verifying") + QStringLiteral("..."));
    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(16);
    mProgressBar = new QProgressBar(this);
    mProgressBar->setMinimumWidth(320);
    mProgressBar->setRange(0, 100);
    mProgressBar->setValue(0);
    grid->addWidget(mProgressBar, 0, 0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &GputestDialog::reject);
    grid->addWidget(buttons, 1, 0);
    setModal(true);
}

GputestDialog::~GputestDialog()
{
    // The processor goes first: it waits for a running stage, which reads the workers.
    delete mProcessor;
    // Both deletions are explicit because children left to the QObject parent are destroyed after
    // this body, when the workers would already be gone.
    delete mWorkers;
}

QImage GputestDialog::testPattern()
{
    // 512 x 512 pixels are exactly 64 x 64 x 64, one for each index triple.
    QImage pattern(kPatternSize, kPatternSize, QImage::Format_ARGB32_Premultiplied);
    for (int b = 0; b < 64; ++b) {
        for (int g = 0; g < 64; ++g) {
            // b picks a band of 8 rows, g / 8 the row in it and g % 8 a run of 64 pixels in that
            // row. For r = 1, g = 10, b = 2 this gives row 8 * 2 + 1 = 17 and column 64 * 2 + 1 =
            // 129.
            auto *line = reinterpret_cast<QRgb *>(pattern.scanLine(8 * b + g / 8)) + 64 * (g % 8);
            for (int r = 0; r < 64; ++r) {
                // Alpha runs from 192 to 239 (189 * 64 / 255 is 47). A premultiplied channel may
                // not exceed alpha, hence the qMin: r = 63 with g = b = 0 has alpha 207, so red is
                // cut from 255 to 207.
                const int alpha = 192 + ((r + g + b) * 64) / 255;
                line[r] = qRgba(qMin(alpha, (r * 255) / 63), qMin(alpha, (g * 255) / 63),
                                qMin(alpha, (b * 255) / 63), alpha);
            }
        }
    }
    return pattern;
}

QImage GputestDialog::testImage()
{
    const QImage pattern = testPattern();
    QImage image(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    // The picture takes 6000 * 6000 * 4 = 144,000,000 bytes. QImage is null when that cannot be
    // allocated, and there are then no rows to fill.
    if (image.isNull())
        return image;
    for (int y = 0; y < kImageSize; ++y) {
        const uchar *source = pattern.constScanLine(y % kPatternSize);
        uchar *line = image.scanLine(y);
        for (int x = 0; x < kImageSize; x += kPatternSize) {
            // 6000 is 11 * 512 + 368, so the twelfth tile of a row is cut to 368 pixels; a full
            // copy would run past the row's end.
            const int count = qMin(kPatternSize, kImageSize - x);
            std::memcpy(line + 4 * x, source, size_t(count) * 4);
        }
    }
    return image;
}

ActionProperty GputestDialog::stageProperty(int stage)
{
    QVariantMap parameters;
    switch (stage) {
    case 0:
        parameters = {{QStringLiteral("amount"), 50}, {QStringLiteral("radius"), 50}};
        break;
    case 2:
        parameters = {{QStringLiteral("radius"), 5.0}};
        break;
    case 3:
        parameters = {{QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendScreen)},
                      {QStringLiteral("alpha"), 50},
                      {QStringLiteral("radius"), 50},
                      {QStringLiteral("contrast"), 50}};
        break;
    // Stage 1 runs with no parameters.
    default:
        break;
    }
    // The key also serves as the action's name, from which onProcessFinished() reads the stage
    // number back. It has to stay a plain number.
    const QString key = stageKey(stage);
    return ActionProperty(key, key, parameters);
}

QString GputestDialog::referencePath(const QString &name)
{
    return CoResource::path(QStringLiteral(":/res/img/") + name);
}

bool GputestDialog::matchesReference(const QImage &crop, const QString &referenceFile)
{
    // A reference that is missing or of another size fails: a bundle without its
    // references must never turn acceleration on.
    const QImage reference = QImage(referenceFile).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (crop.isNull() || reference.isNull() || reference.size() != crop.size())
        return false;
    // With both images in one 32-bit format, comparing bytes compares pixels: a crop 100 wide is
    // checked 400 bytes a row, and a difference of one in a single channel fails.
    const QImage pixels = crop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const size_t rowBytes = size_t(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        if (std::memcmp(pixels.constScanLine(y), reference.constScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

bool GputestDialog::saveCrops(const QImage &image, const QString &folder)
{
    if (image.isNull())
        return false;
    const QDir dir(folder);
    const bool leftTop = IMG::Image(image.copy(leftTopRect()))
                             .writeFile(dir.filePath(leftTopName()), QStringLiteral("png"), 100);
    const bool rightBottom = IMG::Image(image.copy(rightBottomRect()))
                                 .writeFile(dir.filePath(rightBottomName()), QStringLiteral("png"), 100);
    // Both results are computed before this test, so the second crop is attempted even if the
    // first could not be written.
    return leftTop && rightBottom;
}

void GputestDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once exec() has entered its loop: a dialog closed from within its own show
    // would leave that loop waiting.
    QMetaObject::invokeMethod(this, &GputestDialog::_start, Qt::QueuedConnection);
}

void GputestDialog::_start()
{
    // The call was queued, and the dialog may have been hidden before it ran.
    if (!isVisible())
        return;
    if (!OpenCL::existOpenCL()) {
        showGpuError(this);
        // The base version is named because reject() of this class only marks the result and would
        // leave the dialog open.
        QDialog::reject();
        return;
    }
    run();
}

// A new dialog's result is already 0, the value of Rejected. Unless it is set before the first
// stage starts, the end of that stage would be taken for a cancel.
void GputestDialog::run()
{
    mTestImage = testImage();
    // From now on a result of 0 means cancelled.
    setResult(QDialog::Accepted);
    mProgressBar->setValue(0);
    mProcessor->processImage(mWorkers->worker(stageKey(0)), mTestImage, stageProperty(0), 0, stageProgress(0),
                             stageProgress(1));
}

// Reached from the Cancel button, from Escape and from closing the window, since QDialog's close
// event calls reject() and ignores the event if the dialog is still visible.
void GputestDialog::reject()
{
    setResult(QDialog::Rejected);
}

void GputestDialog::onProgressChanged(int progress)
{
    mProgressBar->setValue(progress);
}

// Runs at the end of each stage and is the one place that moves the chain on. A cancel is looked
// at first, so no further stage starts after one.
void GputestDialog::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (result() == QDialog::Rejected) {
        QDialog::reject();
        return;
    }
    // The picture is the first stage's input only, and no stage's cache is used
    // again: neither need stay beside the next stage's images.
    mTestImage = QImage();
    mWorkers->resetFilters();
    const int stage = actionProperty.action().toInt();
    // Stages 0 to 2 start the next one and return; stage 3 falls through to the final step.
    if (stage < kWorkerCount - 1) {
        const int next = stage + 1;
        mProgressBar->setValue(stageProgress(next));
        // The image just finished is the next stage's input. Going from stage 2 to 3, the bar's
        // share is 75 to 100.
        mProcessor->processImage(mWorkers->worker(stageKey(next)), image, stageProperty(next), 0,
                                 stageProgress(next), stageProgress(next + 1));
        return;
    }

    // Saving replaces the comparison, so accepted here means that both files were written, not
    // that the pixels were right. A failed write closes the dialog without a message.
    if (!mSavePath.isEmpty()) {
        if (!saveCrops(image, mSavePath)) {
            QDialog::reject();
            return;
        }
        mProgressBar->setValue(100);
        accept();
        return;
    }
    // The null test comes first, and && stops at the first failure, so no crop is taken from an
    // image that does not exist.
    const bool passed = !image.isNull()
                        && matchesReference(image.copy(leftTopRect()), referencePath(leftTopName()))
                        && matchesReference(image.copy(rightBottomRect()), referencePath(rightBottomName()));
    if (!passed) {
        // The message box runs its own event loop, so the dialog stays open behind it until the
        // user has confirmed.
        showGpuError(this);
        QDialog::reject();
        return;
    }
    mProgressBar->setValue(100);
    accept();
}

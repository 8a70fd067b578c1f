/*
 * Turns each frame into a palette and one index byte per pixel, then writes it as GIF blocks when
 * its turn comes. process posts the frame through a signal, and onProcessRequested counts its
 * colours, builds the map, dithers, waits in _waitForTurn and writes. The gate flags and the
 * condition are shared with the thread that calls startWrite, under mMutex. A frame ends in a
 * finished signal, and progress runs on by 100 for a written one.
 */
#include "AniGifSaver_Worker.h"

#include "IMGCQuantizer.h"
#include "IMGGif.h"
#include "IMGGifHolder.h"

#include <QMutexLocker>

#include <new>

namespace {

// Delays of 1 and below play too fast in most viewers; the field holds 16 bits.
int gifDelay(int delay)
{
    return delay > 1 ? qMin(delay, 65535) : 2;
}

} // namespace

// The transparent quantiser stops at 255 colours, which leaves one of the 256 palette entries for
// the transparent index.
AniGifSaver_Worker::AniGifSaver_Worker(int index, int width, int height)
    : mIndex(index)
    , mWidth(width)
    , mHeight(height)
    , mOpaqueQuantizer(std::make_unique<IMG::CQuantizer>(256u, 8u))
    , mTransparentQuantizer(std::make_unique<IMG::CQuantizer>(255u, 8u))
{
    // A queued signal copies its arguments by metatype, so the pointer type is registered before
    // frames are posted.
    qRegisterMetaType<GifFileType *>();
    connect(this, &AniGifSaver_Worker::processRequested, this, &AniGifSaver_Worker::onProcessRequested);
}

AniGifSaver_Worker::~AniGifSaver_Worker() = default;

void AniGifSaver_Worker::reset()
{
    // Call this between files with no frame in work: the worker uses the progress fields outside
    // this lock.
    QMutexLocker lock(&mMutex);
    mAbort = false;
    mMayWrite = false;
    mProgressBase = 0;
    mLastProgress = 0;
}

void AniGifSaver_Worker::process(GifFileType *gifFile, const QImage &image, int delay)
{
    emit processRequested(gifFile, image, delay);
}

void AniGifSaver_Worker::startWrite(bool abort)
{
    // Call this only after dataPrepared, since an earlier permission is cleared when the worker
    // reaches its gate. An abort stays set until reset, so later frames are skipped too.
    QMutexLocker lock(&mMutex);
    if (abort)
        mAbort = true;
    mMayWrite = true;
    mCondition.wakeAll();
}

void AniGifSaver_Worker::emitProgress(int value)
{
    // Callers report once per row; with 1000 rows a 25-step stage changes value only every 40
    // rows, and the repeats stop here.
    if (value == mLastProgress)
        return;
    mLastProgress = value;
    emit progressChanged(mIndex, value);
}

void AniGifSaver_Worker::makeFrame(const QImage &image, ColorMapObject *colorMap, QByteArray &indexes,
                                   int transparentIndex)
{
    if (image.isNull() || !colorMap)
        return;
    const int w = image.width();
    const int h = image.height();
    // This must be the quantiser that onProcessRequested has just fed with the same image, as its
    // colour count describes colorMap.
    IMG::CQuantizer &quantizer = transparentIndex >= 0 ? *mTransparentQuantizer : *mOpaqueQuantizer;
    indexes.resize(w * h);
    const int base = mProgressBase;
    IMG::Gif::mapPixels(image, quantizer, colorMap, int(quantizer.GetColorCount()), transparentIndex, 128,
                        reinterpret_cast<uchar *>(indexes.data()),
                        [&](int y) { emitProgress(base + (y * 50) / h + 25); });
}

bool AniGifSaver_Worker::_waitForTurn()
{
    QMutexLocker lock(&mMutex);
    // The signal goes out with the mutex held and the pool takes it before
    // waking, so the wake-up cannot come between the signal and the wait.
    mMayWrite = false;
    // QMutex is not recursive, so a slot that calls startWrite must not run directly inside this
    // emit.
    emit dataPrepared(mIndex);
    while (!mMayWrite)
        mCondition.wait(&mMutex);
    mMayWrite = false;
    return !mAbort;
}

bool AniGifSaver_Worker::_write(GifFileType *gifFile, const QImage &image, int delay, ColorMapObject *map,
                                const QByteArray &indexes, int transparentIndex)
{
    const int w = image.width();
    const int h = image.height();
    const bool alpha = transparentIndex >= 0;
    const int d = gifDelay(delay);
    // Graphic control block: 0x09 sets the transparency flag and restores the background after the
    // frame, 0x04 leaves the frame in place. The delay goes low byte first, so 300 becomes 0x2c,
    // 0x01.
    GifByteType control[4] = {GifByteType(alpha ? 0x09 : 0x04), GifByteType(d & 0xff), GifByteType(d >> 8),
                              GifByteType(alpha ? transparentIndex : 0xff)};
    EGifPutExtension(gifFile, GRAPHICS_EXT_FUNC_CODE, 4, control);
    if (EGifPutImageDesc(gifFile, 0, 0, w, h, false, map) == GIF_ERROR)
        return false;
    auto *rows = reinterpret_cast<GifPixelType *>(const_cast<char *>(indexes.constData()));
    for (int r = 0; r < h; ++r) {
        if (EGifPutLine(gifFile, rows + qsizetype(r) * w, w) == GIF_ERROR)
            return false;
        emitProgress(mProgressBase + (25 * r) / h + 75);
    }
    return true;
}

void AniGifSaver_Worker::onProcessRequested(GifFileType *gifFile, QImage image, int delay)
{
    const int w = image.width();
    const int h = image.height();
    const bool alpha = image.hasAlphaChannel();
    IMG::CQuantizer &quantizer = alpha ? *mTransparentQuantizer : *mOpaqueQuantizer;
    quantizer.reset();

    IMG::Gif::ColorMap map;
    QByteArray indexes;
    int transparentIndex = -1;
    bool prepared = false;
    try {
        for (int r = 0; r < h; ++r) {
            quantizer.ProcessLine(reinterpret_cast<const unsigned *>(image.constScanLine(r)), w);
            emitProgress(mProgressBase + (25 * r) / h);
        }
        const int k = int(quantizer.GetColorCount());
        // GIF palettes hold a power of two entries. With alpha, 100 colours need 101 entries, so n
        // is 7, the map has 128 and index 127 is transparent; counting k + 1 keeps that last entry
        // free of a real colour.
        const int n = GifBitSize(alpha ? k + 1 : k);
        if (alpha)
            transparentIndex = (1 << n) <= 256 ? (1 << n) - 1 : 255;
        map.reset(GifMakeMapObject(1 << n, nullptr));
        if (map) {
            quantizer.SetColorTable(map->Colors);
            makeFrame(image, map.get(), indexes, transparentIndex);
            prepared = indexes.size() == qsizetype(w) * h;
        }
    } catch (const std::bad_alloc &) {
        prepared = false;
    }
    // The gate is passed even for a frame that could not be prepared, so the
    // frames after it keep their turns; such a frame writes nothing.
    if (!_waitForTurn() || !prepared) {
        emit finished(mIndex, false);
        return;
    }
    const bool written = _write(gifFile, image, delay, map.get(), indexes, transparentIndex);
    map.reset();
    if (!written) {
        emit finished(mIndex, false);
        return;
    }
    // Counting takes steps 0 to 24 of the frame's hundred, dithering 25 to 74 and writing 75 to
    // 99. A failed frame leaves the base alone, so the next one reuses its range.
    mProgressBase += 100;
    emitProgress(mProgressBase);
    emit finished(mIndex, true);
}

/*
 * Writes a GIF through giflib, whose output passes through writeToContext to the device while
 * mContext counts bytes and remembers failures. open writes the head and lends the encoder to the
 * pool, addFrame feeds the pool copies of frames, and close drains the pool before using the
 * encoder again. copyGif stands apart: it edits the loop block in the head of a finished file and
 * passes the rest on unchanged.
 */
#include "AniGifSaver.h"

#include "AniGifSaver_MainWorker.h"
#include "CoSys.h"
#include "FS.h"
#include "IMGGifHolder.h"

#include <QFile>
#include <QThread>

namespace {

constexpr int kMaxSide = 65535; // the format's 16-bit sizes
const char kLoopIdentifier[] = "NETSCAPE2.0";

int writeToContext(GifFileType *gif, const GifByteType *data, int length)
{
    auto *context = static_cast<AniGifSaver_WriteContext *>(gif->UserData);
    context->bytes += length;
    const qint64 written = context->device->write(reinterpret_cast<const char *>(data), length);
    // A device error of -1 differs from length just as a short write does, so both set the flag.
    // It stays set until the next open, and close reports it.
    if (written != length)
        context->failed = true;
    return int(written);
}

// The loop block's sub-block for a loop count of 0 (forever) or above 1: 0x01
// and the repeat count, which the 16 bits hold to 65535 rather than wrap.
QByteArray loopSubBlock(int loopCount)
{
    // The block stores repeats, not plays: 5 plays give 01 04 00, 300 plays give 299 as 01 2b 01,
    // and 70000 is held at 01 ff ff.
    const int repeat = loopCount == 0 ? 0 : qMin(loopCount - 1, 65535);
    QByteArray bytes(3, '\0');
    bytes[0] = char(0x01);
    bytes[1] = char(repeat & 0xff);
    bytes[2] = char((repeat >> 8) & 0xff);
    return bytes;
}

bool writesLoopBlock(int loopCount)
{
    return loopCount == 0 || loopCount > 1;
}

// A frame the workers can read as packed 32-bit words.
QImage wordImage(const QImage &image)
{
    // Both branches give the frame pixels of its own: copy is deep, and the conversion runs only
    // for formats other than its targets. The caller can therefore repaint its image while a
    // worker still reads the frame.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image.copy();
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

} // namespace

AniGifSaver::AniGifSaver(int width, int height, QObject *parent)
    : QObject(parent)
    , mWidth(width)
    , mHeight(height)
{
    mPoolThread = new QThread(this);
    CoSys::initThreadStackSize(mPoolThread);
    // Made without a parent, since Qt does not move an object that has one to another thread.
    mPool = new AniGifSaver_MainWorker(width, height);
    connect(this, &AniGifSaver::finished, mPoolThread, &QThread::quit);
    connect(mPool, &AniGifSaver_MainWorker::progressChanged, this, &AniGifSaver::progressChanged,
            Qt::DirectConnection);
    // The deferred delete is carried out as the thread ends, so the pool is destroyed on its own
    // thread, before the destructor's wait returns.
    connect(mPoolThread, &QThread::finished, mPool, &QObject::deleteLater);
    mPool->moveToThread(mPoolThread);
    mPoolThread->start(QThread::InheritPriority);
}

AniGifSaver::~AniGifSaver()
{
    // close needs the pool's event loop, so it comes before the quit. Its result is lost here; a
    // caller who needs it calls close first.
    close();
    emit finished();
    mPoolThread->wait();
}

bool AniGifSaver::open(const QString &path, int loopCount, int expectedFrames)
{
    // mFile can be set without mGif when the device overload failed after the file was made.
    if (mGif || mFile)
        close();
    // Tested before the file is opened, so an unusable canvas does not truncate an existing file.
    if (mWidth <= 0 || mHeight <= 0 || mWidth > kMaxSide || mHeight > kMaxSide)
        return false;
    mFile = std::make_unique<QFile>(path);
    if (!mFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mFile.reset();
        return false;
    }
    return open(mFile.get(), loopCount, expectedFrames);
}

bool AniGifSaver::open(QIODevice *device, int loopCount, int expectedFrames)
{
    if (mGif)
        close();
    if (!device || !device->isWritable() || mWidth <= 0 || mHeight <= 0 || mWidth > kMaxSide ||
        mHeight > kMaxSide)
        return false;
    mContext.device = device;
    mContext.bytes = 0;
    mContext.failed = false;
    auto gif = std::make_unique<IMG::Gif::Encoder>(&mContext, writeToContext);
    if (!gif->get())
        return false;
    if (EGifPutScreenDesc(gif->get(), mWidth, mHeight, 8, 0, nullptr) == GIF_ERROR)
        return false;
    // The results of these calls are not read here; a refused write shows in mContext.failed.
    if (writesLoopBlock(loopCount)) {
        const QByteArray loop = loopSubBlock(loopCount);
        EGifPutExtensionLeader(gif->get(), APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif->get(), 11, kLoopIdentifier);
        EGifPutExtensionBlock(gif->get(), loop.size(), loop.constData());
        EGifPutExtensionTrailer(gif->get());
    }
    // mGif is set only once the head is written, so addFrame refuses frames after a failed open.
    // The pool gets the encoder last because workers may write through it from then on.
    mGif = std::move(gif);
    mPool->prepare(mGif->get(), expectedFrames);
    return true;
}

void AniGifSaver::setComment(const QString &comment)
{
    mComment = comment;
}

bool AniGifSaver::addFrame(const QImage &image, int delay)
{
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide || !mGif)
        return false;
    const QImage frame = wordImage(image);
    if (frame.isNull())
        return false;
    return mPool->process(frame, delay);
}

bool AniGifSaver::close()
{
    // Blocks until the workers are done with the encoder; the comment and trailer must follow the
    // last frame.
    mPool->finish();
    bool ok = true;
    if (mGif) {
        // giflib takes the comment as a C string, and one that is empty there
        // would be written as a block followed by a stray zero byte.
        QByteArray text = mComment.toUtf8();
        const int end = text.indexOf('\0');
        if (end >= 0)
            text.truncate(end);
        if (!text.isEmpty())
            EGifPutComment(mGif->get(), text.constData());
        // giflib writes the trailer without checking it.
        ok = mGif->close() && !mContext.failed;
        // The encoder goes before the file its callback writes to.
        mGif.reset();
    }
    _closeFile();
    return ok;
}

void AniGifSaver::_closeFile()
{
    if (mFile) {
        mFile->close();
        mFile.reset();
    }
    // A device passed in by the caller is left open, but its pointer is dropped because the caller
    // may destroy it after close.
    mContext.device = nullptr;
}

int AniGifSaver::threadCount() const
{
    return mPool->threadCount();
}

void AniGifSaver::setThreadCount(int count)
{
    mPool->setThreadCount(count);
}

bool AniGifSaver::copyGif(const QString &source, const QString &target, int loopCount)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = in.read(6);
    if (head != "GIF87a" && head != "GIF89a")
        return false;
    const QByteArray screen = in.read(7);
    if (screen.size() != 7)
        return false;
    head += screen;
    const uchar packed = uchar(screen.at(4));
    if (packed & 0x80) {
        // The low three bits give the table's size: 0 means 2 colours in 6 bytes, 7 means 256
        // colours in 768.
        const int size = 3 << ((packed & 7) + 1);
        const QByteArray table = in.read(size);
        if (table.size() != size)
            return false;
        head += table;
    }
    const QByteArray first = in.read(3);
    if (first.size() != 3)
        return false;
    // open puts the loop block straight after the screen, so this is where one is looked for.
    if (uchar(first.at(0)) == 0x21 && uchar(first.at(1)) == 0xff) {
        QByteArray block = first;
        if (uchar(first.at(2)) == 11) {
            const QByteArray identifier = in.read(11);
            if (identifier.size() != 11)
                return false;
            block += identifier;
            if (identifier == kLoopIdentifier) {
                QByteArray loop = in.read(5);
                if (loop.size() != 5)
                    return false;
                // The five bytes are the length 3, the id 1, the count's low and high bytes and
                // the terminator. Replacing the middle three for 3 plays gives 03 01 02 00 00; for
                // a single play the whole block is dropped.
                if (loop.at(0) == 0x03 && loop.at(1) == 0x01 && loop.at(4) == 0x00) {
                    if (loopCount == 1) {
                        block.clear();
                        loop.clear();
                    } else if (writesLoopBlock(loopCount)) {
                        loop.replace(1, 3, loopSubBlock(loopCount));
                    }
                }
                block += loop;
            }
        }
        head += block;
    } else {
        if (writesLoopBlock(loopCount)) {
            head += "\x21\xff\x0b";
            head += kLoopIdentifier;
            head += '\x03';
            head += loopSubBlock(loopCount);
            // Added as a char, since a zero byte inside a C string would end the append.
            head += '\0';
        }
        // These three bytes are already read, so they go into the head; the copy resumes at
        // in.pos() behind them.
        head += first;
    }

    // The rest of the file follows the head as it stands, through the one safe
    // write: beside the target, synced and renamed into place, so a failed copy
    // leaves an existing target as it was and no partial file; a new file takes the
    // mode of any new file, a replaced one keeps its own.
    return FS::replaceFile(target, head, in.handle(), in.pos());
}

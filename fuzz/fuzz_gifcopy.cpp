// The GIF copy with its loop rewrite on untrusted files, and the animated GIF
// writer fed frames of arbitrary size (up to 48 x 48), format, delay and loop
// count. A source that is not a GIF must leave no target; whatever the writer
// writes must read back as a GIF with every frame it took.
#include "FuzzSupport.h"

#include "AniGifSaver.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>

LV_FUZZ_INITIALIZE

namespace {

int readGifBuffer(GifFileType *gif, GifByteType *data, int length)
{
    return int(static_cast<QBuffer *>(gif->UserData)->read(reinterpret_cast<char *>(data), length));
}

int framesIn(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType *gif = DGifOpen(&buffer, readGifBuffer, &error);
    if (!gif)
        return -1;
    const int count = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
    DGifCloseFile(gif, &error);
    return count;
}

void copy(uint8_t control, const QByteArray &in)
{
    // The source in memory where /dev/shm is there (the input folder is a QTemporaryDir).
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lv-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + "/lv-fuzz-XXXXXX");
    const QString source = dir.path() + QStringLiteral("/source.gif");
    const QString target = dir.path() + QStringLiteral("/target.gif");
    QFile::remove(target);
    if (!LvFuzz::writeFile(source, in))
        return;
    const int loopCount = int(control % 8) - 2;
    const bool copied = AniGifSaver::copyGif(source, target, loopCount);
    const bool gif = in.startsWith("GIF87a") || in.startsWith("GIF89a");
    if (!gif && (copied || QFile::exists(target)))
        abort();
    if (copied && QFileInfo(target).size() < 13)
        abort();
}

const QImage::Format kFormats[] = {QImage::Format_RGB32,   QImage::Format_ARGB32,    QImage::Format_ARGB32_Premultiplied,
                                   QImage::Format_Indexed8, QImage::Format_RGB888,   QImage::Format_Grayscale8,
                                   QImage::Format_RGB16,    QImage::Format_RGBA8888, QImage::Format_Mono};

void write(uint8_t control, const QByteArray &in)
{
    if (in.size() < 3)
        return;
    const int canvasW = 1 + uchar(in.at(0)) % 48;
    const int canvasH = 1 + uchar(in.at(1)) % 48;
    AniGifSaver saver(canvasW, canvasH);
    saver.setThreadCount(1 + control % 4);
    if (control & 0x10)
        saver.setComment(QString::fromLatin1(in.mid(2, 300)));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!saver.open(&buffer, int(uchar(in.at(2))) - 1, control & 0x20 ? 0 : 4))
        abort();
    int at = 3;
    int frames = 0;
    while (at + 4 <= in.size() && frames < 8) {
        const int w = 1 + uchar(in.at(at)) % 48;
        const int h = 1 + uchar(in.at(at + 1)) % 48;
        const QImage::Format format = kFormats[uchar(in.at(at + 2)) % (sizeof(kFormats) / sizeof(kFormats[0]))];
        const int delay = (uchar(in.at(at + 3)) - 8) * 300;
        at += 4;
        QImage frame(w, h, format);
        if (format == QImage::Format_Indexed8) {
            QVector<QRgb> table;
            for (int i = 0; i < 16; ++i)
                table << qRgba(i * 16, 255 - i * 9, i * 5, i * 17);
            frame.setColorTable(table);
        } else if (format == QImage::Format_Mono) {
            frame.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        // The pixels are the next bytes of the input, as many as there are.
        for (int y = 0; y < h; ++y) {
            uchar *line = frame.scanLine(y);
            const int bytes = frame.bytesPerLine();
            const int n = qBound(0, in.size() - at, bytes);
            std::memset(line, 0, size_t(bytes));
            std::memcpy(line, in.constData() + at, size_t(n));
            at += n;
        }
        if (format == QImage::Format_Indexed8)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    frame.scanLine(y)[x] &= 15;
        if (!saver.addFrame(frame, delay))
            abort();
        ++frames;
    }
    if (!saver.close())
        abort();
    // giflib's reader refuses a file without frames.
    if (frames > 0 ? framesIn(out) != frames : !(out.startsWith("GIF89a") && out.endsWith(';')))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control;
    QByteArray in;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &in))
        return 0;
    if (control & 0x80)
        write(control, in);
    else
        copy(control, in);
    return 0;
}

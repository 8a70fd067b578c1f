#include "IMGTiff.h"

#include "IMGBoxReducer.h"

#include <QColorSpace>
#include <QIODevice>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <tiffio.h>

namespace IMG
{
namespace Tiff
{

namespace
{

// The device from where the file starts.
struct Source {
    QIODevice *device;
    qint64 start;
};

tmsize_t readProc(thandle_t handle, void *data, tmsize_t size)
{
    auto *source = static_cast<Source *>(handle);
    return tmsize_t(source->device->read(static_cast<char *>(data), qint64(size)));
}

tmsize_t writeProc(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto *source = static_cast<Source *>(handle);
    qint64 at = qint64(offset);
    if (whence == SEEK_CUR)
        at += source->device->pos() - source->start;
    else if (whence == SEEK_END)
        at += source->device->size() - source->start;
    if (at < 0 || !source->device->seek(source->start + at))
        return toff_t(-1);
    return toff_t(at);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    auto *source = static_cast<Source *>(handle);
    return toff_t(qMax<qint64>(0, source->device->size() - source->start));
}

int mapProc(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapProc(thandle_t, void *, toff_t) { }

// Nothing is printed: what fails shows as a failed read.
int quiet(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct Closer {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using Handle = std::unique_ptr<TIFF, Closer>;

Handle open(Source *source)
{
    if (!source->device || source->device->isSequential())
        return Handle();
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return Handle();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // No single allocation of libtiff's beyond a band's worth.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxBandBytes));
    TIFF *tiff = TIFFClientOpenExt("stream", "rm", source, readProc, writeProc, seekProc, closeProc, sizeProc,
        mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return Handle(tiff);
}

// The rows a band takes: whole strips or tile rows, a few hundred rows where they
// are short. 0 when the file does not read band by band.
int bandRows(TIFF *tiff, int width, int height)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    char message[1024];
    if (orientation != ORIENTATION_TOPLEFT || !TIFFRGBAImageOK(tiff, message))
        return 0;
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff)) {
        if (!TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit))
            return 0;
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    if (unit == 0)
        return 0;
    const qint64 rowBytes = qint64(width) * 4;
    qint64 rows = qMin<qint64>(unit, height);
    if (rows * rowBytes > kMaxBandBytes)
        return 0;
    // Short strips are read several at a time.
    while (rows < 256 && rows < height && (rows + unit) * rowBytes <= kMaxBandBytes / 8)
        rows += unit;
    return int(qMin<qint64>(rows, height));
}

} // namespace

bool isTiff(const QByteArray &head)
{
    return head.size() >= 4
        && (std::memcmp(head.constData(), "II*\0", 4) == 0 || std::memcmp(head.constData(), "MM\0*", 4) == 0);
}

Header readHeader(QIODevice *device)
{
    Header header;
    if (!device || !isTiff(device->peek(4)))
        return header;
    Source source { device, device->pos() };
    {
        const Handle tiff = open(&source);
        uint32_t w = 0;
        uint32_t h = 0;
        if (tiff && TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w)
            && TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h) && w > 0 && h > 0 && w <= 0x7fffffff
            && h <= 0x7fffffff) {
            header.size = QSize(int(w), int(h));
            const int rows = bandRows(tiff.get(), int(w), int(h));
            header.bands = rows > 0;
            header.bandBytes = qint64(rows) * w * 4;
        }
    }
    device->seek(source.start);
    return header;
}

QImage readReduced(QIODevice *device, const QSize &size)
{
    if (!device || !isTiff(device->peek(4)))
        return QImage();
    Source source { device, device->pos() };
    const Handle tiff = open(&source);
    uint32_t w = 0;
    uint32_t h = 0;
    if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w)
        || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h) || w == 0 || h == 0 || w > 0x7fffffff
        || h > 0x7fffffff)
        return QImage();
    const QSize whole{int(w), int(h)};
    if (size.width() < 1 || size.height() < 1 || size.width() > whole.width()
        || size.height() > whole.height())
        return QImage();
    const int rows = bandRows(tiff.get(), whole.width(), whole.height());
    if (rows <= 0)
        return QImage();

    char message[1024];
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageBegin(&reader, tiff.get(), 0, message))
        return QImage();
    reader.req_orientation = ORIENTATION_TOPLEFT;
    // libtiff gives premultiplied colours where the file has alpha of either kind.
    const bool alpha = reader.alpha != 0;
    std::vector<uint32_t> band;
    try {
        band.resize(size_t(rows) * w);
    } catch (const std::bad_alloc &) {
        TIFFRGBAImageEnd(&reader);
        return QImage();
    }
    BoxReducer reducer(whole, size, alpha ? BoxReducer::PremultipliedRgba : BoxReducer::Rgba, false);
    bool ok = reducer.isValid();
    for (int top = 0; ok && top < whole.height(); top += rows) {
        const int count = qMin(rows, whole.height() - top);
        reader.row_offset = top;
        reader.col_offset = 0;
        ok = TIFFRGBAImageGet(&reader, band.data(), w, uint32_t(count)) != 0;
        // Each word holds R, G, B and A from its lowest byte up.
        for (int y = 0; ok && y < count; ++y) {
            const uint32_t *row = band.data() + size_t(y) * w;
            if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                reducer.addRow(top + y, reinterpret_cast<const uchar *>(row));
            } else {
                std::vector<uchar> bytes(size_t(w) * 4);
                for (uint32_t x = 0; x < w; ++x) {
                    bytes[4 * x] = uchar(TIFFGetR(row[x]));
                    bytes[4 * x + 1] = uchar(TIFFGetG(row[x]));
                    bytes[4 * x + 2] = uchar(TIFFGetB(row[x]));
                    bytes[4 * x + 3] = uchar(TIFFGetA(row[x]));
                }
                reducer.addRow(top + y, bytes.data());
            }
        }
    }
    TIFFRGBAImageEnd(&reader);
    if (!ok)
        return QImage();
    QImage result = reducer.result();
    if (!alpha && !result.isNull())
        result = result.convertToFormat(QImage::Format_RGB32);
    uint32_t iccLength = 0;
    void *icc = nullptr;
    if (!result.isNull() && TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc
        && iccLength > 0) {
        const QColorSpace space
            = QColorSpace::fromIccProfile(QByteArray(static_cast<const char *>(icc), int(iccLength)));
        if (space.isValid())
            result.setColorSpace(space);
    }
    return result;
}

} // namespace Tiff
} // namespace IMG

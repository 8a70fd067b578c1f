#include "IMGPng.h"

#include "CoParallel.h"

#include <QThread>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <new>
#include <vector>
#include <zlib.h>

namespace IMG {
namespace Png {

namespace {

// Rows per band: enough for deflate to find its matches, few enough that every
// thread gets several bands.
constexpr qint64 kBandBytes = qint64(1) << 21;

struct Band
{
    QByteArray chunk; // the complete IDAT chunk of the band's deflate data
    uLong adler = 1;  // of the band's filtered rows
    uLong length = 0; // filtered bytes
    bool ok = false;
};

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    out.append(length, 4);
    const int start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(out.size() - start));
    char crcBytes[4];
    qToBigEndian<quint32>(quint32(crc), crcBytes);
    out.append(crcBytes, 4);
}

// One row of the source as PNG samples (R, G, B and, with alpha, A not premultiplied).
void convertRow(const QImage &image, int y, bool alpha, uchar *out)
{
    const int w = image.width();
    if (y < 0) {
        std::memset(out, 0, size_t(w) * (alpha ? 4 : 3));
        return;
    }
    const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    if (!alpha) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            out[0] = uchar(qRed(p));
            out[1] = uchar(qGreen(p));
            out[2] = uchar(qBlue(p));
            out += 3;
        }
        return;
    }
    for (int x = 0; x < w; ++x) {
        QRgb p = in[x];
        const int a = qAlpha(p);
        if (premultiplied && a != 255)
            p = qUnpremultiply(p);
        out[0] = uchar(qRed(p));
        out[1] = uchar(qGreen(p));
        out[2] = uchar(qBlue(p));
        out[3] = uchar(a);
        out += 4;
    }
}

bool isOpaque(const QImage &image, int threads)
{
    if (image.format() == QImage::Format_RGB32)
        return true;
    std::vector<char> opaque(size_t(qMax(1, threads)), 1);
    const int h = image.height();
    const int w = image.width();
    CoParallel::inBands(threads, threads, [&](int first, int end) {
        for (int t = first; t < end; ++t) {
            const int y0 = int(qint64(h) * t / threads);
            const int y1 = int(qint64(h) * (t + 1) / threads);
            for (int y = y0; y < y1 && opaque[size_t(t)]; ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    if (qAlpha(row[x]) != 255) {
                        opaque[size_t(t)] = 0;
                        break;
                    }
                }
            }
        }
    });
    for (char o : opaque)
        if (!o)
            return false;
    return true;
}

// Filters and deflates rows [y0, y1): the stream of the last band ends the deflate
// data, every other band ends on a full flush so that the next can follow it.
void encodeBand(const QImage &image, bool alpha, int level, int y0, int y1, bool last, std::vector<uchar> &rows,
                std::vector<uchar> &current, std::vector<uchar> &previous, Band &band)
{
    const size_t samples = size_t(image.width()) * (alpha ? 4 : 3);
    const size_t stride = samples + 1;
    rows.resize(stride * size_t(y1 - y0));
    current.resize(samples);
    previous.resize(samples);
    convertRow(image, y0 - 1, alpha, previous.data());
    for (int y = y0; y < y1; ++y) {
        convertRow(image, y, alpha, current.data());
        uchar *out = rows.data() + stride * size_t(y - y0);
        out[0] = 2; // Up
        const uchar *c = current.data();
        const uchar *p = previous.data();
        for (size_t i = 0; i < samples; ++i)
            out[1 + i] = uchar(c[i] - p[i]);
        current.swap(previous);
    }
    band.length = uLong(rows.size());
    band.adler = adler32(1L, rows.data(), uInt(rows.size()));

    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const uLong bound = deflateBound(&stream, uLong(rows.size())) + 16;
    QByteArray data;
    try {
        // Room for the chunk's length and type in front and its CRC behind.
        data.resize(int(bound + 12));
    } catch (const std::bad_alloc &) {
        deflateEnd(&stream);
        return;
    }
    if (data.size() != int(bound + 12)) {
        deflateEnd(&stream);
        return;
    }
    stream.next_in = rows.data();
    stream.avail_in = uInt(rows.size());
    stream.next_out = reinterpret_cast<Bytef *>(data.data() + 8);
    stream.avail_out = uInt(bound);
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    const bool ok = last ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0);
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (!ok)
        return;
    qToBigEndian<quint32>(quint32(produced), data.data());
    std::memcpy(data.data() + 4, "IDAT", 4);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(data.constData() + 4), uInt(produced + 4));
    qToBigEndian<quint32>(quint32(crc), data.data() + 8 + produced);
    data.resize(int(produced + 12));
    band.chunk = data;
    band.ok = true;
}

} // namespace

QByteArray encode(const QImage &source, int level, int threads)
{
    if (source.isNull())
        return QByteArray();
    QImage image = source;
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied &&
        format != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return QByteArray();
    if (threads <= 0)
        threads = QThread::idealThreadCount();
    threads = qMax(1, threads);

    const int w = image.width();
    const int h = image.height();
    const bool alpha = !isOpaque(image, qMin(threads, h));
    const qint64 stride = 1 + qint64(w) * (alpha ? 4 : 3);
    const int rowsPerBand = int(qBound<qint64>(1, kBandBytes / stride, h));
    const int bandCount = (h + rowsPerBand - 1) / rowsPerBand;
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    CoParallel::inBands(bandCount, qMin(threads, bandCount), [&](int first, int end) {
        std::vector<uchar> rows, current, previous;
        for (int b = first; b < end; ++b) {
            const int y0 = b * rowsPerBand;
            const int y1 = qMin(h, y0 + rowsPerBand);
            encodeBand(image, alpha, level, y0, y1, b == bandCount - 1, rows, current, previous, bands[size_t(b)]);
        }
    });

    qint64 total = 0;
    uLong adler = 1;
    for (const Band &band : bands) {
        if (!band.ok)
            return QByteArray();
        total += band.chunk.size();
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    }

    QByteArray out;
    try {
        out.reserve(int(qMin<qint64>(total + 1024, std::numeric_limits<int>::max())));
    } catch (const std::bad_alloc &) {
        return QByteArray();
    }
    out.append("\x89PNG\r\n\x1a\n", 8);

    char header[13];
    qToBigEndian<quint32>(quint32(w), header);
    qToBigEndian<quint32>(quint32(h), header + 4);
    header[8] = 8;                 // bits per sample
    header[9] = alpha ? 6 : 2;     // RGBA or RGB
    header[10] = 0;                // deflate
    header[11] = 0;                // adaptive filtering
    header[12] = 0;                // no interlace
    appendChunk(out, "IHDR", QByteArray(header, 13));

    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        char physical[9];
        qToBigEndian<quint32>(quint32(image.dotsPerMeterX()), physical);
        qToBigEndian<quint32>(quint32(image.dotsPerMeterY()), physical + 4);
        physical[8] = 1; // metres
        appendChunk(out, "pHYs", QByteArray(physical, 9));
    }

    // The zlib header (32 K window, the level's hint, no dictionary), the bands'
    // raw deflate data, then the Adler-32 of every filtered byte.
    const int hint = level <= 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    int cmf = 0x78;
    int flg = hint << 6;
    flg += 31 - ((cmf << 8) + flg) % 31;
    const char zlibHeader[2] = {char(cmf), char(flg)};
    appendChunk(out, "IDAT", QByteArray(zlibHeader, 2));
    for (Band &band : bands) {
        out.append(band.chunk);
        band.chunk.clear();
    }
    char trailer[4];
    qToBigEndian<quint32>(quint32(adler), trailer);
    appendChunk(out, "IDAT", QByteArray(trailer, 4));
    appendChunk(out, "IEND", QByteArray());
    if (out.size() < 8 + 12)
        return QByteArray();
    return out;
}

} // namespace Png
} // namespace IMG

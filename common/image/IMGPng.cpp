#include "IMGPng.h"

#include "CoParallel.h"

#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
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


// The sum of the filtered bytes read as signed values: the measure by which a row's
// filter is chosen. Stops counting once past limit.
inline quint64 magnitude(const uchar *bytes, size_t count, quint64 limit)
{
    quint64 sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const int v = bytes[i];
        sum += quint64(v < 128 ? v : 256 - v);
        if ((i & 1023) == 1023 && sum > limit)
            return sum;
    }
    return sum;
}

inline uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = qAbs(p - a);
    const int pb = qAbs(p - b);
    const int pc = qAbs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

// One row in each of the five filters (0 None to 4 Paeth) into the candidates, the
// one with the least magnitude written to out (its filter byte first); the first
// of equal ones wins.
void filterAdaptive(const uchar *c, const uchar *p, size_t samples, size_t bpp, uchar *candidates, uchar *out)
{
    uchar *sub = candidates;
    uchar *up = candidates + samples;
    uchar *average = candidates + 2 * samples;
    uchar *predicted = candidates + 3 * samples;
    for (size_t i = 0; i < samples; ++i) {
        const int left = i >= bpp ? c[i - bpp] : 0;
        const int above = p[i];
        const int corner = i >= bpp ? p[i - bpp] : 0;
        sub[i] = uchar(c[i] - left);
        up[i] = uchar(c[i] - above);
        average[i] = uchar(c[i] - ((left + above) >> 1));
        predicted[i] = uchar(c[i] - paeth(left, above, corner));
    }
    const uchar *rows[5] = {c, sub, up, average, predicted};
    int best = 0;
    quint64 least = magnitude(c, samples, std::numeric_limits<quint64>::max());
    for (int f = 1; f < 5; ++f) {
        const quint64 sum = magnitude(rows[f], samples, least);
        if (sum < least) {
            least = sum;
            best = f;
        }
    }
    out[0] = uchar(best);
    std::memcpy(out + 1, rows[best], samples);
}

// Filters and deflates rows [y0, y1): the stream of the last band ends the deflate
// data, every other band ends on a full flush so that the next can follow it.
void encodeBand(const QImage &image, bool alpha, const Settings &settings, int y0, int y1, bool last,
                std::vector<uchar> &row, std::vector<uchar> &current, std::vector<uchar> &previous,
                std::vector<uchar> &candidates, Band &band)
{
    const size_t bpp = alpha ? 4 : 3;
    const size_t samples = size_t(image.width()) * bpp;
    const size_t stride = samples + 1;
    const uLong length = uLong(stride * size_t(y1 - y0));

    z_stream stream{};
    // Adaptive filtering deflates as libpng does it by default: memory level 8,
    // tuned for filtered data.
    const int memLevel = settings.adaptiveFilters ? 8 : 9;
    const int strategy = settings.adaptiveFilters ? Z_FILTERED : Z_DEFAULT_STRATEGY;
    if (deflateInit2(&stream, settings.level, Z_DEFLATED, -15, memLevel, strategy) != Z_OK)
        return;
    const uLong bound = deflateBound(&stream, length) + 16;
    QByteArray data;
    try {
        // Room for the chunk's length and type in front and its CRC behind; only
        // what the deflated rows fill of it is ever touched.
        data.resize(int(bound + 12));
        row.resize(stride);
        current.resize(samples);
        previous.resize(samples);
        if (settings.adaptiveFilters)
            candidates.resize(4 * samples);
    } catch (const std::bad_alloc &) {
        deflateEnd(&stream);
        return;
    }
    if (data.size() != int(bound + 12)) {
        deflateEnd(&stream);
        return;
    }
    stream.next_out = reinterpret_cast<Bytef *>(data.data() + 8);
    stream.avail_out = uInt(bound);

    // Each row is filtered and handed to deflate at once: the band's filtered rows
    // are never held whole.
    uLong adler = 1;
    bool ok = true;
    convertRow(image, y0 - 1, alpha, previous.data());
    for (int y = y0; y < y1 && ok; ++y) {
        convertRow(image, y, alpha, current.data());
        uchar *out = row.data();
        const uchar *c = current.data();
        const uchar *p = previous.data();
        if (settings.adaptiveFilters) {
            filterAdaptive(c, p, samples, bpp, candidates.data(), out);
        } else {
            out[0] = 2; // Up
            for (size_t i = 0; i < samples; ++i)
                out[1 + i] = uchar(c[i] - p[i]);
        }
        current.swap(previous);
        adler = adler32(adler, out, uInt(stride));
        stream.next_in = out;
        stream.avail_in = uInt(stride);
        const bool final = y == y1 - 1;
        const int result = deflate(&stream, !final ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH);
        ok = final && last ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0);
    }
    band.length = length;
    band.adler = adler;
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (!ok)
        return;
    qToBigEndian<quint32>(quint32(produced), data.data());
    std::memcpy(data.data() + 4, "IDAT", 4);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(data.constData() + 4), uInt(produced + 4));
    qToBigEndian<quint32>(quint32(crc), data.data() + 8 + produced);
    data.resize(int(produced + 12));
    // The room left for the worst case goes back while the band waits to be joined.
    data.squeeze();
    band.chunk = data;
    band.ok = true;
}

} // namespace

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

Settings writerSettings()
{
    Settings settings;
    settings.level = 6;
    settings.adaptiveFilters = true;
    settings.keepAlphaChannel = true;
    return settings;
}

QByteArray encode(const QImage &source, int level, int threads)
{
    Settings settings;
    settings.level = level;
    return encode(source, settings, threads);
}

QByteArray encode(const QImage &source, const Settings &settings, int threads)
{
    const int level = settings.level;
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
        threads = CoParallel::usableCores();
    threads = qMax(1, threads);

    const int w = image.width();
    const int h = image.height();
    const bool alpha = settings.keepAlphaChannel ? image.format() != QImage::Format_RGB32
                                                 : !isOpaque(image, qMin(threads, h));
    const qint64 stride = 1 + qint64(w) * (alpha ? 4 : 3);
    const int rowsPerBand = int(qBound<qint64>(1, kBandBytes / stride, h));
    const int bandCount = (h + rowsPerBand - 1) / rowsPerBand;

    // Room for the worst case of every band, taken up front but touched only as far
    // as the bands fill it: each band joins the file as soon as those before it have,
    // and its own buffer goes at once, so the deflated picture is never held twice.
    const qint64 raw = stride * h;
    if (raw > std::numeric_limits<int>::max())
        return QByteArray();
    const qint64 worst = qint64(compressBound(uLong(raw))) + qint64(bandCount) * 64 + 1024;
    if (worst > std::numeric_limits<int>::max())
        return QByteArray();
    QByteArray out;
    try {
        out.reserve(int(worst));
    } catch (const std::bad_alloc &) {
        return QByteArray();
    }
    if (out.capacity() < worst)
        return QByteArray();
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

    // The bands are taken in order by whichever thread is free, so that they finish
    // about in order and few wait to be joined.
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    std::vector<char> finished(static_cast<size_t>(bandCount), 0);
    std::atomic<int> nextBand{0};
    std::mutex joinMutex;
    int joined = 0;
    const int workers = qMin(threads, bandCount);
    CoParallel::inBands(workers, workers, [&](int, int) {
        std::vector<uchar> row, current, previous, candidates;
        for (int b = nextBand++; b < bandCount; b = nextBand++) {
            const int y0 = b * rowsPerBand;
            const int y1 = qMin(h, y0 + rowsPerBand);
            Band &band = bands[size_t(b)];
            encodeBand(image, alpha, settings, y0, y1, b == bandCount - 1, row, current, previous, candidates, band);
            const std::lock_guard<std::mutex> lock(joinMutex);
            finished[size_t(b)] = 1;
            while (joined < bandCount && finished[size_t(joined)]) {
                Band &next = bands[size_t(joined)];
                if (next.ok)
                    out.append(next.chunk);
                next.chunk = QByteArray();
                ++joined;
            }
        }
    });

    uLong adler = 1;
    for (const Band &band : bands) {
        if (!band.ok)
            return QByteArray();
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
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

#include "QPsdHandler.h"

#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

enum ColorMode : quint16 {
    Bitmap = 0,
    Grayscale = 1,
    Indexed = 2,
    RGB = 3,
    CMYK = 4,
    Multichannel = 7,
    Duotone = 8,
    Lab = 9
};

constexpr int kPsdHeaderSize = 26;
// The decoded channel data is held in one byte array.
constexpr qint64 kMaxDataSize = std::numeric_limits<int>::max() - 64;
constexpr qint64 kChunk = 1 << 20;

// Big-endian reads from the device; the first failure sticks.
class Reader
{
public:
    explicit Reader(QIODevice *device) : mDevice(device) {}

    bool ok() const { return mOk; }

    bool bytes(void *out, qint64 n)
    {
        if (mOk && mDevice->read(static_cast<char *>(out), n) != n)
            mOk = false;
        return mOk;
    }
    quint16 u16()
    {
        uchar b[2] = {0, 0};
        bytes(b, 2);
        return qFromBigEndian<quint16>(b);
    }
    quint32 u32()
    {
        uchar b[4] = {0, 0, 0, 0};
        bytes(b, 4);
        return qFromBigEndian<quint32>(b);
    }
    quint64 u64()
    {
        uchar b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        bytes(b, 8);
        return qFromBigEndian<quint64>(b);
    }
    bool skip(quint64 n)
    {
        while (mOk && n > 0) {
            const qint64 step = qint64(qMin<quint64>(n, quint64(1) << 30));
            if (mDevice->skip(step) != step)
                mOk = false;
            n -= quint64(step);
        }
        return mOk;
    }
    // n bytes, grown as they arrive, so that a header cannot make us allocate
    // more than the file holds.
    QByteArray take(qint64 n)
    {
        QByteArray out;
        while (mOk && out.size() < n) {
            const qint64 step = qMin(kChunk, n - out.size());
            const int at = out.size();
            out.resize(at + int(step));
            if (mDevice->read(out.data() + at, step) != step)
                mOk = false;
        }
        if (!mOk)
            out.clear();
        return out;
    }

    // PackBits runs up to the end of the device. False when the output would
    // pass expected bytes (no channel needs more), on a read error and when the
    // data stop inside a run.
    bool unpackBits(qint64 expected, QByteArray *out)
    {
        out->reserve(int(qMin(expected, qint64(64) << 20)));
        QByteArray chunk;
        int literal = 0; // literal bytes still to copy
        int repeat = 0;  // the next byte is repeated this often
        for (;;) {
            chunk = mDevice->read(kChunk);
            if (chunk.isEmpty())
                break;
            const char *p = chunk.constData();
            const char *end = p + chunk.size();
            while (p < end) {
                if (literal > 0) {
                    const int n = int(qMin<qint64>(literal, end - p));
                    if (out->size() + qint64(n) > expected)
                        return fail();
                    out->append(p, n);
                    p += n;
                    literal -= n;
                } else if (repeat > 0) {
                    if (out->size() + qint64(repeat) > expected)
                        return fail();
                    out->append(repeat, *p++);
                    repeat = 0;
                } else {
                    const int n = static_cast<signed char>(*p++);
                    if (n >= 0)
                        literal = n + 1;
                    else if (n != -128)
                        repeat = 1 - n;
                }
            }
        }
        if (!mDevice->atEnd() || literal > 0 || repeat > 0)
            mOk = false;
        return mOk;
    }

private:
    bool fail()
    {
        mOk = false;
        return false;
    }

    QIODevice *mDevice;
    bool mOk = true;
};

bool validMode(quint16 mode)
{
    switch (mode) {
    case Bitmap:
    case Grayscale:
    case Indexed:
    case RGB:
    case CMYK:
    case Multichannel:
    case Duotone:
    case Lab:
        return true;
    default:
        return false;
    }
}

inline int clamp8(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline QRgb fromInk(int c, int m, int y, int k, int alpha)
{
    return QColor::fromCmyk(c, m, y, k, alpha).rgba();
}

double labChannel(double v)
{
    if (v < 0)
        return 0;
    return qMin(std::sqrt(v), 1.0);
}

QRgb fromLab(int L8, int a8, int b8, int alpha)
{
    const double L = L8 / 2.55;
    const double fy = (L + 16) / 116;
    const double fx = (a8 - 128) / 500.0 + fy;
    const double fz = fy - (b8 - 128) / 200.0;
    double Y = L > 0 ? fy * fy * fy : L / 903;
    double X = fx * fx * fx > 0 ? fx * fx * fx : (116 * fx - 16) / 903;
    double Z = fz * fz * fz > 0 ? fz * fz * fz : (116 * fz - 16) / 903;
    X *= 0.9642;
    Z *= 0.8249;
    const double R = 1.9624274 * X - 0.6105343 * Y - 0.3413404 * Z;
    const double G = -0.9787684 * X + 1.9161415 * Y + 0.033454 * Z;
    const double B = 0.0286869 * X - 0.1406752 * Y + 1.3487655 * Z;
    return QColor::fromRgbF(labChannel(R), labChannel(G), labChannel(B), alpha / 255.0).rgba();
}

// The planar channel data: plane k begins at byte k x P; 16-bit samples are
// big-endian and read scaled to 8 bits (s / 257, truncated).
struct Planes
{
    const uchar *data;
    qint64 planeSize;
    bool wide;

    int operator()(int plane, qint64 i) const
    {
        const uchar *p = data + plane * planeSize;
        if (!wide)
            return p[i];
        return ((p[2 * i] << 8) | p[2 * i + 1]) / 257;
    }
};

// Converts row by row: pixel(i) gives the colour of sample index i.
template <typename Pixel>
QImage convert(int width, int height, QImage::Format format, Pixel pixel)
{
    QImage image(width, height, format);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const qint64 row = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = pixel(row + x);
    }
    return image;
}

// mergedAlpha: the composite has transparency, held in the first plane after the
// colour planes. Without it, planes beyond the colours are extra (spot or saved
// selection) channels and the composite is opaque.
QImage buildImage(quint16 mode, int depth, int channels, int width, int height, const QByteArray &data,
                  qint64 planeSize, const QByteArray &colorData, bool mergedAlpha)
{
    const Planes s{reinterpret_cast<const uchar *>(data.constData()), planeSize, depth == 16};
    const bool depth8or16 = depth == 8 || depth == 16;
    if (!mergedAlpha) {
        // Only the colour planes are looked at.
        switch (mode) {
        case Grayscale:
            channels = qMin(channels, 1);
            break;
        case RGB:
        case Lab:
            channels = qMin(channels, 3);
            break;
        case CMYK:
        case Multichannel:
            channels = qMin(channels, 4);
            break;
        default:
            break;
        }
    }

    switch (mode) {
    case Bitmap: {
        QByteArray pbm = QStringLiteral("P4\n%1 %2\n").arg(width).arg(height).toLatin1();
        pbm += data;
        return QImage::fromData(pbm, "PBM");
    }
    case Grayscale:
        if (!depth8or16)
            return QImage();
        if (channels == 1)
            return convert(width, height, QImage::Format_RGB32, [&](qint64 i) {
                const int v = s(0, i);
                return qRgb(v, v, v);
            });
        return convert(width, height, QImage::Format_ARGB32, [&](qint64 i) {
            const int v = s(0, i);
            return qRgba(v, v, v, s(1, i));
        });
    case Indexed: {
        if (depth != 8 || channels != 1)
            return QImage();
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull())
            return image;
        if (colorData.size() >= 3) {
            const int n = colorData.size() / 3;
            const auto *c = reinterpret_cast<const uchar *>(colorData.constData());
            QVector<QRgb> table;
            for (int i = 0; i < qMin(n, 256); ++i)
                table << qRgb(c[i], c[n + i], c[2 * n + i]);
            image.setColorTable(table);
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), data.constData() + qint64(y) * width, size_t(width));
        return image;
    }
    case RGB:
        if (!depth8or16 || channels < 3)
            return QImage();
        if (channels == 3)
            return convert(width, height, QImage::Format_RGB32,
                           [&](qint64 i) { return qRgb(s(0, i), s(1, i), s(2, i)); });
        if (depth == 16)
            return convert(width, height, QImage::Format_ARGB32,
                           [&](qint64 i) { return qRgba(s(0, i), s(1, i), s(2, i), s(3, i)); });
        // The composite is stored over white: the matte is taken out again, and
        // the result clamped (at low alpha it leaves 0..255).
        return convert(width, height, QImage::Format_ARGB32, [&](qint64 i) {
            const int a = s(3, i);
            const auto unmatte = [a](int c) { return a == 0 ? c : clamp8(((c + a) * 255 - 65025) / a); };
            return qRgba(unmatte(s(0, i)), unmatte(s(1, i)), unmatte(s(2, i)), a);
        });
    case CMYK:
    case Multichannel:
        // Inks are stored inverted: 255 is no ink.
        if (depth == 8 && channels == 3)
            return convert(width, height, QImage::Format_RGB32, [&](qint64 i) {
                return fromInk(255 - s(0, i), 255 - s(1, i), 255 - s(2, i), 0, 255);
            });
        if (!depth8or16 || channels < 4)
            return QImage();
        if (channels == 4)
            return convert(width, height, QImage::Format_RGB32, [&](qint64 i) {
                return fromInk(255 - s(0, i), 255 - s(1, i), 255 - s(2, i), 255 - s(3, i), 255);
            });
        return convert(width, height, QImage::Format_ARGB32, [&](qint64 i) {
            return fromInk(255 - s(0, i), 255 - s(1, i), 255 - s(2, i), 255 - s(3, i), s(4, i));
        });
    case Duotone:
        if (depth != 8 || channels != 1)
            return QImage();
        return convert(width, height, QImage::Format_RGB32, [&](qint64 i) {
            const int v = s(0, i);
            return qRgb(v, v, v);
        });
    case Lab:
        if (!depth8or16 || channels < 3)
            return QImage();
        if (channels == 3)
            return convert(width, height, QImage::Format_RGB32,
                           [&](qint64 i) { return fromLab(s(0, i), s(1, i), s(2, i), 255); });
        return convert(width, height, QImage::Format_ARGB32,
                       [&](qint64 i) { return fromLab(s(0, i), s(1, i), s(2, i), s(3, i)); });
    default:
        return QImage();
    }
}

} // namespace

bool QPsdHandler::canRead(QIODevice *device)
{
    return device && device->peek(4) == "8BPS";
}

bool QPsdHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    const QByteArray head = device()->peek(6);
    if (head.size() < 6)
        return false;
    const quint16 version = qFromBigEndian<quint16>(head.constData() + 4);
    if (version == 2)
        setFormat("psb");
    else if (version == 1)
        setFormat("psd");
    else
        return false;
    return true;
}

bool QPsdHandler::read(QImage *image)
{
    QIODevice *dev = device();
    if (!dev || !image)
        return false;
    Reader in(dev);
    char signature[4];
    if (!in.bytes(signature, 4) || std::memcmp(signature, "8BPS", 4) != 0)
        return false;
    const quint16 version = in.u16();
    if (!in.ok() || (version != 1 && version != 2))
        return false;
    const bool psb = version == 2;
    if (format() != (psb ? "psb" : "psd"))
        setFormat(psb ? "psb" : "psd");

    in.skip(6);
    const quint16 channels = in.u16();
    const qint32 height = qint32(in.u32());
    const qint32 width = qint32(in.u32());
    const quint16 depth = in.u16();
    const quint16 mode = in.u16();
    const int maxSide = psb ? kMaxSidePsb : kMaxSidePsd;
    if (!in.ok() || channels == 0 || height < 1 || height > maxSide || width < 1 || width > maxSide)
        return false;
    if ((depth != 1 && depth != 8 && depth != 16 && depth != 32) || !validMode(mode))
        return false;

    const quint32 colorDataSize = in.u32();
    if (colorDataSize > kMaxColorModeData)
        return false;
    const QByteArray colorData = in.take(colorDataSize);
    in.skip(in.u32()); // image resources
    // Layers and masks are skipped; only the layer count is looked at: a negative
    // count says that the composite has transparency.
    bool mergedAlpha = false;
    const quint64 layerSection = psb ? in.u64() : in.u32();
    const quint64 lengthSize = psb ? 8 : 4;
    if (layerSection >= lengthSize + 2) {
        const quint64 layerInfo = psb ? in.u64() : in.u32();
        quint64 used = lengthSize;
        if (layerInfo >= 2) {
            mergedAlpha = qint16(in.u16()) < 0;
            used += 2;
        }
        in.skip(layerSection - used);
    } else {
        in.skip(layerSection);
    }
    const quint16 compression = in.u16();
    if (!in.ok() || compression == 2 || compression == 3)
        return false;

    // One channel's bytes. One-bit rows are padded to whole bytes, as in the
    // PBM data they become, so that any width reads.
    const qint64 planeSize = (mode == Bitmap && depth == 1) ? qint64((width + 7) / 8) * height
                                                             : qint64(depth) * width * height / 8;
    if (planeSize > std::numeric_limits<qint32>::max() || qint64(channels) * planeSize > kMaxDataSize)
        return false;
    const qint64 dataSize = qint64(channels) * planeSize;

    QByteArray data;
    if (compression == 1) {
        // Row byte counts: the runs themselves tell where rows end.
        in.skip(quint64(channels) * quint64(height) * (psb ? 4u : 2u));
        if (in.ok())
            in.unpackBits(dataSize, &data);
    } else if (compression == 0) {
        data = in.take(dataSize);
    }
    if (!in.ok() || data.size() != dataSize)
        return false;

    const QImage result = buildImage(mode, depth, channels, width, height, data, planeSize, colorData, mergedAlpha);
    if (result.isNull())
        return false;
    *image = result;
    return true;
}

QVariant QPsdHandler::option(ImageOption option) const
{
    if (option != Size || !device())
        return QVariant();
    const QByteArray head = device()->peek(kPsdHeaderSize);
    if (head.size() < kPsdHeaderSize || !head.startsWith("8BPS"))
        return QVariant();
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    const quint16 version = qFromBigEndian<quint16>(h + 4);
    if (version != 1 && version != 2)
        return QVariant();
    return QSize(qFromBigEndian<qint32>(h + 18), qFromBigEndian<qint32>(h + 14));
}

bool QPsdHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

#include "IMGPsd.h"

#include "IMGRowSink.h"

#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace IMG
{
namespace Psd
{

namespace
{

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

// Documents whose channel data would not fit one byte array are refused, as the
// format's other readers do.
constexpr qint64 kMaxDataSize = std::numeric_limits<int>::max() - 64;
// What each plane's runs are read in.
constexpr qint64 kChunk = qint64(64) << 10;

// Big-endian reads from the device; the first failure sticks.
class Reader
{
public:
    explicit Reader(QIODevice *device)
        : mDevice(device)
    {
    }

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

private:
    QIODevice *mDevice;
    bool mOk = true;
};

// PackBits runs from a place in the device up to its end, read a chunk at a time
// into a buffer of kChunk bytes the read gives it: copies go on from where the
// original stood (with a buffer of their own), so that each plane reads from where
// its runs begin. Runs may cross the rows and the planes.
class Runs
{
public:
    Runs(QIODevice *device, qint64 at, qint64 end, uchar *buffer)
        : mDevice(device)
        , mNext(at)
        , mEnd(end)
        , mBuffer(buffer)
    {
    }

    // These runs from where they stand, reading into buffer.
    Runs copy(uchar *buffer) const
    {
        Runs runs = *this;
        runs.mBuffer = buffer;
        std::memcpy(buffer + mAt, mBuffer + mAt, size_t(mFilled - mAt));
        return runs;
    }

    // The next n bytes of output into out, or passed over when out is null. False
    // when the data end first.
    bool take(uchar *out, qint64 n)
    {
        while (n > 0) {
            if (mLiteral > 0) {
                if (mAt == mFilled && !fill())
                    return false;
                const qint64 k = qMin<qint64>(qMin<qint64>(mLiteral, n), mFilled - mAt);
                if (out) {
                    std::memcpy(out, mBuffer + mAt, size_t(k));
                    out += k;
                }
                mAt += k;
                mLiteral -= int(k);
                n -= k;
            } else if (mRepeat > 0) {
                const qint64 k = qMin<qint64>(mRepeat, n);
                if (out) {
                    std::memset(out, mValue, size_t(k));
                    out += k;
                }
                mRepeat -= int(k);
                n -= k;
            } else {
                uchar control = 0;
                if (!byte(&control))
                    return false;
                const int c = static_cast<signed char>(control);
                if (c >= 0) {
                    mLiteral = c + 1;
                } else if (c != -128) {
                    if (!byte(&mValue))
                        return false;
                    mRepeat = 1 - c;
                }
            }
        }
        return true;
    }

    // Whether the runs end here: nothing pending, and no more data than the
    // do-nothing code (-128) up to the end.
    bool finished()
    {
        if (mLiteral > 0 || mRepeat > 0)
            return false;
        uchar b = 0;
        while (byte(&b)) {
            if (b != 0x80)
                return false;
        }
        return true;
    }

private:
    bool fill()
    {
        if (mNext >= mEnd || !mDevice->seek(mNext))
            return false;
        const qint64 got = mDevice->read(reinterpret_cast<char *>(mBuffer), qMin(kChunk, mEnd - mNext));
        mFilled = qMax<qint64>(0, got);
        mNext += mFilled;
        mAt = 0;
        return mFilled > 0;
    }
    bool byte(uchar *b)
    {
        if (mAt == mFilled && !fill())
            return false;
        *b = mBuffer[mAt++];
        return true;
    }

    QIODevice *mDevice;
    qint64 mNext; // the first byte not yet in the buffer
    qint64 mEnd;
    uchar *mBuffer;
    qint64 mFilled = 0;
    qint64 mAt = 0;
    int mLiteral = 0; // literal bytes still to copy
    int mRepeat = 0; // mValue is repeated this often
    uchar mValue = 0;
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

struct Shape {
    bool large = false;
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    quint16 mode = 0;
    quint16 compression = 0;
    // Where the colour mode data lie and how long they are: read, for a palette, into
    // the read's own buffer.
    qint64 colorDataAt = 0;
    qint64 colorDataSize = 0;
    // The composite has transparency, held in the first plane after the colours;
    // without it planes beyond the colours are extra (spot or saved selection)
    // channels and the composite is opaque.
    bool mergedAlpha = false;
    qint64 dataStart = 0; // after the compression code
    qint64 rowBytes = 0;
    qint64 planeSize = 0;
    // The planes the picture is made of, the first ones of the file.
    int used = 0;
    bool alpha = false;
};

// The planes a mode takes at a depth, or 0 when the combination is refused; alpha
// tells whether the last of them is the alpha.
int planesUsed(quint16 mode, int depth, int channels, bool mergedAlpha, bool *alpha)
{
    *alpha = false;
    const bool depth8or16 = depth == 8 || depth == 16;
    const auto colours = [&](int n) {
        const int used = mergedAlpha ? qMin(channels, n + 1) : qMin(channels, n);
        *alpha = used > n;
        return used;
    };
    switch (mode) {
    case Bitmap:
        return depth == 1 ? 1 : 0;
    case Grayscale:
        return depth8or16 ? colours(1) : 0;
    case Indexed:
    case Duotone:
        return depth == 8 && channels == 1 ? 1 : 0;
    case RGB:
    case Lab:
        return depth8or16 && channels >= 3 ? colours(3) : 0;
    case CMYK:
    case Multichannel:
        if (depth == 8 && channels == 3)
            return 3;
        return depth8or16 && channels >= 4 ? colours(4) : 0;
    default:
        return 0;
    }
}

// Reads and checks the header up to the image data; the device's position moves.
bool readShape(QIODevice *device, Shape *shape)
{
    Reader in(device);
    char signature[4];
    if (!in.bytes(signature, 4) || std::memcmp(signature, "8BPS", 4) != 0)
        return false;
    const quint16 version = in.u16();
    if (!in.ok() || (version != 1 && version != 2))
        return false;
    shape->large = version == 2;
    in.skip(6);
    const quint16 channels = in.u16();
    const qint32 height = qint32(in.u32());
    const qint32 width = qint32(in.u32());
    const quint16 depth = in.u16();
    const quint16 mode = in.u16();
    const int maxSide = shape->large ? kMaxSidePsb : kMaxSidePsd;
    if (!in.ok() || channels == 0 || height < 1 || height > maxSide || width < 1 || width > maxSide)
        return false;
    if ((depth != 1 && depth != 8 && depth != 16 && depth != 32) || !validMode(mode))
        return false;
    shape->channels = channels;
    shape->width = width;
    shape->height = height;
    shape->depth = depth;
    shape->mode = mode;

    const quint32 colorDataSize = in.u32();
    if (colorDataSize > kMaxColorModeData)
        return false;
    shape->colorDataAt = device->pos();
    shape->colorDataSize = colorDataSize;
    in.skip(colorDataSize);
    in.skip(in.u32()); // image resources
    // Layers and masks are skipped; only the layer count is looked at: a negative
    // count says that the composite has transparency.
    const quint64 layerSection = shape->large ? in.u64() : in.u32();
    const quint64 lengthSize = shape->large ? 8 : 4;
    if (layerSection >= lengthSize + 2) {
        const quint64 layerInfo = shape->large ? in.u64() : in.u32();
        quint64 used = lengthSize;
        if (layerInfo >= 2) {
            shape->mergedAlpha = qint16(in.u16()) < 0;
            used += 2;
        }
        in.skip(layerSection - used);
    } else {
        in.skip(layerSection);
    }
    shape->compression = in.u16();
    if (!in.ok() || (shape->compression != 0 && shape->compression != 1))
        return false;
    shape->dataStart = device->pos();

    // One-bit rows are padded to whole bytes.
    shape->rowBytes = (mode == Bitmap && depth == 1) ? (qint64(width) + 7) / 8 : qint64(depth) * width / 8;
    shape->planeSize = (mode == Bitmap && depth == 1) ? shape->rowBytes * height
                                                      : qint64(depth) * width * height / 8;
    if (shape->planeSize > std::numeric_limits<qint32>::max() || qint64(channels) * shape->planeSize > kMaxDataSize)
        return false;
    shape->used = planesUsed(mode, depth, channels, shape->mergedAlpha, &shape->alpha);
    return shape->used > 0;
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

// The entries of an indexed document's palette: n = its colour data's length / 3
// colours (at most 256), red, green and blue each in a run of n bytes.
qint64 paletteSize(const Shape &shape)
{
    return shape.mode == Indexed ? qMin<qint64>(256, shape.colorDataSize / 3) : 0;
}

bool readPalette(QIODevice *device, const Shape &shape, HeldBuffer<uchar> &colorData, HeldBuffer<QRgb> &table)
{
    if (table.size() == 0)
        return true;
    if (!device->seek(shape.colorDataAt)
        || device->read(reinterpret_cast<char *>(colorData.data()), colorData.size()) != colorData.size())
        return false;
    const qint64 n = colorData.size() / 3;
    const uchar *c = colorData.data();
    for (qint64 i = 0; i < table.size(); ++i)
        table[i] = qRgb(c[i], c[n + i], c[2 * n + i]);
    return true;
}

// One row of each used plane (rowBytes apart) into pixels; 16-bit samples are
// big-endian and read scaled to 8 bits (s / 257, truncated).
void convertRow(const Shape &shape, const uchar *rows, const HeldBuffer<QRgb> &table, QRgb *out)
{
    const bool wide = shape.depth == 16;
    const auto s = [&](int plane, int x) -> int {
        const uchar *p = rows + plane * shape.rowBytes;
        return wide ? ((p[2 * x] << 8) | p[2 * x + 1]) / 257 : p[x];
    };
    const int w = shape.width;
    const bool alpha = shape.alpha;
    switch (shape.mode) {
    case Bitmap: {
        const uchar *p = rows;
        for (int x = 0; x < w; ++x)
            out[x] = (p[x / 8] & (0x80 >> (x % 8))) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        break;
    }
    case Grayscale:
    case Duotone:
        for (int x = 0; x < w; ++x) {
            const int v = s(0, x);
            out[x] = qRgba(v, v, v, alpha ? s(1, x) : 255);
        }
        break;
    case Indexed:
        for (int x = 0; x < w; ++x) {
            const int i = s(0, x);
            out[x] = i < table.size() ? table[i] : qRgb(0, 0, 0);
        }
        break;
    case RGB:
        if (!alpha) {
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(s(0, x), s(1, x), s(2, x));
        } else if (wide) {
            for (int x = 0; x < w; ++x)
                out[x] = qRgba(s(0, x), s(1, x), s(2, x), s(3, x));
        } else {
            // The composite is stored over white: the matte is taken out again, and
            // the result clamped (at low alpha it leaves 0..255).
            for (int x = 0; x < w; ++x) {
                const int a = s(3, x);
                const auto unmatte = [a](int c) { return a == 0 ? c : clamp8(((c + a) * 255 - 65025) / a); };
                out[x] = qRgba(unmatte(s(0, x)), unmatte(s(1, x)), unmatte(s(2, x)), a);
            }
        }
        break;
    case CMYK:
    case Multichannel:
        // Inks are stored inverted: 255 is no ink.
        for (int x = 0; x < w; ++x) {
            const int k = shape.used >= 4 ? 255 - s(3, x) : 0;
            out[x] = fromInk(255 - s(0, x), 255 - s(1, x), 255 - s(2, x), k, alpha ? s(4, x) : 255);
        }
        break;
    case Lab:
        for (int x = 0; x < w; ++x)
            out[x] = fromLab(s(0, x), s(1, x), s(2, x), alpha ? s(3, x) : 255);
        break;
    default:
        break;
    }
}

} // namespace

bool isPsd(const QByteArray &head)
{
    return head.startsWith("8BPS");
}

Header readHeader(QIODevice *device)
{
    Header header;
    if (!device || device->isSequential() || !isPsd(device->peek(4)))
        return header;
    const qint64 start = device->pos();
    Shape shape;
    if (readShape(device, &shape)) {
        header.size = QSize(shape.width, shape.height);
        header.large = shape.large;
    }
    device->seek(start);
    return header;
}

Decoded read(QIODevice *device, const ReadRequest &request)
{
    Decoded decoded;
    if (!device || device->isSequential() || !isPsd(device->peek(4)))
        return decoded;
    Shape shape;
    if (!readShape(device, &shape))
        return decoded;
    decoded.format = shape.large ? QStringLiteral("psb") : QStringLiteral("psd");
    decoded.size = QSize(shape.width, shape.height);
    const QSize target = request.target(decoded.size);
    if (!target.isValid())
        return decoded;

    // The hold outlives every buffer taken from it. A whole indexed picture is kept
    // as its indices; every other goes through the sink.
    DecodeBudget::Hold hold;
    const bool wholeIndexed = shape.mode == Indexed && target == decoded.size;
    const bool runs = shape.compression == 1;
    RowSink sink(decoded.size, target, shape.alpha, false);
    HeldBuffer<uchar> colorData(paletteSize(shape) > 0 ? shape.colorDataSize : 0);
    HeldBuffer<QRgb> table(paletteSize(shape));
    // Each used plane's runs, and one more for the pass that finds where they begin.
    HeldBuffer<uchar> chunks(runs ? (shape.used + 1) * kChunk : 0);
    HeldBuffer<uchar> rows(shape.used * shape.rowBytes);
    HeldBuffer<QRgb> pixels(wholeIndexed ? 0 : shape.width);
    const qint64 picture = wholeIndexed ? heldImageBytes(decoded.size, QImage::Format_Indexed8) : sink.bytes();
    hold = request.hold(decoded.size, target,
        picture + colorData.bytes() + table.bytes() + chunks.bytes() + rows.bytes() + pixels.bytes());
    if (!hold.isGranted()) {
        decoded.refused = true;
        return decoded;
    }
    if (!colorData.take(hold) || !table.take(hold) || !chunks.take(hold) || !rows.take(hold) || !pixels.take(hold)
        || !readPalette(device, shape, colorData, table))
        return decoded;

    // Where each used plane's data begin. Run-length planes are found by passing
    // over the runs once (the row byte counts are not trusted); that pass also
    // checks that the runs decode to exactly the planes.
    const qint64 end = device->size();
    std::vector<Runs> planes;
    if (runs) {
        const qint64 counts = qint64(shape.channels) * shape.height * (shape.large ? 4 : 2);
        if (shape.dataStart + counts > end)
            return decoded;
        Runs all(device, shape.dataStart + counts, end, chunks.data() + shape.used * kChunk);
        for (int c = 0; c < shape.channels; ++c) {
            if (c < shape.used)
                planes.push_back(all.copy(chunks.data() + c * kChunk));
            if (!all.take(nullptr, shape.planeSize))
                return decoded;
        }
        if (!all.finished())
            return decoded;
    } else if (end - shape.dataStart < qint64(shape.channels) * shape.planeSize) {
        return decoded;
    }

    QImage indexed;
    if (wholeIndexed) {
        indexed = takeHeldImage(hold, decoded.size, QImage::Format_Indexed8, 0);
        if (indexed.isNull())
            return decoded;
        indexed.setColorTable(QVector<QRgb>(table.begin(), table.end()));
    } else if (!sink.take(hold)) {
        return decoded;
    }
    for (int y = 0; y < shape.height; ++y) {
        for (int p = 0; p < shape.used; ++p) {
            uchar *row = rows.data() + p * shape.rowBytes;
            bool ok = false;
            if (runs) {
                ok = planes[size_t(p)].take(row, shape.rowBytes);
            } else {
                const qint64 at = shape.dataStart + p * shape.planeSize + qint64(y) * shape.rowBytes;
                ok = device->seek(at)
                    && device->read(reinterpret_cast<char *>(row), shape.rowBytes) == shape.rowBytes;
            }
            if (!ok)
                return decoded;
        }
        if (wholeIndexed) {
            std::memcpy(indexed.scanLine(y), rows.data(), size_t(shape.width));
        } else {
            convertRow(shape, rows.data(), table, pixels.data());
            sink.put(y, pixels.data());
        }
    }
    decoded.image = wholeIndexed ? indexed : sink.result();
    return decoded;
}

} // namespace Psd
} // namespace IMG

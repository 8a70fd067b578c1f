#include "ImageUtil.h"

#include "CoParallel.h"
#include "FilterImagePool.h"
#include "TentLanes.h"
#include "TileSoftening.h"

#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

// Qt's image blur, exported by QtWidgets without a public header.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

namespace ImageUtil {

namespace {

const QString kSizeKey = QStringLiteral("&&_cache_size_");

// ------------------------------------------------------------------ trimming

bool trimmable(const QImage &image)
{
    const QImage::Format f = image.format();
    return !image.isNull()
           && (f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_Alpha8);
}

// Solid: alpha not 0. 32-bit pixels 0xAARRGGBB, Alpha8 bytes, read eight at a
// time while they are all clear.
struct Solid
{
    explicit Solid(const QImage &image)
        : bits(image.constBits()), bpl(image.bytesPerLine()), bytes(image.format() == QImage::Format_Alpha8)
    {
    }
    const uchar *bits;
    qsizetype bpl;
    bool bytes;

    bool operator()(int x, int y) const
    {
        const uchar *line = bits + qsizetype(y) * bpl;
        if (bytes)
            return line[x] != 0;
        return reinterpret_cast<const quint32 *>(line)[x] > 0x00ffffffu;
    }
    // The first solid column of row y in from .. to, -1 when none.
    int first(int y, int from, int to) const
    {
        int x = from;
        if (bytes) {
            const uchar *line = bits + qsizetype(y) * bpl;
            for (; x + 8 <= to + 1; x += 8) {
                quint64 v;
                std::memcpy(&v, line + x, 8);
                if (v)
                    break;
            }
        }
        for (; x <= to; ++x) {
            if ((*this)(x, y))
                return x;
        }
        return -1;
    }
    // The last solid column of row y in from .. to, -1 when none.
    int last(int y, int from, int to) const
    {
        int x = to;
        if (bytes) {
            const uchar *line = bits + qsizetype(y) * bpl;
            for (; x - 7 >= from; x -= 8) {
                quint64 v;
                std::memcpy(&v, line + x - 7, 8);
                if (v)
                    break;
            }
        }
        for (; x >= from; --x) {
            if ((*this)(x, y))
                return x;
        }
        return -1;
    }
    bool row(int y, int from, int to) const { return first(y, from, to) >= 0; }
    bool column(int x, int from, int to) const
    {
        for (int y = from; y <= to; ++y) {
            if ((*this)(x, y))
                return true;
        }
        return false;
    }
};

// ------------------------------------------------------------------ stack blur

// Radii beyond this are taken as it: the running sums stay exact in 64 bits.
constexpr float kMaxStackRadius = 1.0e6f;

// The fractional tent of radius R over r = ceil(R) samples on each side: integer
// weights r + 1 - |k| less (r - R) for every sample, divided by their sum D.
struct StackBlur
{
    explicit StackBlur(float radius)
        : R(std::min(radius, kMaxStackRadius)), r(int(std::ceil(R))), f(float(r) - R),
          D(float(qint64(r + 1) * qint64(r + 1)) - float(2 * qint64(r) + 1) * f)
    {
    }
    float R;
    int r;
    float f; // r - R
    float D; // the sum of the weights

    // Blurs n samples step bytes apart in place; v is scratch for n samples. With a
    // table the results pass through it (a result of 0 stays 0).
    void line(uchar *p, int n, qptrdiff step, uchar *v, const unsigned char *table) const
    {
        for (int i = 0; i < n; ++i)
            v[i] = p[i * step];
        const int last = n - 1;
        auto at = [&](qint64 j) { return qint64(v[j < 0 ? 0 : (j > last ? last : j)]); };
        // The tent sum m, the r + 1 samples up to the centre and the r after it.
        qint64 sumIn = qint64(r + 1) * v[0];
        qint64 sumOut = 0;
        qint64 m = qint64(r + 1) * (r + 2) / 2 * v[0];
        const int direct = std::min(r, n - 2);
        for (int j = 1; j <= direct; ++j) {
            sumOut += v[j];
            m += qint64(r + 1 - j) * v[j];
        }
        // Positions beyond the end read the last sample, with weights c .. 1.
        const qint64 tail = std::max(1, n - 1);
        if (tail <= r) {
            const qint64 c = r - tail + 1;
            sumOut += c * v[last];
            m += c * (c + 1) / 2 * v[last];
        }
        for (int i = 0; i < n; ++i) {
            const float value = (float(m) - float(sumIn + sumOut) * f) / D;
            const float rounded = std::floor(value + 0.5f);
            int out = rounded > 0.0f ? (rounded < 255.0f ? int(rounded) : 255) : 0;
            if (table)
                out = out > 0 ? table[out] : 0;
            p[i * step] = uchar(out);
            if (i + 1 < n) {
                const qint64 incoming = at(qint64(i) + r + 1);
                const qint64 outgoing = at(qint64(i) - r);
                const qint64 next = v[i + 1];
                m += sumOut + incoming - sumIn;
                sumIn += next - outgoing;
                sumOut += incoming - next;
            }
        }
    }
};

// Rows then columns of the channels (byte offsets in a pixel of pixelBytes).
void stackBlur(QImage &image, float radius, int pixelBytes, std::initializer_list<int> channels,
               const unsigned char *table)
{
    const StackBlur blur(radius);
    if (pixelBytes == 1 && TentLanes::fits(blur.r)) {
        TentLanes::blurBytes(image, blur.r, blur.f, blur.D, table);
        return;
    }
    const int w = image.width();
    const int h = image.height();
    const qptrdiff bpl = image.bytesPerLine();
    uchar *bits = image.bits();
    std::vector<uchar> scratch(size_t(std::max(w, h)));
    for (int y = 0; y < h; ++y) {
        for (int c : channels)
            blur.line(bits + y * bpl + c, w, pixelBytes, scratch.data(), nullptr);
    }
    for (int x = 0; x < w; ++x) {
        for (int c : channels)
            blur.line(bits + qptrdiff(x) * pixelBytes + c, h, bpl, scratch.data(), table);
    }
}


// ------------------------------------------------------------------ shadow blur
//
// The toolkit's image blur without its quality mode, split into bands: a copy of
// half the size (each channel the floored mean of the floored means of two pixel
// pairs) when the radius is 4 or more, then a two-sided exponential blur in fixed
// point (factor of 12 bits, state of 8.10 bits) along every row and then along
// every column, and the result drawn enlarged to the full size with smooth
// scaling. Rows (and columns) are independent, so the bands give the pixels of
// one pass over the whole picture.

constexpr int kShadowFactorBits = 12;
constexpr int kShadowStateBits = 10;

quint32 shadowMean(quint32 a, quint32 b)
{
    return (((a ^ b) & 0xfefefefeu) >> 1) + (a & b);
}

// The blur factor for radius r: a pixel r away keeps 2/255 of its weight.
int shadowFactor(double radius)
{
    if (radius <= 1e-5)
        return (1 << kShadowFactorBits) - 1;
    return qRound((1 << kShadowFactorBits) * (1 - std::pow(2.0 / 255.0, 1 / radius)));
}

// One step of the blur: the four channels of *pixel moved into the states z and
// replaced by them.
inline void shadowStep(quint32 *pixel, int *z, int factor)
{
    const quint32 v = *pixel;
    quint32 out = 0;
    for (int c = 0; c < 4; ++c) {
        const int shift = 8 * c;
        const int value = int((v >> shift) & 0xff) << kShadowStateBits;
        z[c] += factor * (value - (z[c] >> kShadowFactorBits));
        out |= ((quint32(z[c]) >> (kShadowStateBits + kShadowFactorBits)) & 0xff) << shift;
    }
    *pixel = out;
}

// Row y forwards and then backwards from its last pixel but one, the states
// carried over.
void shadowRow(QImage &image, int y, int factor)
{
    auto *p = reinterpret_cast<quint32 *>(image.scanLine(y));
    const int w = image.width();
    int z[4] = {0, 0, 0, 0};
    for (int x = 0; x < w; ++x)
        shadowStep(p + x, z, factor);
    for (int x = w - 2; x >= 0; --x)
        shadowStep(p + x, z, factor);
}

// Columns first..end in the same way, from the bottom row up and back down, a
// group of neighbouring columns at a time so that each row is read in one piece.
void shadowColumns(QImage &image, int first, int end, int factor)
{
    constexpr int kGroup = 16;
    const int h = image.height();
    const qsizetype stride = image.bytesPerLine() / 4;
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    for (int x0 = first; x0 < end; x0 += kGroup) {
        const int n = std::min(kGroup, end - x0);
        int z[kGroup][4] = {};
        for (int y = h - 1; y >= 0; --y) {
            quint32 *row = bits + y * stride + x0;
            for (int i = 0; i < n; ++i)
                shadowStep(row + i, z[i], factor);
        }
        for (int y = 1; y < h; ++y) {
            quint32 *row = bits + y * stride + x0;
            for (int i = 0; i < n; ++i)
                shadowStep(row + i, z[i], factor);
        }
    }
}

} // namespace

// ------------------------------------------------------------------ new images

namespace {

constexpr qint64 kHugePage = qint64(2) << 20;

} // namespace

void *newBuffer(size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (bytes >= size_t(4 * kHugePage)) {
        // Only whole huge pages are advised: the last part stays in small pages
        // and takes no more memory than the buffer needs.
        const size_t allocated = (bytes + size_t(kHugePage) - 1) / size_t(kHugePage) * size_t(kHugePage);
        if (allocated < bytes)
            return nullptr;
        void *data = std::aligned_alloc(size_t(kHugePage), allocated);
        if (data)
            madvise(data, bytes / size_t(kHugePage) * size_t(kHugePage), MADV_HUGEPAGE);
        return data;
    }
#endif
    return std::malloc(bytes ? bytes : 1);
}

void *newZeroedBuffer(size_t count, size_t size)
{
    void *data = std::calloc(count, size);
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // calloc has already checked count * size; a block this large is a fresh
    // mapping that nothing has touched yet, so the advice takes effect at the first
    // write of each whole huge page inside it.
    const size_t bytes = count * size;
    if (data && bytes >= size_t(4 * kHugePage)) {
        const uintptr_t begin = (uintptr_t(data) + uintptr_t(kHugePage) - 1) & ~uintptr_t(kHugePage - 1);
        const uintptr_t end = (uintptr_t(data) + bytes) & ~uintptr_t(kHugePage - 1);
        if (end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return data;
}

void BufferFree::operator()(void *p) const
{
    std::free(p);
}

Floats newFloats(size_t count)
{
    if (count > std::numeric_limits<size_t>::max() / sizeof(float))
        return Floats();
    return Floats(static_cast<float *>(newBuffer(count * sizeof(float))));
}

QImage newImage(const QSize &size, QImage::Format format)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    return FilterImagePool::shared().image(size.width(), size.height(), format);
}

void prepareImage(const QSize &size, QImage::Format format)
{
    FilterImagePool::shared().prepare(size.width(), size.height(), format);
}

QImage newTransparentImage(const QSize &size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.width() <= 0 || size.height() <= 0 || depth <= 0)
        return QImage();
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    if (bytesPerLine > std::numeric_limits<int>::max())
        return QImage();
    // The pixels start on a cache line, as those of newImage do: the processor's
    // string copy between a line-aligned row and one 16 bytes past a line (where a
    // large calloc block starts) runs several times slower than between two rows
    // of the same alignment.
    constexpr size_t kLine = 64;
    const size_t bytes = size_t(size.height()) * size_t(bytesPerLine);
    void *pixels = newZeroedBuffer(1, bytes + kLine);
    if (!pixels)
        return QImage();
    uchar *first = static_cast<uchar *>(pixels);
    first += (kLine - reinterpret_cast<uintptr_t>(first) % kLine) % kLine;
    QImage image(first, size.width(), size.height(), int(bytesPerLine), format, std::free, pixels);
    if (image.isNull())
        std::free(pixels);
    return image;
}

namespace {

struct ScratchMapping
{
    void *data;
    size_t bytes;
};

void releaseScratch(void *info)
{
    auto *mapping = static_cast<ScratchMapping *>(info);
    munmap(mapping->data, mapping->bytes);
    delete mapping;
}

} // namespace

QImage newScratchImage(const QSize &size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.width() <= 0 || size.height() <= 0 || depth <= 0)
        return QImage();
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    if (bytesPerLine > std::numeric_limits<int>::max()
        || bytesPerLine > std::numeric_limits<qint64>::max() / size.height())
        return QImage();
#if defined(Q_OS_LINUX)
    // A mapping of its own: unmapped when the image goes, whatever the heap's
    // thresholds for giving memory back.
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return QImage();
    auto *mapping = new ScratchMapping{data, bytes};
    QImage image(static_cast<uchar *>(data), size.width(), size.height(), int(bytesPerLine), format, releaseScratch,
                 mapping);
    if (image.isNull())
        releaseScratch(mapping);
    return image;
#else
    return QImage(size, format);
#endif
}

// ------------------------------------------------------------------ ImageCache

void ImageCache::clear()
{
    mImages.clear();
    mParameters.clear();
}

QImage ImageCache::get(const QString &name, const QVariantMap &params, const QSize &size) const
{
    const auto it = mImages.constFind(name);
    if (it == mImages.constEnd())
        return QImage();
    QVariantMap key = params;
    key.insert(kSizeKey, size);
    return key == mParameters.value(name) ? *it : QImage();
}

void ImageCache::add(const QString &name, int order, const QVariantMap &params, const QImage &image,
                     const QSize &size)
{
    remove(order);
    mImages.insert(name, image);
    const QSize s = size.isEmpty() ? image.size() : size;
    QVariantMap stored = params;
    if (!s.isEmpty() && !stored.isEmpty())
        stored.insert(kSizeKey, s);
    mParameters.insert(name, stored);
    mOrders.insert(name, order);
}

void ImageCache::remove(int order)
{
    for (auto it = mOrders.constBegin(); it != mOrders.constEnd(); ++it) {
        if (it.value() >= order) {
            mImages.remove(it.key());
            mParameters.remove(it.key());
        }
    }
}

bool ImageCache::check(const QString &name, const QVariantMap &) const
{
    const auto it = mImages.constFind(name);
    if (it == mImages.constEnd())
        return true;
    return !(mParameters.value(name).isEmpty() && it->isNull());
}

bool ImageCache::addempty(const QString &name, int order)
{
    if (!check(name))
        return false;
    add(name, order, QVariantMap(), QImage(), QSize());
    return true;
}

// ------------------------------------------------------------------ trimming

QRect trimRect(const QImage &image)
{
    if (!trimmable(image))
        return image.rect();
    const Solid solid(image);
    const int w = image.width();
    const int h = image.height();
    int top = 0;
    while (top < h && !solid.row(top, 0, w - 1))
        ++top;
    if (top == h)
        return image.rect();
    int bottom = h - 1;
    while (bottom > top && !solid.row(bottom, 0, w - 1))
        --bottom;
    // Each row only looks beyond the best columns found so far; the top row holds
    // a solid pixel, so both are found.
    int left = w;
    int right = -1;
    for (int y = top; y <= bottom && (left > 0 || right < w - 1); ++y) {
        const int l = solid.first(y, 0, left - 1);
        if (l >= 0)
            left = l;
        const int r = solid.last(y, right + 1, w - 1);
        if (r >= 0)
            right = r;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool existTrim(const QImage &image)
{
    if (!trimmable(image))
        return false;
    const Solid solid(image);
    const int w = image.width();
    const int h = image.height();
    return !solid.row(0, 0, w - 1) || !solid.row(h - 1, 0, w - 1) || !solid.column(0, 0, h - 1)
           || !solid.column(w - 1, 0, h - 1);
}

QImage trimImage(const QImage &image)
{
    return image.copy(trimRect(image));
}

// ------------------------------------------------------------------ blurs

void blurImage(QImage &image, float radius, bool alphaOnly)
{
    if (image.isNull() || !(radius > 0.0f))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Bytes of a pixel 0xAARRGGBB in memory.
    constexpr int a = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
    constexpr int c0 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0 : 1;
    if (alphaOnly)
        stackBlur(image, radius, 4, {a}, nullptr);
    else
        stackBlur(image, radius, 4, {c0, c0 + 1, c0 + 2, a}, nullptr);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = line[x];
            const quint32 alpha = p >> 24;
            line[x] = alpha << 24 | std::min((p >> 16) & 255, alpha) << 16 | std::min((p >> 8) & 255, alpha) << 8
                      | std::min(p & 255, alpha);
        }
    }
}

void blurImage(QPainter *painter, const QImage &image, float radius, bool alphaOnly)
{
    if (!painter || image.isNull())
        return;
    if (!(radius > 0.0f)) {
        painter->drawImage(0, 0, image);
        return;
    }
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurImage(copy, radius, alphaOnly);
    painter->drawImage(0, 0, copy);
}

void blurAlphaImage(QImage &image, float radius, const unsigned char *table)
{
    if (image.isNull() || !(radius > 0.0f) || image.format() != QImage::Format_Alpha8)
        return;
    const StackBlur blur(radius);
    if (TentLanes::fits(blur.r)) {
        // A window of one value keeps it; the table keeps 0 at 0.
        uchar uniform[256];
        for (int v = 0; v < 256; ++v)
            uniform[v] = table && v > 0 ? table[v] : uchar(v);
        const QImage tiled = TileSoftening::soften(image, blur.r, uniform, CoParallel::usableCores(),
                                                   [&](QImage &atlas) {
                                                       TentLanes::blurBytes(atlas, blur.r, blur.f, blur.D, table);
                                                   });
        if (!tiled.isNull()) {
            image = tiled;
            return;
        }
    }
    stackBlur(image, radius, 1, {0}, table);
}

void blurShadowImage(QImage &image, float radius, int threads)
{
    if (image.isNull() || !(radius > 0.0f))
        return;
    QImage source = image;
    if (source.format() != QImage::Format_ARGB32_Premultiplied && source.format() != QImage::Format_RGB32)
        source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double r = radius;
    const bool halve = r >= 4 && source.width() >= 2 && source.height() >= 2;
    QImage blurred;
    if (halve) {
        r *= 0.5;
        blurred = QImage(source.width() / 2, source.height() / 2, source.format());
        if (blurred.isNull())
            return;
        CoParallel::inBands(blurred.height(), threads, [&](int first, int end) {
            const int w = blurred.width();
            for (int y = first; y < end; ++y) {
                const auto *p1 = reinterpret_cast<const quint32 *>(source.constScanLine(2 * y));
                const auto *p2 = reinterpret_cast<const quint32 *>(source.constScanLine(2 * y + 1));
                auto *q = reinterpret_cast<quint32 *>(blurred.scanLine(y));
                for (int x = 0; x < w; ++x)
                    q[x] = shadowMean(shadowMean(p1[2 * x], p1[2 * x + 1]), shadowMean(p2[2 * x], p2[2 * x + 1]));
            }
        });
    } else {
        blurred = source.copy();
        if (blurred.isNull())
            return;
    }
    const int factor = shadowFactor(r);
    CoParallel::inBands(blurred.height(), threads, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            shadowRow(blurred, y, factor);
    });
    CoParallel::inBands(blurred.width(), threads,
                        [&](int first, int end) { shadowColumns(blurred, first, end, factor); });

    QImage out = newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return;
    const qsizetype bytesPerLine = out.bytesPerLine();
    const QRect target(QPoint(0, 0), blurred.size());
    const double scale = halve ? 2.0 : 1.0;
    // Each band draws its rows of the enlarged blur through a painter of its own,
    // moved up by the band's first row: the same positions as one painter's.
    CoParallel::inBands(out.height(), threads, [&](int first, int end) {
        uchar *rows = out.bits() + first * bytesPerLine;
        std::memset(rows, 0, size_t((end - first) * bytesPerLine));
        QImage band(rows, out.width(), end - first, int(bytesPerLine), QImage::Format_ARGB32_Premultiplied);
        const QImage picture = blurred;
        QPainter painter(&band);
        painter.translate(0, -first);
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    });
    image = out;
}

void blurShadowImage(QPainter *painter, const QImage &image, float radius)
{
    if (!painter || image.isNull())
        return;
    if (!(radius > 0.0f)) {
        painter->drawImage(0, 0, image);
        return;
    }
    QImage copy = image;
    // Qt's blur may leave the painter scaled (it blurs a half-size copy).
    painter->save();
    qt_blurImage(painter, copy, radius, false, true);
    painter->restore();
}

QImage fillCanvas(const QBrush &brush, const QSize &size)
{
    QSize canvasSize = size;
    const QTransform &t = brush.transform();
    const QImage tile = brush.textureImage();
    if (t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx()) && t.dy() == qRound(t.dy())
        && !tile.isNull())
        canvasSize = canvasSize.boundedTo(tile.size());
    QImage canvas = newTransparentImage(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return QImage();
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.fillRect(canvas.rect(), brush);
    return canvas;
}

} // namespace ImageUtil

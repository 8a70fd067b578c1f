#include "IMGLVQ.h"

#include "IMGImage.h"
#include "IMGPng.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {
constexpr char kMagic[] = "LUMIVANDRA-IMAGE";
constexpr int kMagicSize = 16;
constexpr int kHeaderSize = 48;
// Decoded files larger than this are refused before their pixels are allocated
// (a quarter of a gigapixel, 1 GiB of ARGB32).
constexpr qint64 kMaxDecodedPixels = qint64(1) << 28;
// What one byte array can hold.
constexpr qint64 kMaxBlockSize = std::numeric_limits<int>::max() - 64;

// The value's bytes, most significant first (the width of T: 32 or 64 bits).
template <typename T>
void appendBigEndian(QByteArray &out, T v)
{
    uchar b[sizeof(T)];
    qToBigEndian(v, b);
    out.append(reinterpret_cast<const char *>(b), int(sizeof(T)));
}

bool isRawBlock(const QByteArray &bytes)
{
    return bytes.size() > kHeaderSize && std::memcmp(bytes.constData(), kMagic, kMagicSize) == 0;
}

// The size of a PNG file from its header, as the PNG decoder makes the picture;
// invalid for anything else, and for more than 8 bits a sample (which the writer
// never stores, and which would decode to 8 bytes a pixel).
QSize pngSize(const QByteArray &bytes)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The signature, then the header chunk: its length (13), its type, its data.
    constexpr int kHeaderEnd = 8 + 8 + 13;
    if (bytes.size() < kHeaderEnd || std::memcmp(bytes.constData(), signature, 8) != 0)
        return QSize();
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (qFromBigEndian<quint32>(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return QSize();
    const quint32 w = qFromBigEndian<quint32>(data + 16);
    const quint32 h = qFromBigEndian<quint32>(data + 20);
    const uchar depth = data[24];
    constexpr quint32 kMaxSide = quint32(std::numeric_limits<int>::max());
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || depth > 8)
        return QSize();
    return QSize(int(w), int(h));
}

QImage readPng(const QByteArray &bytes, const QSize &reduced = QSize())
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly) || !IMG::Image::_pngChunksFit(&buffer))
        return QImage();
    // Read as PNG, by the one PNG reader: what the content might pass for is never
    // asked. An entry whose rows do not all decode is no picture, whole or reduced.
    if (reduced.isValid())
        return IMG::Png::readReduced(&buffer, reduced);
    const IMG::Decoded read = IMG::Png::read(&buffer, IMG::ReadRequest::whole());
    return read.damaged || read.refused ? QImage() : read.image;
}
} // namespace

namespace IMG {
namespace LVQ {

QByteArray encodeImage(const QImage &image, bool raw)
{
    if (!raw)
        return Png::encode(image);

    QImage rows = image;
    int bpp = 4;
    if (image.format() == QImage::Format_Alpha8)
        bpp = 1;
    else if (image.format() != QImage::Format_ARGB32_Premultiplied && !image.isNull())
        rows = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const int w = rows.width();
    const int h = rows.height();
    const int rowBytes = w * bpp;
    const qint64 total = kHeaderSize + qint64(rowBytes) * h;
    if (total > kMaxBlockSize)
        return QByteArray();
    QByteArray out;
    out.reserve(int(total));
    out.append(kMagic, kMagicSize);
    appendBigEndian<quint32>(out, rows.isNull() ? 0u : quint32(rows.format()));
    appendBigEndian<qint64>(out, w);
    appendBigEndian<qint64>(out, h);
    out.append(12, '\0');
    for (int y = 0; y < h; ++y)
        out.append(reinterpret_cast<const char *>(rows.constScanLine(y)), rowBytes);
    return out;
}

QImage decodeImage(const QByteArray &bytes)
{
    const QSize size = imageSize(bytes);
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxDecodedPixels)
        return QImage();
    if (!isRawBlock(bytes))
        return readPng(bytes);

    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint32 w = size.width();
    const qint32 h = size.height();
    const quint32 format = qFromBigEndian<quint32>(data + 16);
    const qint64 bpp = format == QImage::Format_Alpha8 ? 1 : 4;

    // rowBytes * h may pass 2^63 for hostile sizes: compared by division instead.
    const qint64 rowBytes = qint64(w) * bpp;
    if (rowBytes > (qint64(bytes.size()) - kHeaderSize) / h)
        return QImage();
    QImage image(w, h, QImage::Format(format));
    if (image.isNull())
        return QImage();
    const uchar *src = data + kHeaderSize;
    for (int y = 0; y < h; ++y, src += rowBytes)
        std::memcpy(image.scanLine(y), src, size_t(rowBytes));
    return image;
}

QImage decodeImage(const QByteArray &bytes, qint64 maxPixels)
{
    const QSize size = imageSize(bytes);
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return QImage();
    return decodeImage(bytes);
}

QImage decodeImage(const QByteArray &bytes, qint64 maxPixels, const QSize &size)
{
    const QSize full = imageSize(bytes);
    if (!full.isValid() || qint64(full.width()) * full.height() > maxPixels || size.width() < 1
        || size.height() < 1 || size.width() > full.width() || size.height() > full.height())
        return QImage();
    if (size == full)
        return decodeImage(bytes);
    if (!isRawBlock(bytes)) {
        const QImage reduced = readPng(bytes, size);
        if (!reduced.isNull())
            return reduced;
        // The reduced read takes no interlaced picture whose passes need more sums
        // than it allows: the whole picture, within maxPixels, is read and scaled.
    }
    const QImage picture = decodeImage(bytes);
    return picture.isNull() ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

qint64 decodeBytes(const QByteArray &head, const QSize &size)
{
    // A few rows and tables besides what is counted.
    constexpr qint64 kOverhead = qint64(1) << 20;
    const auto pixelBytes = [](const QSize &s) { return qint64(s.width()) * s.height() * 4; };
    const QSize full = imageSize(head);
    if (!full.isValid())
        return 0;
    if (size == full)
        return pixelBytes(full) + kOverhead;
    if (!isRawBlock(head)) {
        QByteArray bytes = head;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const qint64 sums = Png::reducedSumBytes(Png::readHeader(&buffer), size);
        if (sums <= Png::kMaxInterlacedSums)
            return pixelBytes(size) + sums + kOverhead;
    }
    return pixelBytes(full) + pixelBytes(size) + kOverhead;
}

QSize imageSize(const QByteArray &bytes)
{
    if (!isRawBlock(bytes))
        return pngSize(bytes);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint32 w = qFromBigEndian<qint32>(data + 24);
    const qint32 h = qFromBigEndian<qint32>(data + 32);
    const quint32 format = qFromBigEndian<quint32>(data + 16);
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_Alpha8)
        return QSize();
    return w > 0 && h > 0 ? QSize(w, h) : QSize();
}

QByteArray encodeInfo(const QVariantMap &info)
{
    return QJsonDocument(QJsonObject::fromVariantMap(info)).toJson();
}

QVariantMap decodeInfo(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
}

} // namespace LVQ
} // namespace IMG

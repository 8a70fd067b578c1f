#include "IMGLVQ.h"

#include "IMGPng.h"

#include <QBuffer>
#include <QImageReader>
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

QImage readEncoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setQuality(100);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxDecodedPixels)
        return QImage();
    return reader.read();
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
    if (bytes.size() <= kHeaderSize || std::memcmp(bytes.constData(), kMagic, kMagicSize) != 0)
        return readEncoded(bytes);

    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint32 w = qFromBigEndian<qint32>(data + 24);
    const qint32 h = qFromBigEndian<qint32>(data + 32);
    if (w <= 0 || h <= 0)
        return QImage();
    const quint32 format = qFromBigEndian<quint32>(data + 16);
    int bpp;
    if (format == QImage::Format_ARGB32_Premultiplied)
        bpp = 4;
    else if (format == QImage::Format_Alpha8)
        bpp = 1;
    else
        return QImage();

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

QSize imageSize(const QByteArray &bytes)
{
    if (bytes.size() <= kHeaderSize || std::memcmp(bytes.constData(), kMagic, kMagicSize) != 0) {
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return QSize();
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        return reader.size();
    }
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint32 w = qFromBigEndian<qint32>(data + 24);
    const qint32 h = qFromBigEndian<qint32>(data + 32);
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

#include "IMGSys.h"

#include <QFile>

namespace IMG {

namespace {

bool at(const QByteArray &head, int offset, const char *magic, int length)
{
    return head.size() >= offset + length && memcmp(head.constData() + offset, magic, size_t(length)) == 0;
}

// ISO base media files (HEIF, HEIC) start with a "ftyp" box whose major brand
// or compatible brands name the image flavour.
bool isHeif(const QByteArray &head)
{
    if (!at(head, 4, "ftyp", 4) || head.size() < 16)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    const quint32 boxSize = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    static const char *const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"};
    auto known = [&](int offset) {
        for (const char *brand : brands) {
            if (at(head, offset, brand, 4))
                return true;
        }
        return false;
    };
    if (known(8))
        return true;
    const int end = int(qMin<quint32>(boxSize, quint32(head.size())));
    for (int offset = 16; offset + 4 <= end; offset += 4) {
        if (known(offset))
            return true;
    }
    return false;
}

} // namespace

QString Sys::formatFromHeader(const QByteArray &head)
{
    if (at(head, 0, "\xFF\xD8\xFF", 3))
        return QStringLiteral("jpeg");
    if (at(head, 0, "\x89PNG\r\n\x1A\n", 8))
        return QStringLiteral("png");
    if (at(head, 0, "GIF87a", 6) || at(head, 0, "GIF89a", 6))
        return QStringLiteral("gif");
    if (at(head, 0, "BM", 2) && at(head, 6, "\0\0\0\0", 4))
        return QStringLiteral("bmp");
    // Camera raw files, several of them TIFF-shaped with a maker's signature.
    if (at(head, 0, "II*\0", 4) && at(head, 8, "CR\x02", 3))
        return QStringLiteral("raw.canon");
    if (at(head, 0, "II\x1A\0\0\0HEAPCCDR", 14))
        return QStringLiteral("raw.canon");
    if (at(head, 0, "IIRO", 4) || at(head, 0, "IIRS", 4) || at(head, 0, "MMOR", 4))
        return QStringLiteral("raw.olympus");
    if (at(head, 0, "IIU\0", 4))
        return QStringLiteral("raw.panasonic");
    if (at(head, 0, "FUJIFILMCCD-RAW", 15))
        return QStringLiteral("raw.fuji");
    if (at(head, 0, "\0MRM", 4))
        return QStringLiteral("raw.konicaminolta");
    if (at(head, 0, "II*\0", 4) || at(head, 0, "MM\0*", 4))
        return QStringLiteral("tiff");
    if (isHeif(head))
        return QStringLiteral("raw.heif");
    return QString();
}

QString Sys::format(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return formatFromHeader(file.read(64));
}

QImage Sys::readFile(const QString &path, QString *format)
{
    // No platform codec is wired in yet: the stream decoders read every format.
    Q_UNUSED(path)
    Q_UNUSED(format)
    return QImage();
}

} // namespace IMG

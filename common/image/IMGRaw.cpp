#include "IMGRaw.h"

#include "IMGFormat.h"
#include "IMGSys.h"

namespace IMG {

QList<Format> Raw::formatList()
{
    return {
        Format::createRawFormat(QStringLiteral("Adobe DNG File"), QStringLiteral("raw.adobe"), QStringLiteral("dng")),
        Format::createRawFormat(QStringLiteral("Canon Raw File"), QStringLiteral("raw.canon"), QStringLiteral("crw"),
                                QStringLiteral("cr2")),
        Format::createRawFormat(QStringLiteral("Epson Raw File"), QStringLiteral("raw.epson"), QStringLiteral("erf")),
        Format::createRawFormat(QStringLiteral("Fuji Raw File"), QStringLiteral("raw.fuji"), QStringLiteral("raf")),
        Format::createRawFormat(QStringLiteral("Hasselblad Raw File"), QStringLiteral("raw.hasselblad"),
                                QStringLiteral("3fr")),
        Format::createRawFormat(QStringLiteral("Kodak Raw File"), QStringLiteral("raw.kodak"), QStringLiteral("dcr"),
                                QStringLiteral("k25"), QStringLiteral("kdc")),
        Format::createRawFormat(QStringLiteral("Leafamerica Raw File"), QStringLiteral("raw.leafamerica"),
                                QStringLiteral("mos")),
        Format::createRawFormat(QStringLiteral("Leica Raw File"), QStringLiteral("raw.leica"), QStringLiteral("raw")),
        Format::createRawFormat(QStringLiteral("Minolta Raw File"), QStringLiteral("raw.konicaminolta"),
                                QStringLiteral("mrw")),
        Format::createRawFormat(QStringLiteral("Nikon Raw File"), QStringLiteral("raw.nikon"), QStringLiteral("nef"),
                                QStringLiteral("nrw")),
        Format::createRawFormat(QStringLiteral("Olympus Raw File"), QStringLiteral("raw.olympus"), QStringLiteral("orf")),
        Format::createRawFormat(QStringLiteral("Panasonic Raw File"), QStringLiteral("raw.panasonic"),
                                QStringLiteral("rw2"), QStringLiteral("raw")),
        Format::createRawFormat(QStringLiteral("Pentax Raw File"), QStringLiteral("raw.pentax"), QStringLiteral("pef")),
        Format::createRawFormat(QStringLiteral("Samsung Raw File"), QStringLiteral("raw.samsung"), QStringLiteral("srw")),
        Format::createRawFormat(QStringLiteral("Sony Raw File"), QStringLiteral("raw.sony"), QStringLiteral("arw"),
                                QStringLiteral("sr2"), QStringLiteral("srf")),
        Format::createRawFormat(QStringLiteral("Sigma Raw File"), QStringLiteral("raw.sigma"), QStringLiteral("x3f")),
        Format::createRawFormat(QStringLiteral("General Raw File"), QStringLiteral("raw.general"), QString()),
        Format::createRawFormat(QStringLiteral("High Efficiency Image File Format"), QStringLiteral("raw.heif"),
                                QStringLiteral("heif"), QStringLiteral("heic")),
    };
}

// The raw developer (LibRaw) is not part of the build yet: where the system reader
// has no answer, these report "not a raw file", "no size" and "no image".

bool Raw::isRawFile(const QString &path, bool *byLibRaw)
{
    if (byLibRaw)
        *byLibRaw = false;
    return Sys::format(path).startsWith(QLatin1String("raw."));
}

QSize Raw::readSize(const QString &path, bool *byLibRaw)
{
    Q_UNUSED(path)
    if (byLibRaw)
        *byLibRaw = false;
    return QSize(-1, -1);
}

QImage Raw::readFile(const QString &path, QString *format, bool *byLibRaw)
{
    if (format)
        format->clear();
    if (byLibRaw)
        *byLibRaw = false;
    QString sysFormat;
    QImage image = Sys::readFile(path, &sysFormat);
    if (!image.isNull() && format)
        *format = sysFormat;
    return image;
}

} // namespace IMG

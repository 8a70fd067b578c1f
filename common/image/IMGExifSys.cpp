// Metadata of ISO media files (HEIF, HEIC, AVIF, Canon CR3, MP4, QuickTime, 3GP).
// The metadata library's parsers of these containers crash or never end on
// malformed files, so none of them is ever opened by it: the still-image readers
// take the Exif block and the XMP packet out (libheif) or read the fields
// themselves (LibRaw), and the library decodes only those, from memory. Clips
// get their facts from FFmpeg and have no metadata here.
#include "IMGExifPrivate.h"
#include "IMGExiv2Io.h"
#include "IMGRaw.h"
#include "IMGSysPrivate.h"

#include <QMutexLocker>

#include <exiv2/exiv2.hpp>

namespace IMG {

void ExifPrivate::decodeBlocks(const QByteArray &tiff, const QByteArray &xmp)
{
    QMutexLocker lock(&metadataMutex());
    initLibrary();
    if (!tiff.isEmpty() && Exiv2Io::exifWithinBounds(tiff.constData(), tiff.size())) {
        try {
            Exiv2::ExifParser::decode(exifData, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                                      uint32_t(tiff.size()));
        } catch (...) {
            exifData.clear();
        }
    }
    if (!xmp.isEmpty()) {
        try {
            const std::string packet(xmp.constData(), size_t(xmp.size()));
            if (Exiv2::XmpParser::decode(xmpData, packet) == 0) {
                xmpData.setPacket(packet);
            } else {
                xmpData.clear();
            }
        } catch (...) {
            xmpData.clear();
        }
    }
}

void ExifPrivate::setFields(const Raw::ExifFields &fields)
{
    QMutexLocker lock(&metadataMutex());
    initLibrary();
    for (const QPair<QString, QVariant> &field : fields) {
        try {
            std::string text;
            if (field.second.type() == QVariant::Double) {
                const Exiv2::Rational r = Exiv2::floatToRationalCast(float(field.second.toDouble()));
                text = std::to_string(r.first) + '/' + std::to_string(r.second);
            } else {
                text = field.second.toString().toStdString();
            }
            exifData[field.first.toStdString()] = text;
        } catch (...) {
            // A value the library refuses for its key is left out.
        }
    }
}

bool ExifPrivate::readIsoMedia(SysPrivate::IsoMedia kind, const QString &path, const QByteArray *bytes)
{
    switch (kind) {
    case SysPrivate::IsoMedia::None:
        return false;
    case SysPrivate::IsoMedia::Heif: {
        QByteArray tiff;
        QByteArray xmp;
        if (bytes ? SysPrivate::heifMetadataMem(*bytes, &tiff, &xmp) : SysPrivate::heifMetadata(path, &tiff, &xmp))
            decodeBlocks(tiff, xmp);
        return true;
    }
    case SysPrivate::IsoMedia::CanonRaw:
        setFields(bytes ? Raw::readExifFieldsMem(*bytes) : Raw::readExifFields(path));
        return true;
    case SysPrivate::IsoMedia::Other:
        return true;
    }
    return true;
}

bool ExifPrivate::readFileSys(const QString &path)
{
    return readIsoMedia(SysPrivate::isoMediaOfFile(path), path, nullptr);
}

bool ExifPrivate::readMemSys(const QByteArray &bytes)
{
    return readIsoMedia(SysPrivate::isoMedia(bytes.left(SysPrivate::kIsoHeadBytes)), QString(), &bytes);
}

} // namespace IMG

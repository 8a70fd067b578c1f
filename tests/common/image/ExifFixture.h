// Small photos with chosen metadata, made at test time with the metadata library
// itself so that the code under test is not used to build its own input.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include "IMGExif.h"
#include "ImageFixture.h"

#include <exiv2/exiv2.hpp>

#include <functional>

namespace ExifFixture {

inline QByteArray encoded(const char *format, int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 40, 90));
    return ImageFixture::encoded(image, format);
}

// A 1x1 GIF (Qt reads GIF but does not write it).
inline QByteArray gif()
{
    static const char bytes[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                                "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B";
    return QByteArray(bytes, int(sizeof(bytes)) - 1);
}

// Encoded image bytes with metadata added by fill.
inline QByteArray withMetadata(const QByteArray &bytes, const std::function<void(Exiv2::Image &)> &fill)
{
    auto image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
    image->readMetadata();
    fill(*image);
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    io.open();
    io.seek(0, Exiv2::BasicIo::beg);
    QByteArray out(int(io.size()), Qt::Uninitialized);
    io.read(reinterpret_cast<Exiv2::byte *>(out.data()), long(out.size()));
    io.close();
    return out;
}

inline QByteArray jpeg(const std::function<void(Exiv2::Image &)> &fill)
{
    return withMetadata(encoded("JPEG"), fill);
}

// The value the code under test reads from the bytes.
inline IMG::Exif fromBytes(const QByteArray &bytes)
{
    IMG::Exif exif;
    exif.readMem(bytes);
    return exif;
}

// The metadata as the library reads it from a file, datum by datum.
struct Read
{
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
    bool ok = false;
};

inline Read read(const QByteArray &bytes)
{
    Read r;
    try {
        auto image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
        image->readMetadata();
        r.exif = image->exifData();
        r.iptc = image->iptcData();
        r.xmp = image->xmpData();
        r.comment = image->comment();
        r.ok = true;
    } catch (...) {
    }
    return r;
}

inline QString exifText(const Exiv2::ExifData &data, const char *key)
{
    const auto it = data.findKey(Exiv2::ExifKey(key));
    return it == data.end() ? QString() : QString::fromStdString(it->toString());
}

inline QString xmpText(const Exiv2::XmpData &data, const char *key)
{
    const auto it = data.findKey(Exiv2::XmpKey(key));
    return it == data.end() ? QString() : QString::fromStdString(it->toString());
}

inline QStringList iptcAll(const Exiv2::IptcData &data, const char *key)
{
    QStringList list;
    for (const auto &datum : data)
        if (datum.key() == key)
            list << QString::fromStdString(datum.toString());
    return list;
}

// The TIFF structure of a JPEG's Exif segment.
inline QByteArray tiffOfJpeg(const QByteArray &jpeg)
{
    const int at = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (at < 2)
        return QByteArray();
    const int length = (uchar(jpeg.at(at - 2)) << 8) | uchar(jpeg.at(at - 1));
    return jpeg.mid(at + 6, length - 8);
}

// Output of the exiv2 command-line tool, or empty when it is not installed.
inline QString exiv2Tool(const QStringList &args)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (tool.isEmpty())
        return QString();
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace ExifFixture

#include "LvTest.h"
#include "MediaFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <vector>

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

namespace MediaFixture {

QImage halves(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

namespace {

// The tags that describe the camera and the whole file.
void setMainTags(TIFF *tif, const DngOptions &options)
{
    TIFFSetField(tif, TIFFTAG_ORIENTATION, options.orientation);
    TIFFSetField(tif, TIFFTAG_MAKE, "Lumivandra");
    TIFFSetField(tif, TIFFTAG_MODEL, "Fixture");
    if (!options.dateTime.isEmpty())
        TIFFSetField(tif, TIFFTAG_DATETIME, options.dateTime.toLatin1().constData());
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Lumivandra Fixture");
    const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    const float neutral[3] = {1, 1, 1};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
}

bool writeRaw(TIFF *tif, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    const uint16_t dim[2] = {2, 2};
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    const uint8_t pattern[4] = {0, 1, 1, 2}; // RGGB
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    const uint32_t white = 65535;
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
    std::vector<uint16_t> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        row[size_t(x)] = x < w / 2 ? 60000 : 3000;
    for (int y = 0; y < h; ++y) {
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) != 1)
            return false;
    }
    return true;
}

// The tags of a reduced-resolution 8-bit directory stored as one strip.
void setReducedTags(TIFF *tif, const QSize &size, int samples, int compression, int photometric)
{
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 1);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size.width());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size.height());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, size.height());
}

// A reduced-resolution directory holding a whole JPEG as its strip.
bool writePreviewDirectory(TIFF *tif, const QByteArray &jpeg, const QSize &size)
{
    setReducedTags(tif, size, 3, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    QByteArray bytes = jpeg;
    return TIFFWriteRawStrip(tif, 0, bytes.data(), bytes.size()) == bytes.size();
}

} // namespace

bool writeDng(const QString &path, const DngOptions &options)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    if (options.mask) {
        const QSize size = options.size / 4;
        setReducedTags(tif, size, 1, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK);
        setMainTags(tif, options);
        toff_t subIfd[1] = {0};
        TIFFSetField(tif, TIFFTAG_SUBIFD, 1, subIfd);
        const std::vector<uint8_t> row(static_cast<size_t>(size.width()), 255);
        for (int y = 0; ok && y < size.height(); ++y)
            ok = TIFFWriteScanline(tif, const_cast<uint8_t *>(row.data()), uint32_t(y), 0) == 1;
        ok = ok && TIFFWriteDirectory(tif) && writeRaw(tif, options.size);
    } else if (options.previewJpeg.isEmpty()) {
        setMainTags(tif, options);
        ok = writeRaw(tif, options.size);
    } else {
        // A reduced-resolution first directory holding a whole JPEG as its strip,
        // the raw data and any second preview in sub-directories.
        const bool second = !options.secondPreviewJpeg.isEmpty();
        setMainTags(tif, options);
        toff_t subIfd[2] = {0, 0};
        TIFFSetField(tif, TIFFTAG_SUBIFD, second ? 2 : 1, subIfd);
        ok = writePreviewDirectory(tif, options.previewJpeg, options.previewSize) && TIFFWriteDirectory(tif)
             && writeRaw(tif, options.size);
        if (ok && second)
            ok = TIFFWriteDirectory(tif) && writePreviewDirectory(tif, options.secondPreviewJpeg, options.secondPreviewSize);
    }
    TIFFClose(tif);
    return ok;
}

bool setExif(const QString &path, const QMap<QString, QString> &fields)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            exif[it.key().toStdString()] = it.value().toStdString();
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

QString exifValue(const QString &path, const QString &key)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey(key.toStdString()));
        return it == exif.end() ? QString() : QString::fromStdString(it->toString());
    } catch (...) {
        return QString();
    }
}

QByteArray phaseOne(int fileSize, quint32 offset, quint32 length, const QByteArray &calibrationHead)
{
    QByteArray bytes(fileSize, '\0');
    auto put = [&bytes](int at, quint32 value) {
        if (at + 4 <= bytes.size())
            qToLittleEndian(value, bytes.data() + at);
    };
    bytes.replace(0, 8, QByteArray("IIII\0waR", 8));
    put(8, 16);
    put(16, 1); // one entry
    put(24, 0x0110); // the sensor calibration
    put(28, 1);
    put(32, length);
    put(36, offset);
    if (qint64(offset) + calibrationHead.size() <= bytes.size())
        bytes.replace(int(offset), calibrationHead.size(), calibrationHead);
    return bytes.left(fileSize);
}

namespace {

const QByteArray kCanonUuid = QByteArray::fromHex("85c0b687820f11e08111f4ce462b6a48");
const QByteArray kPreviewUuid = QByteArray::fromHex("eaf42b5e1c984b88b9fbb7dc406e4d16");

QByteArray be16(int v)
{
    char w[2];
    qToBigEndian<quint16>(quint16(v), w);
    return QByteArray(w, 2);
}

QByteArray be32(quint32 v)
{
    char w[4];
    qToBigEndian<quint32>(v, w);
    return QByteArray(w, 4);
}

} // namespace

QByteArray phaseOneWithoutEntries(int fileSize)
{
    QByteArray bytes(fileSize, '\0');
    bytes.replace(0, 8, QByteArray("II*\0\x08\0\0\0", 8));
    bytes.replace(8, 8, QByteArray("IIII\0waR", 8));
    qToLittleEndian<quint32>(16, bytes.data() + 16); // the directory, at 24, holds 0 entries
    return bytes.left(fileSize);
}

QByteArray leafPackets(int count)
{
    QByteArray packets;
    for (int i = 0; i < count; ++i)
        packets += QByteArray("PKTS") + QByteArray(4, '\0') + QByteArray("JPEG_preview_data").leftJustified(40, '\0')
                   + be32(0);
    packets += QByteArray("ENDS") + QByteArray(60, '\0');
    // A big-endian directory of the make and the metadata, both stored after it.
    const quint32 make = 8 + 2 + 2 * 12 + 4;
    const QByteArray directory = be16(2) + be16(0x10F) + be16(2) + be32(5) + be32(make) + be16(34310) + be16(7)
                                 + be32(quint32(packets.size())) + be32(make + 6) + be32(0);
    return QByteArray("MM\0*", 4) + be32(8) + directory + QByteArray("Leaf\0\0", 6) + packets;
}

QByteArray tiffDirectory(const QList<TiffEntry> &entries)
{
    QByteArray tiff("II*\0", 4);
    auto put16 = [](QByteArray &to, quint32 v) {
        char w[2];
        qToLittleEndian<quint16>(quint16(v), w);
        to.append(w, 2);
    };
    auto put32 = [](QByteArray &to, quint32 v) {
        char w[4];
        qToLittleEndian<quint32>(v, w);
        to.append(w, 4);
    };
    put32(tiff, 8);
    put16(tiff, quint32(entries.size()));
    const quint32 dataStart = quint32(8 + 2 + entries.size() * 12 + 4);
    QByteArray data;
    for (const TiffEntry &entry : entries) {
        put16(tiff, entry.tag);
        put16(tiff, entry.type);
        if (entry.type == 2) {
            const QByteArray text = entry.text + '\0';
            put32(tiff, quint32(text.size()));
            if (text.size() <= 4) {
                tiff.append(text.leftJustified(4, '\0'));
            } else {
                put32(tiff, dataStart + quint32(data.size()));
                data.append(text);
                if (data.size() % 2)
                    data.append('\0');
            }
        } else {
            put32(tiff, 1);
            if (entry.type == 3) {
                put16(tiff, entry.value);
                put16(tiff, 0);
            } else {
                put32(tiff, entry.value);
            }
        }
    }
    put32(tiff, 0);
    return tiff + data;
}

QByteArray isoBox(const char *type, const QByteArray &payload, bool large, quint64 declared)
{
    QByteArray box;
    char word[8];
    if (large) {
        qToBigEndian<quint32>(1, word);
        box.append(word, 4).append(type, 4);
        qToBigEndian<quint64>(declared ? declared : quint64(16 + payload.size()), word);
        box.append(word, 8);
    } else {
        qToBigEndian<quint32>(quint32(declared ? declared : quint64(8 + payload.size())), word);
        box.append(word, 4).append(type, 4);
    }
    return box + payload;
}

QByteArray canonRaw(const QByteArray &makerChildren, bool large, quint64 declared, const QByteArray &extra)
{
    const QByteArray ftyp = isoBox("ftyp", QByteArray("crx ") + be32(1) + QByteArray("crx isom"));
    const QByteArray version = isoBox("CNCV", QByteArray("CanonCR3_001/00.09.00/00.00.00"));
    const QByteArray maker = isoBox("uuid", kCanonUuid + version + makerChildren, large, declared);
    return ftyp + isoBox("moov", maker) + extra;
}

QByteArray canonPreviewBox(const QByteArray &jpeg, const QSize &size)
{
    const QByteArray prvw = isoBox("PRVW", be32(0) + be16(1) + be16(size.width()) + be16(size.height()) + be16(1)
                                               + be32(quint32(jpeg.size())) + jpeg);
    return isoBox("uuid", kPreviewUuid + be32(0) + be32(quint32(prvw.size())) + prvw);
}

QByteArray canonThumbnailBox(const QByteArray &jpeg, const QSize &size)
{
    return isoBox("THMB", be32(0) + be16(size.width()) + be16(size.height()) + be32(quint32(jpeg.size())) + be32(0)
                              + jpeg);
}

QByteArray canonRawFile(const CanonRawOptions &options)
{
    const QByteArray ftyp = isoBox("ftyp", QByteArray("crx ") + be32(1) + QByteArray("crx isom"));
    QList<TiffEntry> first;
    if (!options.size.isEmpty())
        first = {{0x100, 4, quint32(options.size.width()), {}}, {0x101, 4, quint32(options.size.height()), {}}};
    if (!options.make.isEmpty())
        first.append({0x10F, 2, 0, options.make});
    if (!options.model.isEmpty())
        first.append({0x110, 2, 0, options.model});
    first.append({0x112, 3, quint32(options.orientation), {}});
    QByteArray maker = kCanonUuid + isoBox("CNCV", QByteArray("CanonCR3_001/00.09.00/00.00.00"))
                       + isoBox("CMT1", tiffDirectory(first));
    if (!options.dateTime.isEmpty())
        maker += isoBox("CMT2", tiffDirectory({{0x9003, 2, 0, options.dateTime}}));
    if (!options.thumbnail.isEmpty())
        maker += canonThumbnailBox(options.thumbnail, options.thumbnailSize);

    // The raw data's header: coding version, full and tile sizes, 14 bits in four
    // planes, the header size of the media data.
    QByteArray header(60, '\0');
    qToBigEndian<quint16>(quint16(options.rawVersion), header.data() + 4);
    for (int i = 0; i < 2; ++i) {
        qToBigEndian<quint32>(quint32(options.size.width()), header.data() + 8 + 8 * i);
        qToBigEndian<quint32>(quint32(options.size.height()), header.data() + 12 + 8 * i);
    }
    header[24] = 14;
    header[25] = 0x40;
    qToBigEndian<quint32>(32, header.data() + 28);
    const QByteArray description = isoBox("CRAW", QByteArray(82, '\0') + isoBox("CMP1", header),
                                          options.rawDescriptionSize > 0, options.rawDescriptionSize);
    const QByteArray stsd = isoBox("stsd", be32(0) + be32(1) + description);
    const QByteArray hdlr = isoBox("hdlr", be32(0) + be32(0) + QByteArray("vide") + QByteArray(12, '\0'));

    QByteArray preview;
    if (!options.preview.isEmpty()) {
        preview = canonPreviewBox(options.preview, options.previewSize);
        if (options.previewBoxSize > 0) {
            preview = preview.left(options.previewBoxSize);
            qToBigEndian<quint32>(quint32(preview.size()), preview.data());
        }
    }
    const QByteArray media(4096, '\0');
    // The chunk offset of the raw data depends on the boxes before it, whose sizes
    // do not.
    auto build = [&](quint64 mediaOffset) {
        char offset[8];
        qToBigEndian<quint64>(mediaOffset, offset);
        const QByteArray stbl = isoBox("stbl", stsd + isoBox("stsc", be32(0) + be32(1) + be32(1) + be32(1) + be32(1))
                                                   + isoBox("stsz", be32(0) + be32(quint32(media.size())) + be32(1))
                                                   + isoBox("co64", be32(0) + be32(1) + QByteArray(offset, 8)));
        const QByteArray trak = isoBox("trak", isoBox("tkhd", QByteArray(84, '\0'))
                                                   + isoBox("mdia", isoBox("mdhd", QByteArray(24, '\0')) + hdlr
                                                                        + isoBox("minf", stbl)));
        return ftyp + isoBox("moov", isoBox("uuid", maker) + trak) + preview;
    };
    const QByteArray head = build(0);
    return build(quint64(head.size()) + 8) + isoBox("mdat", media);
}

bool hasFfmpeg()
{
    return LvTest::hasFfmpeg();
}

bool ffmpeg(const QStringList &arguments)
{
    return LvTest::ffmpeg(arguments);
}

} // namespace MediaFixture

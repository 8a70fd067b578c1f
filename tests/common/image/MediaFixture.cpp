/*
 * Builds the media files that image tests read: a plain two-colour picture, TIFF-based raws, Phase
 * One and Leaf headers and Canon raws. writeDng lets libtiff lay out a file on disk, while the
 * other raw builders return bytes put together by hand, so that offsets are known and sizes can be
 * declared at will. Hand-made TIFFs go from the field helpers to tiffOf, which settles the offsets
 * before it writes a byte; Canon files nest isoBox calls from the inside out and carry
 * tiffDirectory results as payloads. setExif and exifValue work through Exiv2 on a file that must
 * already exist.
 */
#include "LvTest.h"
#include "MediaFixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

namespace MediaFixture {

// Red on the left, blue on the right. An odd width gives the spare column to blue: at w = 5,
// columns 0 and 1 are red and 2 to 4 blue.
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
    // These go to whichever directory is current, so writeDng calls this before the first
    // TIFFWriteDirectory: the first directory then carries them, be it mask, preview or raw data.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, options.orientation);
    TIFFSetField(tif, TIFFTAG_MAKE, "Lumivandra");
    TIFFSetField(tif, TIFFTAG_MODEL, "Fixture");
    // Without a date the tag is left out altogether rather than written empty.
    if (!options.dateTime.isEmpty())
        TIFFSetField(tif, TIFFTAG_DATETIME, options.dateTime.toLatin1().constData());
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Lumivandra Fixture");
    // An identity matrix and a neutral of ones favour no channel, so the raw values alone decide
    // the picture.
    const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, matrix);
    const float neutral[3] = {1, 1, 1};
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
}

// Fills the current directory with the sensor data but does not finish it: a later
// TIFFWriteDirectory or TIFFClose writes it out. The tags must all be set before the first
// scanline, since libtiff fixes the layout of the strips there.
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
    // One strip holds the whole picture, as rows per strip equals the height.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    const uint16_t dim[2] = {2, 2};
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dim);
    const uint8_t pattern[4] = {0, 1, 1, 2}; // RGGB
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    const uint32_t white = 65535;
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &white);
    // One row serves for the whole height. At w = 8, samples 0 to 3 are 60000 and 4 to 7 are 3000,
    // whatever their filter colour, so the picture is bright on the left and dark on the right.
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
    // The planar configuration is left to the caller. libtiff can do without it for the mask's
    // single sample, but the preview's three samples need it.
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
    // A copy, because libtiff takes a pointer to writable data. The raw strip call passes the
    // encoder by, so the JPEG lands in the file byte for byte and its length is the result that
    // means success.
    QByteArray bytes = jpeg;
    return TIFFWriteRawStrip(tif, 0, bytes.data(), bytes.size()) == bytes.size();
}

} // namespace

// Chooses one of three layouts: a mask first, the raw data alone, or a preview first. A mask wins
// over any previews, which are then ignored, and a second preview counts only beside a first. When
// a step fails the later ones are skipped, but the file is still closed and stays on disk.
bool writeDng(const QString &path, const DngOptions &options)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    if (options.mask) {
        // QSize rounds when it divides: 100 x 60 gives a mask of 25 x 15, while a width of 102
        // gives 26.
        const QSize size = options.size / 4;
        setReducedTags(tif, size, 1, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK);
        setMainTags(tif, options);
        // The zero only holds a place. libtiff makes the next directories written, as many as the
        // count given here, children of this one and fills in their offsets, so the count must
        // match what is written after it.
        toff_t subIfd[1] = {0};
        TIFFSetField(tif, TIFFTAG_SUBIFD, 1, subIfd);
        const std::vector<uint8_t> row(static_cast<size_t>(size.width()), 255);
        for (int y = 0; ok && y < size.height(); ++y)
            ok = TIFFWriteScanline(tif, const_cast<uint8_t *>(row.data()), uint32_t(y), 0) == 1;
        // TIFFWriteDirectory ends the mask's directory and starts an empty one; the tags that
        // writeRaw sets would otherwise overwrite the mask's own.
        ok = ok && TIFFWriteDirectory(tif) && writeRaw(tif, options.size);
    } else if (options.previewJpeg.isEmpty()) {
        setMainTags(tif, options);
        ok = writeRaw(tif, options.size);
    } else {
        // A reduced-resolution first directory holding a whole JPEG as its strip,
        // the raw data and any second preview in sub-directories.
        const bool second = !options.secondPreviewJpeg.isEmpty();
        setMainTags(tif, options);
        // With two entries the order of writing decides which is which: the raw data becomes the
        // first sub-directory and the second preview the next.
        toff_t subIfd[2] = {0, 0};
        TIFFSetField(tif, TIFFTAG_SUBIFD, second ? 2 : 1, subIfd);
        ok = writePreviewDirectory(tif, options.previewJpeg, options.previewSize) && TIFFWriteDirectory(tif)
             && writeRaw(tif, options.size);
        if (ok && second)
            ok = TIFFWriteDirectory(tif) && writePreviewDirectory(tif, options.secondPreviewJpeg, options.secondPreviewSize);
    }
    // Also writes the directory still open, which is the raw data's or the second preview's.
    TIFFClose(tif);
    return ok;
}

// Sets the fields, keyed by Exiv2 names, and leaves the file's other metadata in place. The file
// is written only after the whole map is applied, so a key that Exiv2 rejects by throwing gives
// false with the file unchanged.
bool setExif(const QString &path, const QMap<QString, QString> &fields)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Must come before the changes: writeMetadata stores the whole set held in memory, so
        // fields not read first would be lost.
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        // Indexing adds a field that the file lacks, and the text is parsed into the type the tag
        // calls for.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            exif[it.key().toStdString()] = it.value().toStdString();
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

// Empty for a field that is missing as well as for a file or key that Exiv2 refuses, so an empty
// result does not tell these apart.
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

// A header, a directory at 16 with one entry at 24, and zeros up to fileSize. The entry's offset
// and length are written as given, even past the end: with fileSize 200 and offset 1000 the entry
// still points to 1000, but no calibration bytes are stored.
QByteArray phaseOne(int fileSize, quint32 offset, quint32 length, const QByteArray &calibrationHead)
{
    QByteArray bytes(fileSize, '\0');
    // Drops a value that would not fit whole, so that a very short fileSize gives a cut header
    // instead of a write past the array.
    auto put = [&bytes](int at, quint32 value) {
        if (at + 4 <= bytes.size())
            qToLittleEndian(value, bytes.data() + at);
    };
    // The length is passed because the signature holds a zero byte, at which a plain string would
    // end.
    bytes.replace(0, 8, QByteArray("IIII\0waR", 8));
    put(8, 16);
    put(16, 1); // one entry
    put(24, 0x0110); // the sensor calibration
    put(28, 1);
    put(32, length);
    put(36, offset);
    // Added up in 64 bits, so that an offset near the top of quint32 cannot wrap round and pass
    // the test. The head is stored whole or not at all.
    if (qint64(offset) + calibrationHead.size() <= bytes.size())
        bytes.replace(int(offset), calibrationHead.size(), calibrationHead);
    // replace can lengthen an array shorter than the signature; this brings it back to the size
    // asked for.
    return bytes.left(fileSize);
}

namespace {

// Each is the 16 bytes that open the payload of a "uuid" box and tell its kind: the first for the
// maker's data inside "moov", the second for the preview box.
const QByteArray kCanonUuid = QByteArray::fromHex("85c0b687820f11e08111f4ce462b6a48");
const QByteArray kPreviewUuid = QByteArray::fromHex("eaf42b5e1c984b88b9fbb7dc406e4d16");

// Keeps the low 16 bits only: 65537 becomes 1.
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

// A TIFF header whose first directory offset, 8, is just where the Phase One header begins. The
// offset stored at 16 counts from that inner header, so 16 means 8 + 16 = 24 in the file, where
// the zero fill reads as no entries. fileSize must be at least 20 to hold that offset.
QByteArray phaseOneWithoutEntries(int fileSize)
{
    QByteArray bytes(fileSize, '\0');
    bytes.replace(0, 8, QByteArray("II*\0\x08\0\0\0", 8));
    bytes.replace(8, 8, QByteArray("IIII\0waR", 8));
    qToLittleEndian<quint32>(16, bytes.data() + 16); // the directory, at 24, holds 0 entries
    return bytes.left(fileSize);
}

// A TIFF of two entries whose second covers a run of packets. Each "PKTS" packet is 52 bytes (4 +
// 4 + 40 + 4) with a data length of zero, and a 64-byte "ENDS" packet closes the run: count 2
// gives 168 bytes, count 0 the end packet alone.
QByteArray leafPackets(int count)
{
    QByteArray packets;
    for (int i = 0; i < count; ++i)
        packets += QByteArray("PKTS") + QByteArray(4, '\0') + QByteArray("JPEG_preview_data").leftJustified(40, '\0')
                   + be32(0);
    packets += QByteArray("ENDS") + QByteArray(60, '\0');
    // A big-endian directory of the make and the metadata, both stored after it.
    const quint32 make = 8 + 2 + 2 * 12 + 4;
    // The make lies at 8 + 2 + 24 + 4 = 38. Its text takes 5 bytes with the terminator and is
    // padded to 6, so the packets begin at 44; a change to that padding must change make + 6 too.
    const QByteArray directory = be16(2) + be16(0x10F) + be16(2) + be32(5) + be32(make) + be16(34310) + be16(7)
                                 + be32(quint32(packets.size())) + be32(make + 6) + be32(0);
    return QByteArray("MM\0*", 4) + be32(8) + directory + QByteArray("Leaf\0\0", 6) + packets;
}

namespace {

// One field of a hand-made little-endian TIFF directory: its value bytes (held in
// the entry when four or fewer, else stored after the directories), or, with
// blob or directory at 0 or more, a long giving where that blob or directory lies.
struct Field
{
    quint16 tag = 0;
    quint16 type = 4;
    // Counts values, not bytes: three shorts have a count of 3 and 6 bytes.
    quint32 count = 1;
    QByteArray bytes;
    // Looked at before directory, which in turn comes before bytes.
    int blob = -1;
    int directory = -1;
};

template <typename T>
QByteArray littleEndian(T v)
{
    char w[sizeof(T)];
    qToLittleEndian<T>(v, w);
    return QByteArray(w, int(sizeof(T)));
}
// Cuts the value to its low 16 bits, so sizes passed through shorts must stay below 65536.
QByteArray le16(quint32 v) { return littleEndian<quint16>(quint16(v)); }
QByteArray le32(quint32 v) { return littleEndian<quint32>(v); }

// Up to two values fit in the entry itself; three, such as the preview's 8, 8, 8, are stored after
// the directories.
Field shorts(quint16 tag, const QList<quint32> &values)
{
    Field f{tag, 3, quint32(values.size()), {}};
    for (quint32 v : values)
        f.bytes += le16(v);
    return f;
}

Field longs(quint16 tag, const QList<quint32> &values)
{
    Field f{tag, 4, quint32(values.size()), {}};
    for (quint32 v : values)
        f.bytes += le32(v);
    return f;
}

Field bytesOf(quint16 tag, const QByteArray &values, quint16 type = 1)
{
    return Field{tag, type, quint32(values.size()), values};
}

// The count includes the terminating zero, as TIFF text requires: "Fixture" counts 8.
Field text(quint16 tag, const QByteArray &value)
{
    return Field{tag, 2, quint32(value.size() + 1), value + '\0'};
}

// Each number is stored over a denominator of 1. At eight bytes apiece they never fit in the
// entry. The type is 5 for unsigned and 10 for signed rationals; the bytes are the same for both.
Field rationals(quint16 tag, quint16 type, const QList<qint32> &numerators)
{
    Field f{tag, type, quint32(numerators.size()), {}};
    for (qint32 n : numerators)
        f.bytes += le32(quint32(n)) + le32(1);
    return f;
}

// Pass -1 as blob to point to a directory instead. The indices refer to the lists later given to
// tiffOf, so the two must be kept in step.
Field offsetOf(quint16 tag, int blob, int directory = -1)
{
    Field f{tag, 4, 1, {}};
    f.blob = blob;
    f.directory = directory;
    return f;
}

// A TIFF of the magic (42, or 0x55 for Panasonic raw) whose first directory is the
// first given, the others reached through fields; the directories and their data
// first, then the blobs in order. offsets receives where each blob begins.
QByteArray tiffOf(quint16 magic, const QList<QList<Field>> &directories, const QList<QByteArray> &blobs,
                  QList<int> *offsets)
{
    // Directories first, then out-of-line values, then the blobs.
    QList<int> directoryAt;
    // The first pass only measures: 8 bytes of header, then 2 + 12 for each entry + 4 for each
    // directory. One directory of one entry ends at 26, so an 8-byte text lies at 26 and the first
    // blob at 34.
    int at = 8;
    for (const auto &entries : directories) {
        directoryAt << at;
        at += 2 + 12 * entries.size() + 4;
    }
    QByteArray values;
    const int valuesAt = at;
    QList<QList<int>> valueAt;
    for (const auto &entries : directories) {
        QList<int> here;
        for (const Field &f : entries) {
            // The position is noted before the bytes are added. -1 marks a field without stored
            // values: its bytes fit in the entry, or it points to a blob or directory.
            here << (f.bytes.size() > 4 ? valuesAt + values.size() : -1);
            if (f.bytes.size() > 4) {
                values += f.bytes;
                // Keeps each value on an even offset, as TIFF asks; valuesAt is itself even. Blobs
                // get no such padding and follow each other directly.
                if (values.size() % 2)
                    values += '\0';
            }
        }
        valueAt << here;
    }
    QList<int> blobAt;
    int next = valuesAt + values.size();
    for (const QByteArray &blob : blobs) {
        blobAt << next;
        next += blob.size();
    }
    // From here on the bytes must come out in the order and sizes measured above, or the offsets
    // no longer hold.
    QByteArray tiff = QByteArray("II", 2) + le16(magic) + le32(quint32(directoryAt.value(0, 0)));
    for (int d = 0; d < directories.size(); ++d) {
        tiff += le16(quint32(directories.at(d).size()));
        for (int e = 0; e < directories.at(d).size(); ++e) {
            // Entries are written in the order given. TIFF wants them by ascending tag, which is
            // up to the caller.
            const Field &f = directories.at(d).at(e);
            tiff += le16(f.tag) + le16(f.type) + le32(f.count);
            if (f.blob >= 0)
                tiff += le32(quint32(blobAt.at(f.blob)));
            else if (f.directory >= 0)
                tiff += le32(quint32(directoryAt.at(f.directory)));
            else if (valueAt.at(d).at(e) >= 0)
                tiff += le32(quint32(valueAt.at(d).at(e)));
            else
                tiff += f.bytes.leftJustified(4, '\0');
        }
        // No next directory: the others are not chained, so a reader finds them only through a
        // field that points to them.
        tiff += le32(0);
    }
    tiff += values;
    for (const QByteArray &blob : blobs)
        tiff += blob;
    if (offsets)
        *offsets = blobAt;
    return tiff;
}

} // namespace

// A whole little-endian TIFF of one directory. Type 2 takes the entry's text and type 3 its value
// cut to 16 bits; any other type is written as a long. canonRawFile puts such TIFFs into its
// boxes.
QByteArray tiffDirectory(const QList<TiffEntry> &entries)
{
    QList<Field> fields;
    for (const TiffEntry &entry : entries) {
        if (entry.type == 2)
            fields << text(entry.tag, entry.text);
        else if (entry.type == 3)
            fields << shorts(entry.tag, {entry.value});
        else
            fields << longs(entry.tag, {entry.value});
    }
    return tiffOf(42, {fields}, {}, nullptr);
}

// Like writeDng without a mask or second preview, but laid out by hand so that the places of the
// preview and the raw samples can be returned.
LaidOutRaw laidOutDng(const QSize &size, const QByteArray &previewJpeg, const QSize &previewSize)
{
    const int w = size.width(), h = size.height();
    QByteArray samples;
    samples.reserve(w * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            samples += le16(x < w / 2 ? 60000 : 3000);
    // Belongs in the first directory, whichever that is, as setMainTags does for writeDng.
    const QList<Field> camera{text(0x10F, "Lumivandra"), text(0x110, "Fixture"), shorts(0x112, {1}),
                              bytesOf(0xC612, QByteArray("\x01\x04\0\0", 4)), text(0xC614, "Lumivandra Fixture"),
                              rationals(0xC621, 10, {1, 0, 0, 0, 1, 0, 0, 0, 1}), rationals(0xC628, 5, {1, 1, 1}),
                              shorts(0xC65A, {21})};
    // The raw directory is the same in both layouts except for this index: the preview, when there
    // is one, is blob 0 and moves the samples to 1.
    const int rawBlob = previewJpeg.isEmpty() ? 0 : 1;
    // Listed by ascending tag, since it is used unsorted when it is a sub-directory.
    QList<Field> raw{longs(0xFE, {0}),          longs(0x100, {quint32(w)}), longs(0x101, {quint32(h)}),
                     shorts(0x102, {16}),       shorts(0x103, {1}),         shorts(0x106, {32803}),
                     offsetOf(0x111, rawBlob),  shorts(0x115, {1}),         longs(0x116, {quint32(h)}),
                     longs(0x117, {quint32(samples.size())}), shorts(0x11C, {1}),
                     shorts(0x828D, {2, 2}),    bytesOf(0x828E, QByteArray("\0\x01\x01\x02", 4)),
                     longs(0xC61D, {65535})};
    LaidOutRaw out;
    QList<int> offsets;
    if (previewJpeg.isEmpty()) {
        QList<Field> first = raw;
        first += camera;
        // The camera's tags fall between the raw ones (0x110 before 0x111, 0x112 after it), so
        // appending them is not enough. No tag occurs twice, so the unstable sort leaves no doubt
        // about the order.
        std::sort(first.begin(), first.end(), [](const Field &a, const Field &b) { return a.tag < b.tag; });
        out.bytes = tiffOf(42, {first}, {samples}, &offsets);
        out.rawOffset = offsets.at(0);
        return out;
    }
    // The last field points to directory 1, the raw one in the call below; nothing else leads
    // there.
    QList<Field> first{longs(0xFE, {1}),
                       longs(0x100, {quint32(previewSize.width())}),
                       longs(0x101, {quint32(previewSize.height())}),
                       shorts(0x102, {8, 8, 8}),
                       shorts(0x103, {7}),
                       shorts(0x106, {6}),
                       offsetOf(0x111, 0),
                       shorts(0x115, {3}),
                       longs(0x116, {quint32(previewSize.height())}),
                       longs(0x117, {quint32(previewJpeg.size())}),
                       offsetOf(0x14A, -1, 1)};
    first += camera;
    std::sort(first.begin(), first.end(), [](const Field &a, const Field &b) { return a.tag < b.tag; });
    out.bytes = tiffOf(42, {first, raw}, {previewJpeg, samples}, &offsets);
    out.previewOffset = offsets.at(0);
    out.rawOffset = offsets.at(1);
    return out;
}

// The width should be a multiple of 14, as only whole groups are stored: 28 x 2 makes two groups a
// row, four in all, 64 bytes. A remainder would get no data.
LaidOutRaw panasonicRaw(const QSize &size)
{
    const int w = size.width(), h = size.height();
    // Groups of 14 samples in 16 bytes; any bytes decode, these to a mid grey.
    QByteArray group(16, '\0');
    for (int i = 0; i < 16; ++i)
        group[i] = char(0x40 + 3 * i);
    QByteArray data;
    data.reserve(w / 14 * 16 * h);
    for (int i = 0; i < w / 14 * h; ++i)
        data += group;
    // Must stay in ascending order of tags, for nothing sorts it here.
    const QList<Field> fields{bytesOf(0x01, "0310", 7), shorts(0x02, {quint32(w)}),  shorts(0x03, {quint32(h)}),
                              shorts(0x04, {0}),         shorts(0x05, {0}),            shorts(0x06, {quint32(h)}),
                              shorts(0x07, {quint32(w)}), shorts(0x09, {1}),          shorts(0x0A, {12}),
                              shorts(0x0B, {34316}),     shorts(0x17, {100}),          shorts(0x24, {512}),
                              shorts(0x25, {256}),       shorts(0x26, {512}),          shorts(0x2D, {4}),
                              text(0x10F, "Panasonic"),   text(0x110, "DMC-FIXTURE"), offsetOf(0x118, 0)};
    LaidOutRaw out;
    QList<int> offsets;
    out.bytes = tiffOf(0x55, {fields}, {data}, &offsets);
    out.rawOffset = offsets.at(0);
    return out;
}

// One box: size, four-character type, payload. The size counts the header, so 4 bytes of payload
// give 12, or 20 in the large form. A declared size other than 0 replaces the true one in the
// header while the payload is still written whole, which makes boxes that are too long or too
// short for their content.
QByteArray isoBox(const char *type, const QByteArray &payload, bool large, quint64 declared)
{
    QByteArray box;
    char word[8];
    if (large) {
        // A 32-bit size of 1 tells readers that the real size follows the type in 64 bits.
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

// large and declared shape the inner "uuid" box alone; the "moov" around it states its true size,
// so a false size shows up only one level down. extra follows "moov" at the top level.
QByteArray canonRaw(const QByteArray &makerChildren, bool large, quint64 declared, const QByteArray &extra)
{
    const QByteArray ftyp = isoBox("ftyp", QByteArray("crx ") + be32(1) + QByteArray("crx isom"));
    const QByteArray version = isoBox("CNCV", QByteArray("CanonCR3_001/00.09.00/00.00.00"));
    const QByteArray maker = isoBox("uuid", kCanonUuid + version + makerChildren, large, declared);
    return ftyp + isoBox("moov", maker) + extra;
}

// The sizes are true at both levels. The JPEG begins 56 bytes into the result: 32 for the outer
// header, identifier and two words, then 24 for the "PRVW" header and fields.
QByteArray canonPreviewBox(const QByteArray &jpeg, const QSize &size)
{
    const QByteArray prvw = isoBox("PRVW", be32(0) + be16(1) + be16(size.width()) + be16(size.height()) + be16(1)
                                               + be32(quint32(jpeg.size())) + jpeg);
    return isoBox("uuid", kPreviewUuid + be32(0) + be32(quint32(prvw.size())) + prvw);
}

// The fields differ in order from those of the preview box, but also take 16 bytes, so the JPEG
// begins 24 bytes into the box.
QByteArray canonThumbnailBox(const QByteArray &jpeg, const QSize &size)
{
    return isoBox("THMB", be32(0) + be16(size.width()) + be16(size.height()) + be32(quint32(jpeg.size())) + be32(0)
                              + jpeg);
}

// A fuller Canon raw than canonRaw makes, with a track that leads to the media data. Empty options
// leave out their entry or box, so tests can take away one part at a time; the orientation is
// always written.
QByteArray canonRawFile(const CanonRawOptions &options)
{
    const QByteArray ftyp = isoBox("ftyp", QByteArray("crx ") + be32(1) + QByteArray("crx isom"));
    // Appended by ascending tag, because tiffDirectory keeps the order it is given.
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
    // Writes the same size twice, at 8 and at 16, so a single tile covers the whole picture.
    for (int i = 0; i < 2; ++i) {
        qToBigEndian<quint32>(quint32(options.size.width()), header.data() + 8 + 8 * i);
        qToBigEndian<quint32>(quint32(options.size.height()), header.data() + 12 + 8 * i);
    }
    header[24] = 14;
    header[25] = 0x40;
    qToBigEndian<quint32>(32, header.data() + 28);
    // A size above 0 switches to the large header and is declared as it stands, whatever the box
    // really holds; 0 gives an ordinary box with its true size.
    const QByteArray description = isoBox("CRAW", QByteArray(82, '\0') + isoBox("CMP1", header),
                                          options.rawDescriptionSize > 0, options.rawDescriptionSize);
    const QByteArray stsd = isoBox("stsd", be32(0) + be32(1) + description);
    const QByteArray hdlr = isoBox("hdlr", be32(0) + be32(0) + QByteArray("vide") + QByteArray(12, '\0'));

    QByteArray preview;
    if (!options.preview.isEmpty()) {
        preview = canonPreviewBox(options.preview, options.previewSize);
        // Cuts the box and makes its outer size agree, while the "PRVW" inside still states its
        // full one. A JPEG of 1000 bytes makes a box of 1056; cut to 40, the outer header says 40
        // and the inner one 1024.
        if (options.previewBoxSize > 0) {
            preview = preview.left(options.previewBoxSize);
            qToBigEndian<quint32>(quint32(preview.size()), preview.data());
        }
    }
    const QByteArray media = options.media.isEmpty() ? QByteArray(4096, '\0') : options.media;
    // The chunk offset of the raw data depends on the boxes before it, whose sizes
    // do not.
    auto build = [&](quint64 mediaOffset) {
        char offset[8];
        qToBigEndian<quint64>(mediaOffset, offset);
        // Describes one chunk of one sample as long as the media. The offset takes eight bytes
        // whatever its value, which keeps the length of the head the same in both builds.
        const QByteArray stbl = isoBox("stbl", stsd + isoBox("stsc", be32(0) + be32(1) + be32(1) + be32(1) + be32(1))
                                                   + isoBox("stsz", be32(0) + be32(quint32(media.size())) + be32(1))
                                                   + isoBox("co64", be32(0) + be32(1) + QByteArray(offset, 8)));
        const QByteArray trak = isoBox("trak", isoBox("tkhd", QByteArray(84, '\0'))
                                                   + isoBox("mdia", isoBox("mdhd", QByteArray(24, '\0')) + hdlr
                                                                        + isoBox("minf", stbl)));
        return ftyp + isoBox("moov", isoBox("uuid", maker) + trak) + preview;
    };
    // Built once with a dummy offset for its length alone, then again with the real one. The 8 is
    // the header of "mdat": a head of 700 bytes puts the media at 708.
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

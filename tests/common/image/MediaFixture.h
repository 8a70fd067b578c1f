// Fixtures for the system reader, camera raw and video tests, made at test time:
// a tiny DNG written with libtiff, Exif fields set with Exiv2, clips made with the
// ffmpeg tool.
#pragma once

#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>

namespace MediaFixture {

// Left half red, right half blue: a quarter turn moves the red to the top or bottom.
QImage halves(int w, int h);

struct DngOptions
{
    QSize size{64, 48};
    int orientation = 1;
    QString dateTime; // "yyyy:MM:dd HH:mm:ss", written as the TIFF date-time
    // A JPEG stored as the preview in the first directory (the raw data then goes
    // into a sub-directory), of previewSize.
    QByteArray previewJpeg;
    QSize previewSize;
    // With previewJpeg, a second JPEG preview in a sub-directory after the raw data.
    QByteArray secondPreviewJpeg;
    QSize secondPreviewSize;
    // Without a preview, a one-channel reduced image (as a transparency mask is
    // stored) in the first directory and the raw data in a sub-directory.
    bool mask = false;
};

// A Bayer-pattern DNG with 16-bit samples; the left half is bright, the right half
// dark. False when it cannot be written.
bool writeDng(const QString &path, const DngOptions &options = DngOptions());

// Sets Exif fields (Exiv2 keys to values in Exiv2's text form) in an existing file.
bool setExif(const QString &path, const QMap<QString, QString> &fields);
// The Exiv2 text of one Exif field of a file; empty when absent.
QString exifValue(const QString &path, const QString &key);

// Camera raw containers made byte by byte, for the shapes that damaged files take.
// A Phase One file of fileSize bytes (little-endian) whose directory, at offset 16,
// holds one entry: the sensor calibration block of length bytes at offset, the
// block's first bytes being calibrationHead (when it lies inside the file).
QByteArray phaseOne(int fileSize, quint32 offset, quint32 length, const QByteArray &calibrationHead = QByteArray());
// A Phase One file of fileSize bytes whose header stands after a TIFF header, at
// offset 8, and whose directory holds no entry.
QByteArray phaseOneWithoutEntries(int fileSize);
// A big-endian TIFF of a Leaf camera whose metadata (tag 34310) holds count nested
// packets that each declare no length.
QByteArray leafPackets(int count);

// One entry of a TIFF directory: a short (type 3) or a long (type 4) held in the
// entry, or an ASCII text (type 2) stored after the directory.
struct TiffEntry
{
    quint16 tag = 0;
    quint16 type = 4;
    quint32 value = 0;
    QByteArray text;
};
// A little-endian TIFF holding one directory of the entries.
QByteArray tiffDirectory(const QList<TiffEntry> &entries);
// An ISO media box; large writes the 64-bit size form, declaring declared bytes
// (0: the true size).
QByteArray isoBox(const char *type, const QByteArray &payload, bool large = false, quint64 declared = 0);
// A Canon CR3: the file-type box, then a movie box holding the maker's box with
// makerChildren (large: in the 64-bit form, declaring declared bytes), then extra.
QByteArray canonRaw(const QByteArray &makerChildren, bool large = false, quint64 declared = 0,
                    const QByteArray &extra = QByteArray());
// The box of a CR3's large preview (PRVW inside the preview box) around a JPEG.
QByteArray canonPreviewBox(const QByteArray &jpeg, const QSize &size);
// The THMB box of the maker's box around a JPEG.
QByteArray canonThumbnailBox(const QByteArray &jpeg, const QSize &size);

// A Canon CR3 as a camera writes its boxes: the file-type box; the movie box holding
// the maker's box (its version; the CMT1 directory of make, model, size and
// orientation; the CMT2 directory of the capture time, where one is given; the THMB
// box of thumbnail, where one is given) and a raw track whose sample description
// (CRAW) holds the header (CMP1) of raw data of the size in the coding of
// rawVersion; the preview box around preview, where one is given; the media data.
struct CanonRawOptions
{
    QByteArray make = "Canon";
    QByteArray model;
    QByteArray dateTime; // "yyyy:MM:dd HH:mm:ss"
    QSize size{6000, 4000}; // empty: CMT1 holds no size
    int orientation = 1;
    QByteArray thumbnail;
    QSize thumbnailSize{160, 120};
    QByteArray preview;
    QSize previewSize{1620, 1080};
    // Above 0: the preview box is cut to this many bytes, as its size then says,
    // while the PRVW box in it keeps the size of the whole preview.
    int previewBoxSize = 0;
    // 0x100 is the coding the raw developer reads; others it does not know.
    int rawVersion = 0x100;
    // Above 0: the size the raw sample description declares, in the 64-bit form.
    quint64 rawDescriptionSize = 0;
    // The bytes of the media data (the raw data): zeros unless given.
    QByteArray media;
};
QByteArray canonRawFile(const CanonRawOptions &options);

// Camera raw files laid out as cameras write them, their directories before the
// data, so that a file cut short still opens and loses only data: a DNG of 16-bit
// samples (the left half bright) with an optional stored JPEG preview before the
// raw data, and a Panasonic raw file of 12-bit samples. Both keep the raw data last.
struct LaidOutRaw
{
    QByteArray bytes;
    // Where the stored preview and the raw data begin in bytes (-1 without a preview).
    int previewOffset = -1;
    int rawOffset = 0;
};
LaidOutRaw laidOutDng(const QSize &size, const QByteArray &previewJpeg = QByteArray(),
                      const QSize &previewSize = QSize());
// width a multiple of 14; rows of the same 16-byte groups, width / 14 to a row.
LaidOutRaw panasonicRaw(const QSize &size);

// Runs the ffmpeg tool with the arguments; false when it is missing or fails.
bool ffmpeg(const QStringList &arguments);
bool hasFfmpeg();

} // namespace MediaFixture

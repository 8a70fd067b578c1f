#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

class QDebug;

namespace FS {
class StagedReplace;
}

namespace IMG {

// A GPS position: decimal degrees, north and east positive.
class ExifGpsTag
{
public:
    QString toString() const;

    bool valid = false;
    float latitude = 0.0f;
    float longitude = 0.0f;
};

QDebug operator<<(QDebug debug, const ExifGpsTag &gps);

// One derived metadata tag.
class ExifTag
{
public:
    bool present = false;
    int key = -1;
    QString name;
    QVariant value;
    QString displayValue;
    int row = -1;
};

class ExifPrivate;

// The metadata of one image: the Exif, IPTC and XMP blocks, the comment, the ICC
// profile and 49 derived tags addressed by key. Copies are deep, so a copy may be
// handed to another thread.
class Exif
{
public:
    // Tag keys (0 to 48).
    enum Tag {
        TagMake = 0,
        TagModel = 1,
        TagSoftware = 2,
        TagArtist = 3,
        TagImageDescription = 4,
        TagDateTimeOriginal = 5,
        TagDateTimeDigitized = 6,
        TagDateTimeModified = 7,
        TagUserComment = 8,
        TagComment = 9,
        TagRating = 10,
        TagKeywords = 11,
        TagFStop = 12,
        TagAperture = 13,
        TagMaxAperture = 14,
        TagFocalLength = 15,
        TagFocalLengthRaw = 16,
        TagSubjectDistance = 17,
        TagSubjectDistanceRaw = 18,
        TagExposureTime = 19,
        TagShutterSpeed = 20,
        TagFlash = 21,
        TagOrientation = 22,
        TagPixelXDimension = 23,
        TagPixelYDimension = 24,
        TagExposureBias = 25,
        TagWhiteBalance = 26,
        TagLightSource = 27,
        TagMeteringMode = 28,
        TagExposureProgram = 29,
        TagExposureIndex = 30,
        TagExposureMode = 31,
        TagIso = 32,
        TagDigitalZoom = 33,
        TagFocalLength35mm = 34,
        TagColorSpace = 35,
        TagLensMake = 36,
        TagLensModel = 37,
        TagLensModelRaw = 38,
        TagLensSpecification = 39,
        TagCopyright = 40,
        TagResolutionUnit = 41,
        TagXResolution = 42,
        TagYResolution = 43,
        TagGpsLatitudeRef = 44,
        TagGpsLatitude = 45,
        TagGpsLongitudeRef = 46,
        TagGpsLongitude = 47,
        TagGps = 48,
        TagCount = 49
    };

    Exif();
    explicit Exif(const QString &path);
    Exif(const Exif &other);
    Exif &operator=(const Exif &other);
    virtual ~Exif();

    void clear();
    bool empty() const;

    // Replace the whole content by what is read; a failed read leaves absent tags.
    void readFile(const QString &path);
    void readMem(const QByteArray &bytes);

    // Write the metadata back (reconciled first) into a file, replaced in one step,
    // or into an encoded image in memory. The forms with a size first clean the
    // value up for a newly saved image (see prepareWrite). False on any failure;
    // the file or the bytes are then left as they were.
    bool writeFile(const QString &path);
    bool writeMem(QByteArray &bytes);
    bool writeFile(const QString &path, int width, int height, bool eraseWhitePoint);
    bool writeMem(QByteArray &bytes, int width, int height, bool eraseWhitePoint);
    // writeFile in steps, for a caller that makes the next file's new content while
    // one goes to the disk: the new content is staged in replacement (see
    // FS::StagedReplace) and the file is left as it is. False on failure, and for a
    // project file, which is written in place of its own.
    bool stageFile(const QString &path, FS::StagedReplace &replacement);
    // The tags given a new text since the value was read that the last write could
    // not store (the image's Exif block cannot hold them all, as a JPEG's cannot
    // past 64 KB); that write then failed and left the file or bytes as they were.
    QList<int> unwrittenTags() const;

    ExifTag tag(int key) const;
    QList<ExifTag> tagList() const;
    bool hasTag(int key) const;
    QVariant value(int key) const;
    QString displayValue(int key) const;
    ExifGpsTag gpsTag() const;

    // Change one tag; false when the value was never read, the key is one of the
    // four GPS parts (use TagGps), the text holds a replacement character or a lone
    // surrogate (what is left of bytes that were no text) or the library refuses it.
    // The tag then keeps what it holds.
    bool setValue(int key, const QVariant &value);
    bool eraseValue(int key);
    // Drops the second and third image directories (TIFF output).
    bool eraseIfd23();

    QByteArray iccProfile() const;
    void setIccProfile(const QByteArray &profile);

    // The embedded Exif thumbnail fitted into maxSize (whole when maxSize is not
    // positive); fullSize receives its size before scaling, (0, 0) when unknown.
    QImage thumbnail(const QSize &maxSize, QSize *fullSize = nullptr) const;

    QString model() const;
    QDateTime dateTime(int key) const;
    QDateTime dateTime() const;
    QPoint dpi() const;
    // Stores the resolution in inches; false when the metadata cannot take it.
    bool setDpi(int x, int y);

    // Clean-up before the metadata goes into a newly saved image: no orientation,
    // the new pixel size, the colour space of the ICC profile, this program as
    // the software, no thumbnail and, when asked, no white point. Always true.
    bool prepareWrite(int width, int height, bool eraseWhitePoint);
    // The clean-up of prepareWrite (the white point kept) made in the bytes of the
    // encoded JPEG that this value was read from, as turned or saved anew: every
    // other byte of its Exif block stays where it stood, so that every offset in
    // it (a maker note's own among them) stays true, and what does not fit where it
    // stands (a tag the block lacks, a longer value) goes after the block's last
    // byte; an XMP orientation reads 1. The value itself is left as it is. False,
    // the bytes untouched, where the file has no Exif block or it cannot be changed
    // so (see setJpegOrientation), which leaves it to the metadata writer.
    bool prepareJpeg(QByteArray &jpeg, int width, int height) const;
    // A 1x1 JPEG that carries only this metadata.
    QByteArray dataImage() const;

    // Strip all metadata (the ICC profile stays) or only the GPS position from a
    // file; GIF and BMP files are left alone and count as done. keepFileTime puts
    // the modification time back afterwards.
    static bool eraseAll(const QString &path, bool keepFileTime);
    static bool eraseGps(const QString &path, bool keepFileTime);
    // eraseGps in steps as stageFile; untouched tells that the file has nothing to
    // strip (a GIF or BMP), so that nothing was staged.
    static bool stageEraseGps(const QString &path, FS::StagedReplace &replacement, bool *untouched);

    // Sets the orientation (1 to 8) of an encoded JPEG in its own bytes and changes
    // nothing else. Where the first Exif block holds the tag, its value is written
    // where it stands; a block without it takes a copy of its first directory with
    // the tag, put after the block's last byte, so that no byte of the block moves
    // and every offset in it (a maker note's own among them) stays true; a file
    // without an Exif block gets one that holds the tag alone. An XMP orientation
    // follows. False, the bytes untouched, where the segments before the picture
    // cannot be walked, the Exif block's first directory does not lie inside it, its
    // segment would grow past 64 KB, or an XMP packet names an orientation in any
    // other form than one digit.
    static bool setJpegOrientation(QByteArray &jpeg, int orientation);

    // Turns pixels upright by the Exif orientation code; true when width and
    // height were exchanged.
    static bool fixOrientation(QImage &image, int orientation);

    // An exposure time of numerator / denominator seconds as cameras state it: below
    // a second "1/x s", x whole from 100 on and with one decimal below it ("1/148 s",
    // "1/64.8 s"); from a second on "x s" with one decimal at most ("1.3 s",
    // "30 s"). Empty for a zero or negative time, which has no such form.
    static QString exposureTimeText(qint64 numerator, qint64 denominator);

    static QString idOfKey(int key);
    static int keyOfId(const QString &id);
    static QString nameOfId(const QString &id);
    static QString nameOfKey(int key);

private:
    friend class ExifPrivate;
    ExifPrivate *d;
};

} // namespace IMG

Q_DECLARE_METATYPE(IMG::ExifGpsTag)

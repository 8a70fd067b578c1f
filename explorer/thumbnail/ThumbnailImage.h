#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QSize>
#include <QString>
#include <QStringList>

class QFile;
class QIODevice;

namespace IMG {
class DecodeBudget;
}

// The fast reader behind every folder scan: from one file it takes, in one pass, a
// thumbnail of at most maxPixels() pixels turned upright and the facts that the
// browser shows, sorts and filters by. It walks the JPEG markers, PNG chunks or
// TIFF directories itself and reads Exif, IPTC, Photoshop and XMP fields with its
// own small parsers; video, audio, camera raw and project files go to the image
// layer's readers. It never fails: what cannot be read keeps its start value.
// Built on the stack of one scan worker and discarded after use. Pictures are
// decoded reduced (IMG::Image::_readImage) within one memory budget that every
// reader shares (decodeBudget()), so that many readers at once decode large
// pictures one at a time; nothing else is shared.
class ThumbnailImage
{
public:
    // Thumbnail states (imageState()).
    enum State {
        StateReady = 0,       // image is the thumbnail
        StateLargePsd = 1,    // 1x1 placeholder: a PSD or PSB too large to decode
        StateBroken = 2,      // no image
        StateMediaLater = 3,  // 1x1 placeholder: the picture of a video or audio file comes later
        StateMediaNone = 4,   // 1x1 placeholder: a video or audio file without a picture, of known duration
        StateTooLarge = 5,    // 1x1 placeholder: no reduced read of the picture fits the budget of previews
    };
    // File kinds (fileType()).
    enum FileType { FileStill = 0, FileRaw = 1, FileVideo = 2, FileAudio = 3 };

    // Start values only; nothing is read.
    ThumbnailImage();
    // Reads the file with the standard pixel budget.
    explicit ThumbnailImage(const QString &path);

    // Reads the file into the fields; maxPixels 0 means no size limit. Meant for a
    // fresh object.
    void load(const QString &path, unsigned int maxPixels);
    // Reads the metadata facts alone, without a picture, from a file whose container
    // it walks itself (JPEG, PNG, TIFF, told by the first bytes); false, with nothing
    // read, for any other file. Meant for a fresh object.
    bool loadFacts(const QString &path);

    // 262,144 pixels (512 x 512): the budget of every stored thumbnail.
    static unsigned int maxPixels();
    // The bytes the readers decode within at a time, all of them together: the
    // budget of every reduced read of the program (IMG::DecodeBudget::previews()).
    static IMG::DecodeBudget &decodeBudget();

    int fileType() const { return mFileType; }
    QImage image() const { return mImage; }
    // StateBroken whenever there is no image.
    int imageState() const;
    QSize originalSize() const { return mOriginalSize; }
    // The pictures the file holds: 0 for a file of no image format.
    int imageCount() const { return mImageCount; }
    qint64 duration() const { return mDuration; }
    bool hasExif() const { return mHasExif; }
    // The Exif orientation read (1 to 8), 0 when none; the image is already upright.
    int orientation() const { return mOrientation; }
    qint64 takenTime() const { return mTakenTime; }
    QString make() const { return mMake; }
    QString model() const { return mModel; }
    // The XMP rating when it lies in -1 to 5, else the Exif one when it does, else 0.
    int rating() const;
    // The IPTC keywords when there are any, else the XMP ones.
    QStringList keywords() const;
    bool hasGps() const { return mHasGps; }
    float latitude() const { return mLatitude; }
    float longitude() const { return mLongitude; }

    // ---- Container walkers: each stops at the first bad length, short read or
    // failed seek and keeps what it found before.
    void parseJpegExif(QIODevice &device);
    void parsePngExif(QFile &file);
    // One tEXt (kind 1), zTXt (0) or iTXt (2) chunk of length bytes at the device's
    // position; false ends the chunk walk.
    bool decodePngTXTChunk(QIODevice *device, int length, int kind);
    void parseTiffExif(QFile &file);

    // ---- Field parsers
    // A TIFF header at the device's position with its first directory, the Exif
    // and GPS directories and, with readEmbeddedBlocks, the IPTC and XMP blocks
    // that the first directory names.
    void parseExif(QIODevice *device, bool readEmbeddedBlocks);
    void parseExifIfd(QIODevice *device, bool littleEndian, qint64 base, qint64 offset, QDateTime &original,
                      QDateTime &digitized, QDateTime &modified);
    void parseGpsIfd(QIODevice *device, bool littleEndian, qint64 base, qint64 offset);
    // IPTC-IIM datasets: keywords (2:25) in the coded character set (1:90).
    void parseIptcData(const QByteArray &block);
    // Photoshop image resources: the IPTC-NAA resources (0x0404), joined.
    void parsePhotoshopData(const QByteArray &block);
    // An XMP packet: the rating and the Dublin Core subject bag.
    void parseXmp(const QByteArray &packet);

    // Inflates a zlib stream into at most 131,072 bytes (or twice the source when
    // that is more); false when it does not fit or is damaged.
    static bool uncompressText(const char *source, int n, QByteArray *out);
    // The bytes of a raw text profile ("\n" type "\n" count "\n" hex lines); empty
    // when the text is malformed.
    static QByteArray decodeRawProfile(const QByteArray &text);

private:
    void _loadRaw(const QString &path, unsigned int maxPixels);
    // The camera's make and model from the developer's fields (Exif keys to values).
    void _takeRawFields(const QList<QPair<QString, QVariant>> &fields);
    void _loadProject(const QString &path, unsigned int maxPixels);
    void _loadByContent(const QString &path, unsigned int maxPixels);
    void _decode(QFile &file, unsigned int maxPixels, bool *damaged, bool *tooLarge);
    void _measureLargePsd(QFile &file);

    int mFileType = FileStill;
    QImage mImage;
    int mImageState = StateReady;
    QSize mOriginalSize{0, 0};
    int mImageCount = 1;
    qint64 mDuration = 0;
    bool mHasExif = false;
    int mOrientation = 0;
    qint64 mTakenTime = 0;
    QString mMake;
    QString mModel;
    int mExifRating = -2;
    int mXmpRating = -2;
    QStringList mIptcKeywords;
    QStringList mXmpKeywords;
    bool mHasGps = false;
    float mLatitude = 0.0f;
    float mLongitude = 0.0f;
};

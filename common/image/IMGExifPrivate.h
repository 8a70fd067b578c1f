#pragma once

// Private part of IMG::Exif. Only the metadata layer includes this header: it
// pulls in the Exiv2 headers.

#include "IMGExif.h"
#include "IMGJpeg.h"
#include "IMGRaw.h"
#include "IMGSysPrivate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QMutex>
#include <QStringList>
#include <QVector>

#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Exiv2 {
class Image;
}

class QIODevice;

namespace IMG {

class ExifPrivate
{
public:
    // How a tag's Exif datum is converted.
    enum Kind { KindText = 0, KindInteger = 1, KindDecimal = 2, KindCoordinate = 3 };

    struct TagRow
    {
        int key;
        Kind kind;
        QString id;
        QByteArray exivKey; // empty for tags without an Exif datum
        bool sync;          // reconciled with its IPTC and XMP counterparts on write
        QByteArray sample;  // a value in Exiv2's text form, to learn those counterparts
    };

    // The 49 rows in tag-list order; built once, read-only afterwards.
    static const QVector<TagRow> &tagTable();
    static const QHash<int, QString> &keyToId();
    static const QHash<QString, int> &idToKey();
    // The table row of a key, or -1.
    static int rowOfKey(int key);

    // Serialises every use of Exiv2 on a file or memory buffer.
    static QMutex &metadataMutex();

    // A present tag record with its name and row filled in.
    static ExifTag makeTag(int key, const QVariant &value, const QString &displayValue);

    // A date-time text as metadata writers store it: the Exif form
    // ("2024:05:01 10:00:00"), ISO 8601 as XMP and IPTC hold it (with or without
    // seconds, fraction and zone), or a date alone. clock receives the clock reading
    // as written, any zone dropped; hasTime is false for a date alone. False when
    // the text is no date.
    static bool parseDateTime(const QString &text, QDateTime *clock, bool *hasTime);
    // The capture (Exif::TagDateTimeOriginal), digitised or modified time in the
    // Exif text form, from the first source that has it: the Exif block (its
    // DateTimeOriginal also where a writer put it in the first directory), then
    // IPTC, then XMP. A date alone counts only when no source holds a full time.
    // Empty when none has it. Library errors pass.
    static QString dateTimeText(int key, const Exiv2::ExifData &exif, const Exiv2::IptcData &iptc,
                                const Exiv2::XmpData &xmp);

    // Whole degrees, whole minutes and seconds of a coordinate (no sign handling).
    static void toDMS(float v, int *deg, int *min, float *sec);

    // ---- Reading

    // Sets the library up once (XMP toolkit, quiet log). Called with metadataMutex
    // held.
    static void initLibrary();

    // Empties every field, the tag hash and what waits to be derived included.
    void reset();
    void readFile(const QString &path);
    void readMem(const QByteArray &bytes);
    // ISO media files and such files in memory: true when the content is one (its
    // metadata, if any could be read, is now in the value); false when the general
    // reader is to take it. The metadata library never opens these containers.
    bool readFileSys(const QString &path);
    bool readMemSys(const QByteArray &bytes);
    bool readIsoMedia(SysPrivate::IsoMedia kind, const QString &path, const QByteArray *bytes);
    // Decodes an Exif block (TIFF structure) and an XMP packet into the raw fields;
    // either may be empty. Takes metadataMutex.
    void decodeBlocks(const QByteArray &tiff, const QByteArray &xmp);
    // Stores fields read by another reader in the Exif data. Takes metadataMutex.
    void setFields(const Raw::ExifFields &fields);
    // Reads a JPEG (a file or bytes in memory): its segments before the scan are
    // read once, the library is given them with the XMP packets held back, and the
    // packet it would have taken (or the last of several) waits in xmpHeld to be
    // decoded when first needed. Streams that are no plain run of segments and other
    // formats go to the library whole. The caller holds metadataMutex.
    void loadJpegOrWhole(QIODevice &device, const std::function<std::unique_ptr<Exiv2::Image>()> &whole);
    // Opens an image with the library, reads its metadata and moves it into the
    // raw fields; with held, the XMP packets were taken out of what the library
    // reads and the one it took is noted. The caller holds metadataMutex; nothing
    // is thrown.
    void load(const std::function<std::unique_ptr<Exiv2::Image>()> &open, const Jpeg::XmpSegments *held = nullptr);
    // A JPEG with more than one standard XMP packet: the last replaces what the
    // library took (its first). The caller holds metadataMutex; nothing is thrown.
    void takeLastXmpPacket(const QByteArray &packet);

    // Derives all 49 tags from the raw data at once (the XMP decoded first), as a
    // read's tags are when each is asked for. Narrowed: the XMP packets (the file's
    // and the IPTC block's counterparts) converted only in the properties that can
    // fill a tag the Exif data lacks. Not narrowed: whole packets converted; the
    // same tags, slower.
    void deriveTags(bool narrowed = true);
    // The fills of the Exif data from IPTC and XMP that have not run yet, all at once.
    void loadExifFromIptcXmp(bool narrowed);
    // The first Exif datum of a key ("Exif.Image.Artist"), or null; a name the
    // library does not know throws, as its key does.
    const Exiv2::Exifdatum *exifDatum(const std::string &key) const;
    void updateTag(int row);
    // The three tags of the makers' private data (raw focal length and subject
    // distance, the lens items), over what updateTag gave them.
    void loadExifFromMakerNotes();
    void loadMakerTag(int key);
    void updateTagByKey(int key);
    QString valueOfKey(const QString &key);
    QString commentText() const;
    int rating();
    QStringList keywords();
    ExifGpsTag parseGps() const;
    QImage thumbnail(const QSize &maxSize, QSize *fullSize) const;

    // ---- Derivation on demand
    //
    // A read leaves the raw data as the library gave it: the XMP packet waits
    // undecoded, the Exif data is filled from IPTC and XMP (a time per date tag, the
    // other tags the Exif block lacks together) and each tag is derived the first
    // time it is asked for. What is derived is what an eager derivation right after
    // the read gives; before the raw data changes, settle() does whatever is left,
    // so that edits and writes see the data and tags as read.

    // The tag of a key, derived now if it was not; the caller holds guard.
    ExifTag derivedTag(int key);
    // Decodes the held XMP packet, if one waits. Takes metadataMutex.
    void decodeHeldXmp();
    // Fills the Exif data's date tags from IPTC and XMP up to the one of key (in
    // the order original, digitised, modified), where not done yet.
    void fillDatesUpTo(int key);
    // Fills the other tags the Exif data lacks from IPTC and XMP, once (see
    // deriveTags for narrowed).
    void fillFromIptcXmp(bool narrowed = true);
    // Everything that waits: the XMP decode, the fills and all 49 tags. Takes
    // guard, then metadataMutex where the XMP decode needs it.
    void settle();
    // The private part of a value with nothing left to derive, for code that works
    // on the raw data itself.
    static ExifPrivate *settled(const Exif &exif);

    // Guards tags and the raw data while a const accessor derives; a copy of the
    // value gets a guard of its own.
    struct Guard
    {
        Guard() = default;
        Guard(const Guard &) {}
        Guard &operator=(const Guard &) { return *this; }
        QMutex mutex;
    };
    Guard guard;

    // ---- Editing and writing

    bool setValue(int key, const QVariant &v);
    void setRating(int rating);
    void setKeywords(const QStringList &list);
    void setGps(float latitude, float longitude);
    void eraseGps();
    bool eraseValue(int key);
    // Re-derives the four GPS parts and the position after a change.
    void refreshGpsTags();
    bool eraseThumbnail();
    bool eraseIfd23();
    bool eraseWhitePoint();
    void syncMetadata();
    static QString toGpsRationalString(float v);

    // Hands the metadata to an opened image and writes it. The caller holds
    // metadataMutex; library errors pass to the caller.
    bool writeMetadata(Exiv2::Image &image) const;
    bool writeFile(const QString &path) const;
    bool stageFile(const QString &path, FS::StagedReplace &replacement) const;
    bool writeMem(QByteArray &bytes) const;
    // The tags of setTags that the encoded image holds not at all or with another
    // value than this one (all of them when it cannot be read). Takes metadataMutex.
    QList<int> tagsNotIn(const QByteArray &bytes) const;
    static bool eraseAll(const QString &path);
    static bool eraseAllMem(QByteArray &bytes);
    static bool eraseGps(const QString &path);
    static bool eraseGpsMem(QByteArray &bytes);
    static bool stageEraseGps(const QString &path, FS::StagedReplace &replacement, bool *untouched);

    static ExifPrivate *get(Exif &exif) { return exif.d; }
    static const ExifPrivate *get(const Exif &exif) { return exif.d; }

    Exiv2::ExifData exifData;
    Exiv2::IptcData iptcData;
    Exiv2::XmpData xmpData;
    std::string comment;
    QByteArray iccProfile;
    // The tags derived so far (all 49 after deriveTags or settle).
    QHash<int, ExifTag> tags;
    // The tags setValue gave an Exif datum since the value was read: a write checks
    // that the image took each of them (the library drops large tags silently where
    // the format's Exif block cannot hold them all).
    QSet<int> setTags;
    // Those of setTags that the last write could not store.
    mutable QList<int> unwritten;

    // What a read leaves to be done when first needed.
    struct Pending
    {
        bool derivable = false; // a read happened: absent keys may be derived
        bool xmp = false;       // xmpHeld waits to be decoded into xmpData
        int datesFilled = 0;    // date tags filled, in the order original, digitised, modified
        bool filled = true;     // the other tags the Exif data lacks are filled
    };
    Pending pending;
    // The packet the library would have decoded, the last standard packet when
    // there are several (it then replaces the first if it decodes), and whether
    // the library marked its data as to be written from the packet.
    struct HeldXmp
    {
        std::string taken;
        std::string last;
        bool lastWins = false;
        bool usePacket = false;
    };
    HeldXmp xmpHeld;
};

} // namespace IMG

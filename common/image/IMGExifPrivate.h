#pragma once

// Private part of IMG::Exif. Only the metadata layer includes this header: it
// pulls in the Exiv2 headers.

#include "IMGExif.h"

#include <QHash>
#include <QMutex>
#include <QVector>

#include <exiv2/exif.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <string>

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

    // Whole degrees, whole minutes and seconds of a coordinate (no sign handling).
    static void toDMS(float v, int *deg, int *min, float *sec);

    static ExifPrivate *get(Exif &exif) { return exif.d; }
    static const ExifPrivate *get(const Exif &exif) { return exif.d; }

    Exiv2::ExifData exifData;
    Exiv2::IptcData iptcData;
    Exiv2::XmpData xmpData;
    std::string comment;
    QByteArray iccProfile;
    QHash<int, ExifTag> tags;
};

} // namespace IMG

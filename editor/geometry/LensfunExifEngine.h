#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <string>

namespace IMG {
class Exif;
}

// Names the camera and the lens a photo was taken with from its metadata, so that
// the lens-profile correction can preselect a profile, and turns the rational
// metadata texts into numbers. Only static functions over their arguments and
// constant tables: any thread may call them at once.
//
// The lens is looked up from the maker notes' lens identifiers in tables of
// {identifier, lens name}; several rows may share one identifier (lenses the
// camera cannot tell apart), the first of them is the default answer.
class LensfunExifEngine
{
public:
    LensfunExifEngine() = delete;

    struct TextRow
    {
        const char *key;
        const char *name;
    };
    struct NumberRow
    {
        int key;
        const char *name;
    };
    template<class Row>
    struct Table
    {
        const Row *rows;
        int size;
        const Row *begin() const { return rows; }
        const Row *end() const { return rows + size; }
    };

    // The maker names a raw Make text is reduced to, the first one it contains.
    static const QLatin1String s_camera_makers[17];

    // Nikon: the eight lens-data bytes as "%02X" joined by spaces; Canon: the lens
    // type; Pentax: first byte x 256 + second byte; Olympus: maker and the two type
    // bytes as "%02X"; Sony and Konica Minolta: the lens identifier, where 65535
    // holds the lenses without an A-mount identifier; Samsung: the lens type.
    static const Table<TextRow> s_nikon_lenstype;
    static const Table<NumberRow> s_canon_lenstype;
    static const Table<NumberRow> s_pentax_lenstype;
    static const Table<TextRow> s_olympus_lenstype;
    static const Table<NumberRow> s_sony_lenstype;
    static const Table<NumberRow> s_samsung_lenstype;

    // The lens model from, in order: the Exif lens model (first for FUJIFILM), the
    // maker's lens identifiers, the DNG lens information, the Exif lens model and
    // the Exif lens specification. Empty without a Make.
    static QString getExifLensmodel(const IMG::Exif &exif);
    // Four rationals (min and max focal length, f-numbers at both) as "18-55mm
    // F/3.5-5.6"; a text of fewer than four parts is returned unchanged.
    static QString getLensspectToModel(const QString &lensSpecification);
    static QString getCameraMake(const IMG::Exif &exif);
    static QString getCameraModel(const IMG::Exif &exif);
    // The FNumber text, else the f-number of the ApertureValue (APEX) as a decimal.
    static QString getAperture(const IMG::Exif &exif);
    static QString getFocalLength(const IMG::Exif &exif);
    static QString getSubjectDistance(const IMG::Exif &exif);

    // "682/32" gives 21.3125, "12.5" 12.5; a zero denominator, an empty text or a
    // non-number 0.
    static double tagRationalToDouble(const QString &text);
    // Reads "<min>[-<max>]mm? f/<a>[-<b>]" from a lens name; true when the name has
    // that pattern (the four outputs are 0 where nothing could be read).
    static bool extractLensInfo(const std::string &lensName, double &minFocal, double &maxFocal,
                                double &apertureAtMinFocal, double &apertureAtMaxFocal);
    // The candidate that fits the focal length and aperture best, or the first that
    // matches lensInfo (min and max focal, f-numbers at both; may be null) exactly.
    static QString guess_lenstype(const QStringList &candidates, double focalLength, double aperture,
                                  double *lensInfo);

    static QString getNikonLense(const IMG::Exif &exif);
    static QString getCanonLense(const QString &lensId, const IMG::Exif &exif);
    // {"maxAperture": f-number} from the Pentax lens-information bytes, or empty.
    static QVariantMap getPentaxLensData(const IMG::Exif &exif);
    static QString getPentaxLense(const QString &lensType, const IMG::Exif &exif);
    static QString getOlympusLense(const QString &lensType, const IMG::Exif &exif);
    static QString getSonyLense(const QString &lensId, const IMG::Exif &exif);
    static QString getSamsungLense(const QString &lensType);
};

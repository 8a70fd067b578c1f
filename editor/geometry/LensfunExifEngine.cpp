/*
 * Works out a lens name, and reads camera, aperture, focal length and distance texts, from a
 * picture's EXIF tags and the map of its maker-note entries. The lens name is found by choosing a
 * branch from the camera make, turning the maker's lens identifier into a table key and looking
 * that up. Where one identifier stands for several lenses, the candidates are narrowed by focal
 * length, and for some makes by aperture, using the numbers parsed out of the lens names
 * themselves. An empty text means "not known" throughout and lets the next source be tried. The
 * tables are constant and no call leaves state behind for a later one.
 */
#include "LensfunExifEngine.h"

#include "IMGExif.h"

#include <cmath>
#include <iterator>

#include "LensTypeTables.h"

namespace {

// The keys have a gap between 15 and 20, so a row has to be found by comparing keys, not by using
// the identifier as an index.
const LensfunExifEngine::NumberRow s_samsung_rows[] = {
    {0, "Built-in or Manual Lens"},
    {1, "Samsung NX 30mm F2 Pancake"},
    {2, "Samsung NX 18-55mm F3.5-5.6 OIS"},
    {3, "Samsung NX 50-200mm F4-5.6 ED OIS"},
    {4, "Samsung NX 20-50mm F3.5-5.6 ED"},
    {5, "Samsung NX 20mm F2.8 Pancake"},
    {6, "Samsung NX 18-200mm F3.5-6.3 ED OIS"},
    {7, "Samsung NX 60mm F2.8 Macro ED OIS SSA"},
    {8, "Samsung NX 16mm F2.4 Pancake"},
    {9, "Samsung NX 85mm F1.4 ED SSA"},
    {10, "Samsung NX 45mm F1.8"},
    {11, "Samsung NX 45mm F1.8 2D/3D"},
    {12, "Samsung NX 12-24mm F4-5.6 ED"},
    {13, "Samsung NX 16-50mm F2-2.8 S ED OIS"},
    {14, "Samsung NX 10mm F3.5 Fisheye"},
    {15, "Samsung NX 16-50mm F3.5-5.6 Power Zoom ED OIS"},
    {20, "Samsung NX 50-150mm F2.8 S ED OIS"},
    {21, "Samsung NX 300mm F2.8 ED OIS"},
};

// Texts of the maker-note lens map.
const QLatin1String kNikonKeys[] = {
    QLatin1String("Nikon.LensIDNumber"),          QLatin1String("Nikon.LensFStops"),
    QLatin1String("Nikon.MinFocalLength"),        QLatin1String("Nikon.MaxFocalLength"),
    QLatin1String("Nikon.MaxApertureAtMinFocal"), QLatin1String("Nikon.MaxApertureAtMaxFocal"),
    QLatin1String("Nikon.MCUVersion"),            QLatin1String("Nikon.LensType"),
};

// An absent tag reads as an empty text, so callers that test only for emptiness treat absent and
// blank tags alike.
QString textOf(const IMG::Exif &exif, int key)
{
    return exif.hasTag(key) ? exif.tag(key).value.toString() : QString();
}

// A value that is not a map converts to an empty one, in which every entry then reads as missing.
QVariantMap lensMap(const IMG::Exif &exif)
{
    return exif.tag(IMG::Exif::TagLensModelRaw).value.toMap();
}

// The tag's text, else the maker-note entry's (Panasonic raw files carry camera
// maker and model only there).
QString textOrEntry(const IMG::Exif &exif, int key, const char *entry)
{
    // Presence decides, not content: a tag that exists but is blank is returned as it is, without
    // a look at the maker-note entry.
    if (exif.hasTag(key))
        return textOf(exif, key);
    if (exif.hasTag(IMG::Exif::TagLensModelRaw))
        return lensMap(exif).value(QLatin1String(entry)).toString();
    return QString();
}

// Base 10; a text that is no number (or out of range) counts as 0. Arithmetic on
// these is done in 64 bits, so no product or quotient of two of them overflows.
qint64 integerOf(const QString &text)
{
    return text.toInt(nullptr, 10);
}

// QString's conversion uses the C locale, so the point is the decimal separator whatever the
// user's settings; unreadable text gives 0.
double decimalOf(const QString &text)
{
    return text.toDouble();
}

// The match is exact in case and spacing, so callers must format their keys just as the rows are
// written.
bool sameKey(const char *rowKey, const QString &key)
{
    return key == QLatin1String(rowKey);
}

// The row's key is widened to 64 bits, so an identifier beyond the range of int matches nothing
// instead of wrapping onto some row.
bool sameKey(int rowKey, qint64 key)
{
    return rowKey == key;
}

// Keeps the table's order, which matters: callers take the first candidate as their default
// answer, and guess_lenstype settles ties in favour of the earlier one.
template<class Row, class Key>
QStringList candidatesOf(const LensfunExifEngine::Table<Row> &table, const Key &key)
{
    QStringList list;
    for (const Row &row : table)
        if (sameKey(row.key, key))
            list << QLatin1String(row.name);
    return list;
}

// For tables where one row per key is enough; the first match wins and an unknown key gives an
// empty text.
template<class Row, class Key>
QString firstOf(const LensfunExifEngine::Table<Row> &table, const Key &key)
{
    for (const Row &row : table)
        if (sameKey(row.key, key))
            return QLatin1String(row.name);
    return QString();
}

// "A or B or C" names the lenses one identifier stands for; the first is kept.
QString cutAlternatives(const QString &name)
{
    // Both -1 (no alternatives) and 0 (nothing before the separator) keep the whole name, so a
    // name that has text is never cut to nothing.
    const int at = name.indexOf(QLatin1String(" or "));
    return at > 0 ? name.left(at) : name;
}

// A decimal number at text[at] after white space, as far as it reads; at moves past
// it. Nothing readable leaves at where it was and gives 0. Locale-free, unlike
// strtod under the program's locale.
double readNumber(const std::string &text, size_t &at)
{
    // Works on a copy, so that a failed read, even one that got past spaces or a sign, leaves the
    // caller's position alone.
    size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'
                               || text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // For "18" the value goes 0, 1, then 1 * 10 + 8 = 18.
        value = value * 10.0 + (text[i] - '0');
        digits = true;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        double scale = 0.1;
        double fraction = 0.0;
        bool fractionDigits = false;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            fraction += (text[j] - '0') * scale;
            scale /= 10.0;
            fractionDigits = true;
            ++j;
        }
        // A point counts only with a digit on one side of it: ".5" reads as 0.5 and "5." as 5 with
        // the point consumed, while a lone "." is no number.
        if (digits || fractionDigits) {
            value += fraction;
            digits = true;
            i = j;
        }
    }
    if (!digits)
        return 0.0;
    at = i;
    return negative ? -value : value;
}

// "<a>" or "<a>-<b>" from text[at]; b is 0 when no "-" follows a at once.
void readRange(const std::string &text, size_t at, double &first, double &second)
{
    // The position is a copy, so the caller's stays put. "18-55mm" gives 18 and 55, "50mm" gives
    // 50 and 0; callers replace that 0 by the first number.
    first = readNumber(text, at);
    second = 0.0;
    if (at < text.size() && text[at] == '-') {
        ++at;
        second = readNumber(text, at);
    }
}

// Shortens a fraction for display: "180/10" becomes "18", "35/10" becomes "3.5", and "17/12" is
// rounded to "1.4". Text without a slash passes through unchanged.
QString rationalText(const QString &part)
{
    const QStringList pieces = part.split(QLatin1Char('/'));
    if (pieces.size() < 2)
        return part;
    const qint64 numerator = integerOf(pieces.at(0));
    const qint64 denominator = integerOf(pieces.at(1));
    // Has to come before the remainder below, which would divide by zero; "28/0" gives "28".
    if (denominator == 0)
        return pieces.at(0);
    if (numerator % denominator == 0)
        return QString::number(numerator / denominator);
    return QString::asprintf("%.1f", double(numerator) / double(denominator));
}

} // namespace

// The order decides when a make contains two of these: "KONICA MINOLTA" becomes MINOLTA because
// that stands before KONICA. The size must equal the number of texts, since an unfilled element
// would be empty, and every make contains the empty text.
const QLatin1String LensfunExifEngine::s_camera_makers[17] = {
    QLatin1String("CANON"),    QLatin1String("NIKON"),     QLatin1String("EPSON"),   QLatin1String("KODAK"),
    QLatin1String("OLYMPUS"),  QLatin1String("PENTAX"),    QLatin1String("RICOH"),   QLatin1String("MINOLTA"),
    QLatin1String("KONICA"),   QLatin1String("CASIO"),     QLatin1String("SINAR"),   QLatin1String("PHASE ONE"),
    QLatin1String("SAMSUNG"),  QLatin1String("MAMIYA"),    QLatin1String("MOTOROLA"), QLatin1String("LEAF"),
    QLatin1String("PANASONIC"),
};

// Each table pairs a row array with its length, taken from the array itself so the two cannot
// drift apart. Nikon and Olympus have text keys because their identifiers are several bytes joined
// together; the others are keyed by one number.
const LensfunExifEngine::Table<LensfunExifEngine::TextRow> LensfunExifEngine::s_nikon_lenstype = {
    s_nikon_rows, int(std::size(s_nikon_rows))};
const LensfunExifEngine::Table<LensfunExifEngine::NumberRow> LensfunExifEngine::s_canon_lenstype = {
    s_canon_rows, int(std::size(s_canon_rows))};
const LensfunExifEngine::Table<LensfunExifEngine::NumberRow> LensfunExifEngine::s_pentax_lenstype = {
    s_pentax_rows, int(std::size(s_pentax_rows))};
const LensfunExifEngine::Table<LensfunExifEngine::TextRow> LensfunExifEngine::s_olympus_lenstype = {
    s_olympus_rows, int(std::size(s_olympus_rows))};
const LensfunExifEngine::Table<LensfunExifEngine::NumberRow> LensfunExifEngine::s_sony_lenstype = {
    s_sony_rows, int(std::size(s_sony_rows))};
const LensfunExifEngine::Table<LensfunExifEngine::NumberRow> LensfunExifEngine::s_samsung_lenstype = {
    s_samsung_rows, int(std::size(s_samsung_rows))};

// Tries the sources in order, each only while the answer is still empty: the lens model tag for
// Fujifilm, the maker's own entries, the DNG lens information, and last the general lens tags.
QString LensfunExifEngine::getExifLensmodel(const IMG::Exif &exif)
{
    QString make = textOf(exif, IMG::Exif::TagMake);
    for (const QLatin1String &maker : s_camera_makers) {
        // Reduces makes with additions to the bare maker, such as "NIKON CORPORATION" to "NIKON".
        // The search is case-sensitive, so "Canon" passes through here and is matched only after
        // the upper-casing below. Makers not in the list, such as SONY, must equal the compared
        // text exactly once trimmed and upper-cased.
        if (make.contains(maker)) {
            make = maker;
            break;
        }
    }
    make = make.trimmed();
    // Without a make no lens is named, even when a lens model tag is present.
    if (make.isEmpty())
        return QString();
    make = make.toUpper();

    QString answer;
    if (make == QLatin1String("FUJIFILM") && exif.hasTag(IMG::Exif::TagLensModel))
        answer = textOf(exif, IMG::Exif::TagLensModel);

    if (answer.isEmpty() && exif.hasTag(IMG::Exif::TagLensModelRaw)) {
        const QVariantMap map = lensMap(exif);
        auto entry = [&map](const char *name) { return map.value(QLatin1String(name)).toString(); };
        auto has = [&map](const char *name) { return map.contains(QLatin1String(name)); };

        // From the most specific source to the least: the table row for the eight lens bytes, the
        // lens model tag, then a name composed from the focal and aperture numbers.
        if (make == QLatin1String("NIKON")) {
            if (has("Nikon.LensType"))
                answer = getNikonLense(exif);
            if (answer.isEmpty() && exif.hasTag(IMG::Exif::TagLensModel))
                answer = textOf(exif, IMG::Exif::TagLensModel);
            if (answer.isEmpty() && has("Nikon.Lens") && has("Nikon.LensType")) {
                const QString spec = getLensspectToModel(entry("Nikon.Lens"));
                // The lowest bit of the type marks manual focus: 7 gives "MF" and 6 gives "AF".
                // The specification follows without a space, as in "AF18-55mm F/3.5-5.6".
                const bool manual = integerOf(entry("Nikon.LensType")) & 1;
                answer = (manual ? QLatin1String("MF") : QLatin1String("AF")) + spec;
            }
        } else if (make == QLatin1String("CANON")) {
            const QString id = entry("Canon.LensID");
            if (!id.isEmpty())
                answer = getCanonLense(id, exif);
            const QString type = entry("Canon.LensType");
            // Used only when the table had no answer; a type text of a single character is not
            // taken for a name.
            if (answer.isEmpty() && type.size() >= 2)
                answer = QLatin1String("Canon ") + type;
        } else if (make == QLatin1String("PENTAX") || make == QLatin1String("RICOH")) {
            if (has("Pentax.LensType"))
                answer = getPentaxLense(entry("Pentax.LensType"), exif);
        } else if (make == QLatin1String("SONY")) {
            if (has("Sony.LensID"))
                answer = getSonyLense(entry("Sony.LensID"), exif);
            // Removes the five characters of "Sony " from the table's name. The Konica and Minolta
            // branch uses the same table but keeps the name whole.
            if (answer.startsWith(QLatin1String("Sony ")))
                answer.remove(0, 5);
        } else if (make == QLatin1String("KONICA") || make == QLatin1String("MINOLTA")) {
            if (has("Minolta.LensID"))
                answer = getSonyLense(entry("Minolta.LensID"), exif);
        } else if (make == QLatin1String("OLYMPUS")) {
            if (has("Olympus.Equipment.LensType"))
                answer = getOlympusLense(entry("Olympus.Equipment.LensType"), exif);
        } else if (make == QLatin1String("PANASONIC")) {
            // This entry already holds the name, so no table is involved.
            if (has("Panasonic.LensType"))
                answer = entry("Panasonic.LensType");
        } else if (make == QLatin1String("SAMSUNG")) {
            if (has("Samsung.LensType"))
                answer = getSamsungLense(entry("Samsung.LensType"));
        }

        // Open to every make, including those without a branch above, as long as the maker-note
        // map is there.
        if (answer.isEmpty() && has("DNG.LensInfo"))
            answer = getLensspectToModel(entry("DNG.LensInfo"));
    }

    // The specification is used only when there is no lens model tag at all; the tag's presence,
    // not its content, makes the choice.
    if (answer.isEmpty()) {
        if (exif.hasTag(IMG::Exif::TagLensModel))
            answer = textOf(exif, IMG::Exif::TagLensModel);
        else if (exif.hasTag(IMG::Exif::TagLensSpecification))
            answer = getLensspectToModel(textOf(exif, IMG::Exif::TagLensSpecification));
    }
    return answer;
}

// Expects shortest focal length, longest focal length and the largest aperture at each, separated
// by spaces. "180/10 550/10 35/10 56/10" gives "18-55mm F/3.5-5.6", and "50/1 50/1 14/10 14/10"
// gives "50mm F/1.4". Text with fewer than four parts is returned as it came.
QString LensfunExifEngine::getLensspectToModel(const QString &lensSpecification)
{
    const QStringList parts = lensSpecification.split(QLatin1Char(' '));
    if (parts.size() < 4)
        return lensSpecification;
    const QString w = rationalText(parts.at(0));
    const QString x = rationalText(parts.at(1));
    const QString y = rationalText(parts.at(2));
    const QString z = rationalText(parts.at(3));
    // The comparison is made on the shortened texts, so "500/10" and "50/1" count as the same
    // focal length. With one focal length the second aperture is dropped.
    if (w == x)
        return w + QLatin1String("mm F/") + y;
    if (y == z)
        return w + QLatin1Char('-') + x + QLatin1String("mm F/") + y;
    return w + QLatin1Char('-') + x + QLatin1String("mm F/") + y + QLatin1Char('-') + z;
}

QString LensfunExifEngine::getCameraMake(const IMG::Exif &exif)
{
    return textOrEntry(exif, IMG::Exif::TagMake, "Panasonic.Make");
}

QString LensfunExifEngine::getCameraModel(const IMG::Exif &exif)
{
    return textOrEntry(exif, IMG::Exif::TagModel, "Panasonic.Model");
}

// The f-number tag is returned as stored, while a value derived from the APEX tag is a plain
// decimal, so the form of the text depends on the source.
QString LensfunExifEngine::getAperture(const IMG::Exif &exif)
{
    QString text = textOf(exif, IMG::Exif::TagFStop);
    if (text.isEmpty() && exif.hasTag(IMG::Exif::TagAperture)) {
        // ApertureValue is in APEX units: f-number = 2^(value / 2).
        const double apex = tagRationalToDouble(textOf(exif, IMG::Exif::TagAperture));
        // An APEX value of 5 gives 2^2.5, written as "5.65685".
        text = QString::number(std::pow(2.0, apex / 2.0));
    }
    return text;
}

QString LensfunExifEngine::getFocalLength(const IMG::Exif &exif)
{
    return textOf(exif, IMG::Exif::TagFocalLength);
}

QString LensfunExifEngine::getSubjectDistance(const IMG::Exif &exif)
{
    // The raw tag is read only when the standard one is absent, not when that one is blank.
    if (exif.hasTag(IMG::Exif::TagSubjectDistance))
        return textOf(exif, IMG::Exif::TagSubjectDistance);
    return textOf(exif, IMG::Exif::TagSubjectDistanceRaw);
}

// "28/10" and "2.8" both give 2.8. With a zero denominator the whole text is parsed instead, and
// as "5/0" is not a number the result is 0.
double LensfunExifEngine::tagRationalToDouble(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() >= 2) {
        const double denominator = decimalOf(parts.at(1));
        if (denominator != 0.0)
            return decimalOf(parts.at(0)) / denominator;
    }
    return decimalOf(text);
}

// Parses names such as "Canon EF-S 18-55mm f/3.5-5.6" into 18, 55, 3.5 and 5.6. The outputs are
// meaningful only when it returns true: on failure the apertures may already be filled while the
// focal lengths are 0.
bool LensfunExifEngine::extractLensInfo(const std::string &lensName, double &minFocal, double &maxFocal,
                                        double &apertureAtMinFocal, double &apertureAtMaxFocal)
{
    minFocal = maxFocal = apertureAtMinFocal = apertureAtMaxFocal = 0.0;
    // Limits the search to the first 1023 characters; the name is anchored on its first lower-case
    // "f/", and "F/" does not count.
    const std::string name = lensName.substr(0, 1023);
    const size_t f = name.find("f/");
    if (f == std::string::npos)
        return false;

    readRange(name, f + 2, apertureAtMinFocal, apertureAtMaxFocal);
    // A single aperture holds at both ends of the range, so "f/2.8" gives 2.8 twice.
    if (apertureAtMinFocal > 0.0 && apertureAtMaxFocal == 0.0)
        apertureAtMaxFocal = apertureAtMinFocal;

    // The focal text ends in "mm" and one more character before "f/".
    if (f < 3 || name[f - 3] != 'm' || name[f - 2] != 'm')
        return false;
    const size_t mm = f - 3;
    // In the example above "f/" is at 19 and "mm" at 16, so the search backwards from 15 finds the
    // space at 10 and the focal text starts at 11. When "mm" opens the name, mm - 1 would wrap
    // round to the largest size_t and search the whole text, hence the test for 0.
    const size_t space = mm == 0 ? std::string::npos : name.rfind(' ', mm - 1);
    const size_t start = space == std::string::npos ? 0 : space + 1;
    readRange(name, start, minFocal, maxFocal);
    // A fixed focal length becomes a range with equal ends, which lets guess_lenstype treat it
    // like a zoom.
    if (maxFocal == 0.0)
        maxFocal = minFocal;
    return true;
}

// Picks the candidate that fits the picture best, or an empty text when none does. The optional
// four numbers in lensInfo (focal range, then apertures) are compared exactly first; a null
// pointer or a leading 0 skips that step. Only then do focal length and aperture decide.
QString LensfunExifEngine::guess_lenstype(const QStringList &candidates, double focalLength, double aperture,
                                          double *lensInfo)
{
    double minFocal, maxFocal, minAperture, maxAperture;
    if (lensInfo && lensInfo[0] != 0.0) {
        for (const QString &candidate : candidates) {
            if (extractLensInfo(candidate.toStdString(), minFocal, maxFocal, minAperture, maxAperture)
                && minFocal == lensInfo[0] && maxFocal == lensInfo[1] && minAperture == lensInfo[2]
                && maxAperture == lensInfo[3])
                return candidate;
        }
    }

    // Larger than any realistic difference between two f-numbers, so the first fitting candidate
    // replaces it.
    double best = 1000.0;
    QString result;
    for (const QString &candidate : candidates) {
        if (!extractLensInfo(candidate.toStdString(), minFocal, maxFocal, minAperture, maxAperture))
            continue;
        // Half a millimetre of tolerance absorbs rounded focal lengths: 105.4 still fits a
        // 24-105mm lens. Names that gave no focal length or aperture are dropped, which also keeps
        // zeros out of the logarithms below.
        if (minFocal - 0.5 > focalLength || minFocal == 0.0 || minAperture == 0.0 || focalLength > maxFocal + 0.5)
            continue;
        double distance = 0.0;
        // An aperture of 0 means it is not known. Every candidate that covers the focal length
        // then has distance 0, and the first of them is chosen.
        if (aperture > 0.1) {
            // With the tolerance of 0.15, an f/3.5-5.6 lens accepts apertures from 3.35 to 5.75.
            if (minAperture - 0.15 > aperture || aperture > maxAperture + 0.15)
                continue;
            double expected = minAperture;
            // A zoom whose largest aperture shrinks as it zooms in: log-linear between
            // the two ends.
            if (minFocal != maxFocal && minAperture != maxAperture) {
                // For 18-55mm f/3.5-5.6 at 35mm, the focal length lies about 0.595 of the way on
                // the logarithmic scale, which gives an expected aperture of about 4.63. Different
                // focal ends, tested above, keep the divisor from being 0.
                expected = std::exp(std::log(minAperture)
                                    + (std::log(focalLength) - std::log(minFocal))
                                          * (std::log(maxAperture) - std::log(minAperture))
                                          / (std::log(maxFocal) - std::log(minFocal)));
            }
            distance = std::fabs(expected - aperture);
        }
        // Strictly smaller, so that candidates at equal distance leave the earlier table row in
        // place.
        if (distance < best) {
            best = distance;
            result = candidate;
        }
    }
    return result;
}

// Joins eight maker-note numbers into the table's text key, in the order of kNikonKeys; changing
// that order would stop the rows from matching. All eight are needed, so one missing entry means
// no answer.
QString LensfunExifEngine::getNikonLense(const IMG::Exif &exif)
{
    const QVariantMap map = lensMap(exif);
    QStringList bytes;
    for (const QLatin1String &key : kNikonKeys) {
        const auto it = map.constFind(key);
        if (it == map.constEnd())
            return QString();
        // Two upper-case hexadecimal digits each: 6 becomes "06" and 72 becomes "48".
        bytes << QString::asprintf("%02X", uint(integerOf(it->toString())));
    }
    return firstOf(s_nikon_lenstype, bytes.join(QLatin1Char(' ')));
}

// Several lenses can share an identifier, so the first row is only the default; a row whose name
// contains the recorded focal range takes its place.
QString LensfunExifEngine::getCanonLense(const QString &lensId, const IMG::Exif &exif)
{
    const QStringList candidates = candidatesOf(s_canon_lenstype, integerOf(lensId));
    if (candidates.isEmpty())
        return QString();
    QString answer = candidates.first();

    const QVariantMap map = lensMap(exif);
    const auto lens = map.constFind(QStringLiteral("Canon.Lens"));
    if (lens != map.constEnd()) {
        const QStringList parts = lens->toString().split(QLatin1Char(' '));
        // The third number is focal units per millimetre; 0 or no number makes
        // no focal text.
        const qint64 units = parts.size() >= 3 ? integerOf(parts.at(2)) : 0;
        if (units != 0) {
            // The longest focal length comes first in the entry but last in lens names: "55 18 1"
            // gives "18-55mm", while "50 50 1" gives "50mm". The divisions drop fractions.
            const qint64 longest = integerOf(parts.at(0)) / units;
            const qint64 shortest = integerOf(parts.at(1)) / units;
            const QString focal = longest == shortest
                                      ? QStringLiteral("%1mm").arg(longest)
                                      : QStringLiteral("%1-%2mm").arg(shortest).arg(longest);
            for (const QString &candidate : candidates) {
                if (candidate.contains(focal)) {
                    answer = candidate;
                    break;
                }
            }
        }
    }
    return cutAlternatives(answer);
}

// Returns a map holding "maxAperture", or an empty one when the record is absent, too short, or
// has no usable value at the camera's position.
QVariantMap LensfunExifEngine::getPentaxLensData(const IMG::Exif &exif)
{
    const QString make = textOf(exif, IMG::Exif::TagMake);
    const QString model = textOf(exif, IMG::Exif::TagModel);
    const QVariantMap map = lensMap(exif);
    const auto info = map.constFind(QStringLiteral("Pentax.LensInfo"));
    if (info == map.constEnd())
        return QVariantMap();
    const QStringList parts = info->toString().split(QLatin1Char(' '));

    auto modelHas = [&model](const char *text) { return model.contains(QLatin1String(text)); };
    // Where the maximum-aperture byte sits in the record differs by camera.
    int index = 18;
    // The order of these tests matters because they look for parts of the model name: "K-50" also
    // contains "K-5", so it must be caught before the shorter text is tried. The make is tested
    // last, for models not singled out above.
    if (modelHas("*ist") || modelHas("GX-1") || modelHas("K200D") || modelHas("K110D") || modelHas("645Z")
        || (modelHas("K100D") && !modelHas("K100D Super")))
        index = 17;
    else if (modelHas("645D"))
        index = 27;
    else if (modelHas("K-01") || modelHas("K-30") || modelHas("K-50"))
        index = 29;
    else if (modelHas("K-5") || modelHas("K-r"))
        index = 26;
    else if (make.contains(QLatin1String("RICOH")))
        index = 29;

    QVariantMap data;
    if (parts.size() > index) {
        // The top bit is masked off before use. A byte of 177 leaves 49, and 2^(48 / 32) is about
        // f/2.83; values below 2 are treated as no aperture.
        const int v = int(integerOf(parts.at(index)) & 0x7F);
        if (v >= 2)
            data.insert(QStringLiteral("maxAperture"), std::pow(2.0, (v - 1) / 32.0));
    }
    return data;
}

QString LensfunExifEngine::getPentaxLense(const QString &lensType, const IMG::Exif &exif)
{
    const QStringList parts = lensType.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return QString();
    // Combines the two numbers of the type into one key: "3 44" becomes 3 * 256 + 44 = 812.
    // Numbers after the second are ignored.
    const qint64 key = integerOf(parts.at(0)) * 256 + integerOf(parts.at(1));
    const QStringList candidates = candidatesOf(s_pentax_lenstype, key);
    if (candidates.isEmpty())
        return QString();
    QString answer = candidates.first();

    const double focal = tagRationalToDouble(textOf(exif, IMG::Exif::TagFocalLength));
    // The default of 0 tells guess_lenstype to judge by focal length alone.
    const double aperture = getPentaxLensData(exif).value(QStringLiteral("maxAperture"), 0.0).toDouble();
    const QString guess = guess_lenstype(candidates, focal, aperture, nullptr);
    if (!guess.isEmpty())
        answer = guess;
    return cutAlternatives(answer);
}

// Takes the first, third and fourth numbers as hexadecimal bytes, so "0 0 1 16" looks up "00 01
// 10". An unknown type falls back to the lens name in the maker note, which may be empty.
QString LensfunExifEngine::getOlympusLense(const QString &lensType, const IMG::Exif &exif)
{
    const QStringList parts = lensType.split(QLatin1Char(' '));
    if (parts.size() < 4)
        return QString();
    // Maker and the two type bytes; the second number is not part of the type.
    const QString key = QString::asprintf("%02x %02x %02x", uint(integerOf(parts.at(0))),
                                          uint(integerOf(parts.at(2))), uint(integerOf(parts.at(3))))
                            .toUpper();
    const QString answer = firstOf(s_olympus_lenstype, key);
    if (!answer.isEmpty())
        return answer;
    return lensMap(exif).value(QStringLiteral("Olympus.Equipment.LensModel")).toString();
}

// Also serves Minolta identifiers. The candidates sharing the identifier are narrowed by the lens
// specification first, then by focal length and largest aperture; if nothing fits, the first row
// stands.
QString LensfunExifEngine::getSonyLense(const QString &lensId, const IMG::Exif &exif)
{
    const QStringList candidates = candidatesOf(s_sony_lenstype, integerOf(lensId));
    if (candidates.isEmpty())
        return QString();
    QString answer = candidates.first();

    double aperture = 0.0;
    // This tag is in APEX units too: 3 gives 2^1.5, about f/2.83. Without the tag the aperture
    // stays 0 and is left out of the comparison.
    if (exif.hasTag(IMG::Exif::TagMaxAperture))
        aperture = std::pow(2.0, tagRationalToDouble(textOf(exif, IMG::Exif::TagMaxAperture)) / 2.0);
    const double focal = tagRationalToDouble(textOf(exif, IMG::Exif::TagFocalLength));
    // The zeros remain when the specification is absent or has fewer than four parts, and the
    // leading 0 makes guess_lenstype skip its exact comparison.
    double lensInfo[4] = {0.0, 0.0, 0.0, 0.0};
    if (exif.hasTag(IMG::Exif::TagLensSpecification)) {
        const QStringList spec = textOf(exif, IMG::Exif::TagLensSpecification).split(QLatin1Char(' '));
        if (spec.size() >= 4)
            for (int i = 0; i < 4; ++i)
                lensInfo[i] = tagRationalToDouble(spec.at(i));
    }
    const QString guess = guess_lenstype(candidates, focal, aperture, lensInfo);
    if (!guess.isEmpty())
        answer = guess;
    return cutAlternatives(answer);
}

QString LensfunExifEngine::getSamsungLense(const QString &lensType)
{
    // Text that is not a number reads as 0 and so finds the row for a built-in or manual lens.
    return firstOf(s_samsung_lenstype, integerOf(lensType));
}

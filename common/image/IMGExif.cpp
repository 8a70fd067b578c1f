/*
 * Answers questions about an image's metadata: tags by key, dates, resolution, GPS position and
 * exposure text, and turns pixels upright. A fixed table built once ties each tag key to its id
 * and its row; every static lookup goes through it. On an object, value(), displayValue() and
 * hasTag() go through tag(), which derives the tag in ExifPrivate under the guard's mutex, and the
 * helpers for model, dates, dpi and GPS build on those. Copying takes the source's mutex as well,
 * since a const read may be deriving a tag at that moment.
 */
#include "IMGExifPrivate.h"

#include "IMGCaptureClock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTransform>

#include <cmath>

namespace IMG {

namespace {

// Where the capture time is looked for, in this order.
const int kCaptureTimeKeys[] = {Exif::TagDateTimeOriginal, Exif::TagDateTimeDigitized, Exif::TagDateTimeModified};

// The tag rows with three indexes over them, filled together by buildTagTable() and not changed
// afterwards, so readers need no lock.
struct TagTable
{
    // The order here is the order tagList() returns, and it is not key order: key 36 (lensmake)
    // stands in row 2.
    QVector<ExifPrivate::TagRow> rows;
    QHash<int, QString> keyToId;
    QHash<QString, int> idToKey;
    int rowOfKey[Exif::TagCount];
};

// Key and id must each be unique across the rows: a duplicate would overwrite the earlier one in
// the lookups while both rows stayed in the list. Each key must also lie within 0 to TagCount - 1,
// as it indexes rowOfKey directly. Rows without an Exiv2 key of their own, such as gps, have an
// empty string in its place.
TagTable buildTagTable()
{
    using P = ExifPrivate;
    TagTable t;
    t.rows = {
        {0, P::KindText, "make", "Exif.Image.Make", false, "Make"},
        {1, P::KindText, "model", "Exif.Image.Model", false, "Model"},
        {36, P::KindText, "lensmake", "Exif.Photo.LensMake", false, "LensMake"},
        {37, P::KindText, "lensmodel", "Exif.Photo.LensModel", false, "LensModel"},
        {38, P::KindText, "lensmodelraw", "", false, ""},
        {39, P::KindText, "lensspecification", "Exif.Photo.LensSpecification", false, "350/10 350/10 18/10 18/10"},
        {12, P::KindText, "fstop", "Exif.Photo.FNumber", false, "49/10"},
        {13, P::KindText, "aperture", "Exif.Photo.ApertureValue", false, "149/32"},
        {14, P::KindText, "maxaperture", "Exif.Photo.MaxApertureValue", false, "194698/65536"},
        {15, P::KindText, "focallength", "Exif.Photo.FocalLength", false, "682/32"},
        {16, P::KindText, "focallengthraw", "", false, ""},
        {17, P::KindText, "subjectdistance", "Exif.Photo.SubjectDistance", false, "0"},
        {18, P::KindText, "subjectdistanceraw", "", false, ""},
        {20, P::KindText, "shutterspeed", "Exif.Photo.ShutterSpeedValue", false, "287/32"},
        {19, P::KindText, "exposuretime", "Exif.Photo.ExposureTime", false, "1/500"},
        {25, P::KindText, "exposurebias", "Exif.Photo.ExposureBiasValue", false, "0/3"},
        {32, P::KindText, "iso", "Exif.Photo.ISOSpeedRatings", false, "800"},
        {2, P::KindText, "software", "Exif.Image.Software", true, "Software"},
        {5, P::KindText, "datetimeoriginal", "Exif.Photo.DateTimeOriginal", true, "2010:01:01 12:00:00"},
        {6, P::KindText, "datetimedigitized", "Exif.Photo.DateTimeDigitized", true, "2010:01:01 12:00:00"},
        {7, P::KindText, "datetimemodified", "Exif.Image.DateTime", true, "2010:01:01 12:00:00"},
        {3, P::KindText, "artist", "Exif.Image.Artist", true, "Artist"},
        {40, P::KindText, "copyright", "Exif.Image.Copyright", true, "Copyright"},
        {4, P::KindText, "imagedescription", "Exif.Image.ImageDescription", true, "ImageDescription"},
        {8, P::KindText, "usercomment", "Exif.Photo.UserComment", true, "UserComment"},
        {9, P::KindText, "comment", "", false, "Comment"},
        {10, P::KindInteger, "rating", "", false, "0"},
        {11, P::KindText, "keywords", "", false, "keyword1,keyword2"},
        {26, P::KindText, "whitebalance", "Exif.Photo.WhiteBalance", false, "0"},
        {28, P::KindText, "meteringmode", "Exif.Photo.MeteringMode", false, "0"},
        {21, P::KindText, "flash", "Exif.Photo.Flash", false, "0"},
        {27, P::KindText, "lightsource", "Exif.Photo.LightSource", false, "1"},
        {29, P::KindText, "exposureprogram", "Exif.Photo.ExposureProgram", false, "2"},
        {30, P::KindText, "exposureindex", "Exif.Photo.ExposureIndex", false, "0"},
        {31, P::KindText, "exposuremode", "Exif.Photo.ExposureMode", false, "0"},
        {33, P::KindText, "digitalzoom", "Exif.Photo.DigitalZoomRatio", false, "1/1"},
        {34, P::KindText, "focallength35mm", "Exif.Photo.FocalLengthIn35mmFilm", false, "28"},
        {35, P::KindInteger, "colorspace", "Exif.Photo.ColorSpace", true, "1"},
        {22, P::KindInteger, "orientation", "Exif.Image.Orientation", true, "1"},
        {23, P::KindInteger, "pixelxdimension", "Exif.Photo.PixelXDimension", true, "640"},
        {24, P::KindInteger, "pixelydimension", "Exif.Photo.PixelYDimension", true, "480"},
        {42, P::KindInteger, "xresolution", "Exif.Image.XResolution", true, "72/1"},
        {43, P::KindInteger, "yresolution", "Exif.Image.YResolution", true, "72/1"},
        {41, P::KindInteger, "resolutionunit", "Exif.Image.ResolutionUnit", true, "2"},
        {44, P::KindText, "gpslatituderef", "Exif.GPSInfo.GPSLatitudeRef", false, "N"},
        {45, P::KindCoordinate, "gpslatitude", "Exif.GPSInfo.GPSLatitude", false, "37/1 33/1 595294/10000"},
        {46, P::KindText, "gpslongituderef", "Exif.GPSInfo.GPSLongitudeRef", false, "E"},
        {47, P::KindCoordinate, "gpslongitude", "Exif.GPSInfo.GPSLongitude", false, "126/1 58/1 406787/10000"},
        {48, P::KindText, "gps", "", false, ""},
    };
    // A tag added to the enum needs a row here as well; the check compares the counts only, and
    // only in builds with assertions.
    Q_ASSERT(t.rows.size() == Exif::TagCount);
    // A key that no row names would keep -1, the same answer rowOfKey() gives for a key out of
    // range.
    std::fill(std::begin(t.rowOfKey), std::end(t.rowOfKey), -1);
    for (int row = 0; row < t.rows.size(); ++row) {
        const auto &r = t.rows.at(row);
        t.keyToId.insert(r.key, r.id);
        t.idToKey.insert(r.id, r.key);
        t.rowOfKey[r.key] = row;
    }
    return t;
}

const TagTable &tagTableData()
{
    // A local static is initialised on first use, so a static object elsewhere that asks before
    // tagTableBuilt is set still gets a complete table.
    static const TagTable table = buildTagTable();
    return table;
}

// Built before main so that the table never has to be built under contention.
[[maybe_unused]] const bool tagTableBuilt = (tagTableData(), true);

} // namespace

// The reference is to the one static table, so callers may keep it and need not copy the rows.
const QVector<ExifPrivate::TagRow> &ExifPrivate::tagTable()
{
    return tagTableData().rows;
}

const QHash<int, QString> &ExifPrivate::keyToId()
{
    return tagTableData().keyToId;
}

const QHash<QString, int> &ExifPrivate::idToKey()
{
    return tagTableData().idToKey;
}

// Gives -1 for a key outside the enum, such as the -1 that keyOfId() returns for an unknown id;
// without the bounds check that would read outside the array.
int ExifPrivate::rowOfKey(int key)
{
    if (key < 0 || key >= Exif::TagCount)
        return -1;
    return tagTableData().rowOfKey[key];
}

// One mutex for the whole process, unlike the guard in each ExifPrivate, which covers a single
// object.
QMutex &ExifPrivate::metadataMutex()
{
    static QMutex mutex;
    return mutex;
}

// Builds a tag that counts as present. The name is translated here, so a tag already made keeps
// its name when the language changes later.
ExifTag ExifPrivate::makeTag(int key, const QVariant &value, const QString &displayValue)
{
    ExifTag tag;
    tag.present = true;
    tag.key = key;
    tag.name = Exif::nameOfKey(key);
    tag.value = value;
    tag.displayValue = displayValue;
    tag.row = rowOfKey(key);
    return tag;
}

// Splits by truncation, so 37.5 gives 37, 30 and 0. For a negative value every part that is not
// zero is negative, which is why toString() passes the absolute value and shows the sign as a
// hemisphere. Any of the output pointers may be null.
void ExifPrivate::toDMS(float v, int *deg, int *min, float *sec)
{
    // Coordinates come from files: keep the whole degrees within int so that a
    // wild or non-finite value cannot overflow the conversion.
    if (!std::isfinite(v))
        v = 0.0f;
    // The bound stays below the largest int (2147483647), because converting a float beyond it is
    // undefined.
    v = qBound(-2.0e9f, v, 2.0e9f);
    const int d = int(v);
    const float minutes = (v - float(d)) * 60.0f;
    const int m = int(minutes);
    const float s = (minutes - float(m)) * 60.0f;
    if (deg)
        *deg = d;
    if (min)
        *min = m;
    if (sec)
        *sec = s;
}

// ---- ExifGpsTag

QString ExifGpsTag::toString() const
{
    // An invalid position gives a null string rather than 0 degrees, which is a real place.
    if (!valid)
        return QString();
    // Latitude 37.5 and longitude -122.25 come out as 37°30′0.0″N, 122°15′0.0″W.
    auto part = [](float v, QChar hemisphere) {
        int d = 0;
        int m = 0;
        float s = 0.0f;
        ExifPrivate::toDMS(std::fabs(v), &d, &m, &s);
        return QString::fromUtf8("%1\u00B0%2\u2032%3\u2033%4")
            .arg(d)
            .arg(m)
            .arg(QString::number(double(s), 'f', 1))
            .arg(hemisphere);
    };
    return part(latitude, latitude < 0 ? QLatin1Char('S') : QLatin1Char('N')) + QStringLiteral(", ")
           + part(longitude, longitude < 0 ? QLatin1Char('W') : QLatin1Char('E'));
}

QDebug operator<<(QDebug debug, const ExifGpsTag &gps)
{
    // Puts the stream's quoting back on return, so that noquote() does not leak into what the
    // caller prints next.
    QDebugStateSaver saver(debug);
    debug.noquote() << (gps.valid ? gps.toString() : QStringLiteral("NO-GPS"));
    return debug;
}

// ---- Exif

namespace {
[[maybe_unused]] const int gpsTypeId = qRegisterMetaType<IMG::ExifGpsTag>("IMG::ExifGpsTag");
}

Exif::Exif() : d(new ExifPrivate)
{
}

Exif::Exif(const QString &path) : d(new ExifPrivate)
{
    readFile(path);
}

// d starts as null because the copy may only be made once the lock on other is held, which an
// initialiser could not ensure.
Exif::Exif(const Exif &other) : d(nullptr)
{
    // Another thread may be deriving a tag of other right now.
    QMutexLocker lock(&other.d->guard.mutex);
    d = new ExifPrivate(*other.d);
}

Exif &Exif::operator=(const Exif &other)
{
    if (this != &other) {
        QMutexLocker lock(&other.d->guard.mutex);
        *d = *other.d;
    }
    return *this;
}

Exif::~Exif()
{
    delete d;
}

// Empties every block together with what was derived from or queued for it; a tag left in the
// cache would otherwise describe the previous image.
void ExifPrivate::reset()
{
    exifData.clear();
    iptcData.clear();
    xmpData.clear();
    // Exiv2 keeps the raw XMP packet beside the parsed properties, so clearing the properties
    // alone would leave the old text behind.
    xmpData.setPacket(std::string());
    xmpData.usePacket(false);
    comment.clear();
    iccProfile.clear();
    tags.clear();
    setTags.clear();
    unwritten.clear();
    pending = Pending();
    xmpHeld = HeldXmp();
}

void Exif::clear()
{
    d->reset();
}

bool Exif::empty() const
{
    QMutexLocker lock(&d->guard.mutex);
    if (d->exifData.count() != 0 || !d->iptcData.empty() || !d->comment.empty() || !d->iccProfile.isEmpty())
        return false;
    // Held XMP is decoded last, so that work is done only when the other four blocks are empty;
    // xmpData cannot be judged before it.
    d->decodeHeldXmp();
    return d->xmpData.empty();
}

ExifTag Exif::tag(int key) const
{
    QMutexLocker lock(&d->guard.mutex);
    return d->derivedTag(key);
}

// Locks once for the whole list and calls derivedTag() directly, since tag() would take the same
// mutex again. Absent tags are left out.
QList<ExifTag> Exif::tagList() const
{
    QMutexLocker lock(&d->guard.mutex);
    QList<ExifTag> list;
    for (const auto &row : ExifPrivate::tagTable()) {
        const ExifTag tag = d->derivedTag(row.key);
        if (tag.present)
            list << tag;
    }
    return list;
}

bool Exif::hasTag(int key) const
{
    return tag(key).present;
}

QVariant Exif::value(int key) const
{
    return tag(key).value;
}

QString Exif::displayValue(int key) const
{
    return tag(key).displayValue;
}

// An absent tag or a value of another type gives a default ExifGpsTag, whose valid is false.
ExifGpsTag Exif::gpsTag() const
{
    const QVariant v = value(TagGps);
    if (!v.canConvert<ExifGpsTag>())
        return ExifGpsTag();
    return v.value<ExifGpsTag>();
}

QByteArray Exif::iccProfile() const
{
    return d->iccProfile;
}

void Exif::setIccProfile(const QByteArray &profile)
{
    d->iccProfile = profile;
}

// Leaves the make out when the model already starts with the same word, in any case: "Acme Corp"
// and "ACME X100" give "ACME X100", while "Acme" and "X100" give "Acme / X100".
QString Exif::model() const
{
    const QString make = displayValue(TagMake);
    const QString model = displayValue(TagModel);
    static const QRegularExpression space(QStringLiteral("[\\s]"));
    // Keeping empty parts means that even an empty string splits into one element, which
    // constFirst() needs.
    const QString makeFirst = make.split(space, Qt::KeepEmptyParts).constFirst();
    const QString modelFirst = model.split(space, Qt::KeepEmptyParts).constFirst();
    if (makeFirst.compare(modelFirst, Qt::CaseInsensitive) == 0)
        return model;
    return make + QStringLiteral(" / ") + model;
}

QDateTime Exif::dateTime(int key) const
{
    const QString text = value(key).toString();
    if (text.isEmpty())
        return QDateTime();
    // ISO parsing does not test the separators, so it reads "2010:01:01 12:00:00".
    return QDateTime::fromString(text, Qt::ISODate);
}

// The first of the three times that parses wins, so an unreadable original time falls through to
// the digitized one and then to the modified one.
QDateTime Exif::dateTime() const
{
    for (int key : kCaptureTimeKeys) {
        const QDateTime dt = dateTime(key);
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// Same order of tags as dateTime(), but read by parseDateTime(). hasTime is not looked at, so a
// text that function accepts without a time of day counts too.
QDateTime captureClock(const Exif &exif)
{
    for (int key : kCaptureTimeKeys) {
        QDateTime clock;
        bool hasTime = false;
        if (ExifPrivate::parseDateTime(exif.value(key).toString(), &clock, &hasTime))
            return clock;
    }
    return QDateTime();
}

// Unit 2 is the inch and 3 the centimetre, so 118 per centimetre becomes 299.72, rounded to 300.
// Any other unit, an absent one included, gives (0, 0).
QPoint Exif::dpi() const
{
    const int unit = value(TagResolutionUnit).toInt();
    const int x = value(TagXResolution).toInt();
    const int y = value(TagYResolution).toInt();
    if (unit == 2)
        return QPoint(x, y);
    if (unit == 3)
        return QPoint(int(std::lround(x * 2.54)), int(std::lround(y * 2.54)));
    return QPoint(0, 0);
}

// Code 1 and unknown codes leave the image as it is. The result is true only for codes 5 to 8,
// where width and height change places; a half turn or a plain mirror returns false though the
// pixels moved.
bool Exif::fixOrientation(QImage &image, int orientation)
{
    if (image.isNull())
        return false;
    QTransform t;
    bool turned = false;
    switch (orientation) {
    case 2:
        t.scale(-1, 1);
        break;
    case 3:
        t.rotate(180);
        break;
    case 4:
        // QTransform applies the call made last first: the image is rotated, then mirrored. For
        // codes 5 and 7, swapping the two calls would give each the other's result.
        t.scale(-1, 1);
        t.rotate(180);
        break;
    case 5:
        t.scale(-1, 1);
        t.rotate(90);
        turned = true;
        break;
    case 6:
        t.rotate(90);
        turned = true;
        break;
    case 7:
        t.scale(-1, 1);
        t.rotate(-90);
        turned = true;
        break;
    case 8:
        t.rotate(-90);
        turned = true;
        break;
    default:
        break;
    }
    // Every code is a quarter turn or a mirror: pixels move without resampling, so
    // the exact mapping is used (smooth filtering would blur the mirrored turns).
    if (!t.isIdentity())
        image = image.transformed(t, Qt::FastTransformation);
    return turned;
}

namespace {
// A number with one decimal at most, the decimal left out when it is 0.
QString oneDecimal(double value)
{
    // Rounds to tenths before testing for a whole number, so 2.96 becomes "3" and not "3.0", and
    // 1.26 becomes "1.3".
    const double tenths = std::round(value * 10.0);
    if (std::fmod(tenths, 10.0) == 0.0)
        return QString::number(qint64(tenths / 10.0));
    return QString::number(tenths / 10.0, 'f', 1);
}
} // namespace

QString Exif::exposureTimeText(qint64 numerator, qint64 denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return QString();
    const QString seconds = QStringLiteral(" s");
    if (numerator < denominator) {
        const double x = double(denominator) / double(numerator);
        // The reciprocal as cameras name their times: 1/148 rather than 1/147.9.
        const QString shown = std::round(x * 10.0) >= 1000.0 ? QString::number(std::llround(x)) : oneDecimal(x);
        // A time just under a second can round to "1": 100/101 has a reciprocal of 1.01. It then
        // falls through to the form in seconds and reads "1 s" instead of "1/1 s".
        if (shown != QLatin1String("1"))
            return QStringLiteral("1/") + shown + seconds;
    }
    return oneDecimal(double(numerator) / double(denominator)) + seconds;
}

// An unknown key gives a null string, which nameOfId() turns into an empty name.
QString Exif::idOfKey(int key)
{
    return ExifPrivate::keyToId().value(key);
}

int Exif::keyOfId(const QString &id)
{
    return ExifPrivate::idToKey().value(id, -1);
}

// The id is part of the translation key, "metadata/make" for make, so renaming an id in the table
// loses its translation. Without a translation, that key itself is returned.
QString Exif::nameOfId(const QString &id)
{
    if (id.isEmpty())
        return QString();
    const QByteArray key = QByteArrayLiteral("metadata/") + id.toUtf8();
    return QCoreApplication::translate("QObject", key.constData());
}

QString Exif::nameOfKey(int key)
{
    return nameOfId(idOfKey(key));
}

} // namespace IMG

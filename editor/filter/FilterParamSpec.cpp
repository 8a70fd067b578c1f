/*
 * Builds a list of declared keys through chained setters and uses it to bring the values of a
 * parameter map within their types and bounds. The setters write to implicitly shared data, so a
 * copied spec shares its keys until one of the two is changed. apply() walks the declared keys,
 * not the map, which is why undeclared entries pass untouched. For each key it decides between
 * keeping the entry, replacing it and removing it, with numbers and sizes handed to two helpers.
 */
#include "FilterParamSpec.h"

#include <cmath>

class FilterParamSpecData : public QSharedData
{
public:
    QVector<FilterParamSpec::Key> keys;
    FilterParamSpec::Bands bands = FilterParamSpec::Bands::Rows;
    int pixelBytes = 4;
    bool random = false;
};

FilterParamSpec::FilterParamSpec() : d(new FilterParamSpecData)
{
}

// Defaulted here and not in the header because QSharedDataPointer needs the complete data class to
// copy or delete it.
FilterParamSpec::FilterParamSpec(const FilterParamSpec &other) = default;
FilterParamSpec &FilterParamSpec::operator=(const FilterParamSpec &other) = default;
FilterParamSpec::~FilterParamSpec() = default;

FilterParamSpec &FilterParamSpec::add(const Key &key)
{
    // Names stay unique: declaring a key again replaces all of its earlier declaration but keeps
    // its place in the list. The non-const access to d detaches first, so other copies of the spec
    // don't see the change.
    for (Key &k : d->keys) {
        if (k.name == key.name) {
            k = key;
            return *this;
        }
    }
    d->keys.append(key);
    return *this;
}

FilterParamSpec &FilterParamSpec::addBool(const QString &name, bool defaultValue)
{
    Key k;
    k.name = name;
    k.type = Type::Bool;
    k.defaultValue = defaultValue;
    k.maximum = 1;
    return add(k);
}

FilterParamSpec &FilterParamSpec::addInt(const QString &name, int defaultValue, int minimum, int maximum)
{
    Key k;
    k.name = name;
    k.type = Type::Int;
    k.defaultValue = defaultValue;
    k.minimum = minimum;
    k.maximum = maximum;
    return add(k);
}

FilterParamSpec &FilterParamSpec::addReal(const QString &name, double defaultValue, double minimum, double maximum)
{
    Key k;
    k.name = name;
    k.type = Type::Real;
    k.defaultValue = defaultValue;
    k.minimum = minimum;
    k.maximum = maximum;
    return add(k);
}

FilterParamSpec &FilterParamSpec::addText(const QString &name, const QString &defaultValue, int maxLength)
{
    Key k;
    k.name = name;
    k.type = Type::Text;
    k.defaultValue = defaultValue;
    // A negative length becomes 0, which apply() takes as no limit.
    k.maximum = qMax(0, maxLength);
    return add(k);
}

FilterParamSpec &FilterParamSpec::addValue(const QString &name, int metaType, const QVariant &defaultValue)
{
    Key k;
    k.name = name;
    k.type = Type::Value;
    k.metaType = metaType;
    k.defaultValue = defaultValue;
    return add(k);
}

FilterParamSpec &FilterParamSpec::addSize(const QString &name, const QSize &defaultValue, int maxSide,
                                          qint64 maxPixels)
{
    Key k;
    k.name = name;
    k.type = Type::Size;
    k.defaultValue = defaultValue;
    k.minimum = 1;
    k.maximum = maxSide;
    k.maximumArea = double(maxPixels);
    return add(k);
}

FilterParamSpec &FilterParamSpec::addBuffer(const QString &name, int bytesPerPixel, int fixedBytes, bool required)
{
    Key k;
    k.name = name;
    k.type = Type::Pointer;
    k.bytesPerPixel = bytesPerPixel;
    k.fixedBytes = fixedBytes;
    k.required = required;
    return add(k);
}

FilterParamSpec &FilterParamSpec::addPointer(const QString &name, bool required)
{
    return addBuffer(name, 0, 0, required);
}

FilterParamSpec &FilterParamSpec::setBands(Bands bands)
{
    d->bands = bands;
    return *this;
}

FilterParamSpec::Bands FilterParamSpec::bands() const
{
    return d->bands;
}

FilterParamSpec &FilterParamSpec::setPixelBytes(int bytes)
{
    d->pixelBytes = bytes;
    return *this;
}

int FilterParamSpec::pixelBytes() const
{
    return d->pixelBytes;
}

FilterParamSpec &FilterParamSpec::setRandom(bool random)
{
    d->random = random;
    return *this;
}

bool FilterParamSpec::isRandom() const
{
    return d->random;
}

bool FilterParamSpec::isEmpty() const
{
    return d->keys.isEmpty();
}

const QVector<FilterParamSpec::Key> &FilterParamSpec::keys() const
{
    return d->keys;
}

// The pointer leads into this spec's own key list, so it must not be kept across a later add, an
// assignment or the end of the spec.
const FilterParamSpec::Key *FilterParamSpec::key(const QString &name) const
{
    for (const Key &k : d->keys) {
        if (k.name == name)
            return &k;
    }
    return nullptr;
}

namespace {

// Text counts as a number here because QVariant can parse it; whether a given text really parses
// is found out by the conversion that follows.
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

// The bounded form of a size under key k: sides limited, then the area.
QSize boundSize(const FilterParamSpec::Key &k, QSize size)
{
    // Sides are cut one by one, which may change the shape; the area step then scales both alike.
    // With a largest side of 100 and an area of 5000, 200 x 100 becomes 100 x 100, then f is about
    // 0.707 and the result is 70 x 70.
    const int maxSide = int(k.maximum);
    size.setWidth(qMin(size.width(), maxSide));
    size.setHeight(qMin(size.height(), maxSide));
    if (size.width() < 1 || size.height() < 1)
        return size;
    const double area = double(size.width()) * size.height();
    if (area > k.maximumArea) {
        const double f = std::sqrt(k.maximumArea / area);
        int w = qMax(1, int(size.width() * f));
        int h = qMax(1, int(size.height() * f));
        // Raising a side to 1 can leave the area too large. For 1000 x 1 and an area of 100, f is
        // about 0.316 and gives 316 x 1, so the longer side is counted down to 100.
        while (double(w) * h > k.maximumArea) {
            if (w >= h)
                --w;
            else
                --h;
        }
        size = QSize(w, h);
    }
    return size;
}

// The bounded form of a number under key k; an invalid result means "the default".
QVariant boundNumber(const FilterParamSpec::Key &k, const QVariant &v, bool &unchanged)
{
    unchanged = false;
    const int type = v.userType();
    if (!isNumberType(type))
        return QVariant();
    bool ok = false;
    const double x = v.toDouble(&ok);
    // NaN must be stopped here: both comparisons below are false for it, so it would pass as in
    // bounds.
    if (!ok || !std::isfinite(x))
        return QVariant();
    const double bounded = x < k.minimum ? k.minimum : x > k.maximum ? k.maximum : x;
    // An Int key accepts only an int as it stands, while a Real key accepts double or float. A
    // long long of 50 is therefore rewritten as an int and reported as changed, even when 50 is in
    // range.
    const bool sameType = k.type == FilterParamSpec::Type::Int
                              ? type == QMetaType::Int
                              : (type == QMetaType::Double || type == QMetaType::Float);
    if (sameType && bounded == x) {
        unchanged = true;
        return v;
    }
    // QVariant rounds a double to the nearest integer instead of truncating: with bounds 0 to 100,
    // 41.6 gives 42 and 250.6 gives 100.
    if (k.type == FilterParamSpec::Type::Int)
        return QVariant(bounded).toInt();
    return bounded;
}

} // namespace

bool FilterParamSpec::apply(QVariantMap &map) const
{
    bool changed = false;
    for (const Key &k : d->keys) {
        // The const lookup does not detach the map, so a map that needs no change goes on sharing
        // its data with its copies.
        const auto it = map.constFind(k.name);
        if (it == map.constEnd())
            continue;
        const QVariant v = it.value();
        QVariant result;
        bool unchanged = false;
        bool drop = false;
        switch (k.type) {
        case Type::Bool:
            unchanged = v.userType() == QMetaType::Bool;
            if (!unchanged && isNumberType(v.userType())) {
                bool ok = true;
                // Text skips the number check because toBool() reads words: empty text, "0" and
                // "false" give false, anything else true. For real numbers the check sends NaN to
                // the default.
                if (v.userType() != QMetaType::QString && v.userType() != QMetaType::QByteArray) {
                    const double x = v.toDouble(&ok);
                    ok = ok && !std::isnan(x);
                }
                result = ok ? QVariant(v.toBool()) : k.defaultValue;
            } else if (!unchanged) {
                result = k.defaultValue;
            }
            break;
        case Type::Int:
        case Type::Real:
            result = boundNumber(k, v, unchanged);
            if (!unchanged && !result.isValid())
                result = k.defaultValue;
            break;
        case Type::Text: {
            const int longest = int(k.maximum);
            unchanged = v.userType() == QMetaType::QString && (longest <= 0 || v.toString().size() <= longest);
            if (!unchanged) {
                // Numbers are written out as text before the cut, so 12345 under a limit of 3
                // becomes "123". The cut applies to the default as well.
                result = v.userType() == QMetaType::QString || isNumberType(v.userType()) ? QVariant(v.toString())
                                                                                        : k.defaultValue;
                if (longest > 0 && result.toString().size() > longest)
                    result = result.toString().left(longest);
            }
            break;
        }
        case Type::Value:
            unchanged = v.userType() == k.metaType;
            if (!unchanged) {
                // convert() alters the variant it is called on, so it works on a copy.
                // canConvert() only compares types; the result of convert() tells whether this
                // value made it.
                QVariant converted = v;
                if (converted.canConvert(k.metaType) && converted.convert(k.metaType))
                    result = converted;
                else
                    result = k.defaultValue;
            }
            break;
        case Type::Pointer:
            // Only a plain void pointer stays; a typed pointer is removed too. The declared buffer
            // size and the required flag play no part here.
            unchanged = v.userType() == QMetaType::VoidStar;
            drop = !unchanged;
            break;
        case Type::Size:
            if (v.userType() == QMetaType::QSize) {
                const QSize bounded = boundSize(k, v.toSize());
                // A size with a side below 1 can come back from boundSize() equal to what went in
                // and then stays in the map.
                unchanged = bounded == v.toSize();
                result = bounded;
            } else {
                result = k.defaultValue;
            }
            break;
        }
        if (unchanged)
            continue;
        changed = true;
        // A default that is itself an invalid variant cannot stand in for the value, so the key is
        // removed and reads as missing.
        if (drop || !result.isValid())
            map.remove(k.name);
        else
            map.insert(k.name, result);
    }
    return changed;
}

QVariantMap FilterParamSpec::bounded(const QVariantMap &map) const
{
    // The copy shares its data with the argument until apply() writes to it, so the caller's map
    // is never altered.
    QVariantMap copy = map;
    apply(copy);
    return copy;
}

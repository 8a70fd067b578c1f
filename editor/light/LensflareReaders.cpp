// Reading a light-effect description and the written forms of its values.
#include "LensflareEngine.h"

#include "ProjectManager.h"

#include <QtMath>

#include <cstdint>

namespace LensflareEngine {

namespace {

bool isDefineReference(const QString &text)
{
    return !text.isEmpty() && text.at(0) == QLatin1Char('#');
}

// "#size" looks up "size"; an unknown name gives an invalid value, which converts to the number 0.
QVariant defineOf(const QVariantMap &defines, const QString &reference)
{
    return defines.value(reference.mid(1));
}

bool isText(const QVariant &v)
{
    return v.userType() == QMetaType::QString;
}

bool isList(const QVariant &v)
{
    return v.userType() == QMetaType::QVariantList;
}

// A trimmed text as a C-locale decimal number, 0 when it is none.
double textNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// Whole numbers only: "12.5" reads 0, and base 10 makes "010" read 10.
int textInteger(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// A comma text as a list: parts made only of decimal digits (any script's) are
// numbers, an empty part 0, every other part its trimmed text.
QVariantList commaList(const QString &text)
{
    QVariantList out;
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    out.reserve(parts.size());
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        double value = 0;
        bool digits = true;
        for (const QChar c : part) {
            if (!c.isDigit()) {
                digits = false;
                break;
            }
            value = value * 10 + c.digitValue();
        }
        out.append(digits ? QVariant(value) : QVariant(part));
    }
    return out;
}

// The thread's generator: a 64-bit counter through a mixing function, so that a
// seed restarts a sequence cheaply for every drawn instance.
struct LensflareRandomState {
    // A fixed start, so a thread that never calls seedRandom still draws the same sequence on each
    // run.
    uint64_t state = 0x853c49e6748fea9bULL;
};

// One state per thread: seeding affects the calling thread alone, and drawing needs no lock.
thread_local LensflareRandomState lensflareRandom;

// Flat around the middle, so even draws crowd near 0.5: 0.25 becomes 0.46875 and 0.75 becomes
// 0.53125.
double easeOutInQuart(double t)
{
    if (t < 0.5) {
        const double u = 2 * t - 1;
        return (1 - u * u * u * u) / 2;
    }
    const double u = 2 * t - 1;
    return u * u * u * u / 2 + 0.5;
}

// The opposite shape, steep in the middle, pushes draws to both ends: 0.25 becomes 0.03125 and
// 0.75 becomes 0.96875.
double easeInOutQuart(double t)
{
    if (t < 0.5)
        return 8 * t * t * t * t;
    const double u = t - 1;
    return 1 - 8 * u * u * u * u;
}

} // namespace

QVariantMap readLenFile(const QString &path)
{
    return JsonParser::readJsonFile(path);
}

QVariantList readControls(const QString &path)
{
    return readLenFile(path).value(QStringLiteral("controls")).toList();
}

QVariantMap prepareElement(const QVariantMap &element, const QVariantMap &description,
                           const QVariantMap &controlValues)
{
    const QVariantList controls = description.value(QStringLiteral("controls")).toList();
    const QVariantMap groups = description.value(QStringLiteral("groups")).toMap();
    // Controls come first, so the group step works on an element that already carries the user's
    // values.
    return makeGroupParams(makeControlParams(element, controls, controlValues), groups);
}

QVariantMap prepareResource(const QString &file, const QVariantMap &description,
                            const QVariantMap &controlValues)
{
    // Only "$name" refers to the description's resources; a plain file name gives an empty map, as
    // does an unknown name.
    if (!file.startsWith(QLatin1Char('$')))
        return QVariantMap();
    const QVariantMap resource
        = description.value(QStringLiteral("resources")).toMap().value(file.mid(1)).toMap();
    if (resource.isEmpty())
        return resource;
    return makeControlParams(resource, description.value(QStringLiteral("controls")).toList(), controlValues);
}

void seedRandom(unsigned int seed)
{
    // The seed fills the high half and is mixed into the low half, so neighbouring seeds start
    // from widely separated states.
    lensflareRandom.state = (uint64_t(seed) << 32) ^ 0x9e3779b97f4a7c15ULL ^ seed;
}

int nextRandom()
{
    // The counter wraps around in unsigned arithmetic, which is well defined; the lines below
    // scramble a copy, so the state itself advances by the same constant each time.
    uint64_t z = (lensflareRandom.state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Dropping 33 bits keeps the result within a non-negative int, which the modulo in getRandom
    // relies on.
    return int(z >> 33); // 31 bits: 0 .. 2147483647
}

double LensflareRange::getRandom() const
{
    const int r = nextRandom();
    // Dividing by the largest draw lets both 0 and 1 occur. Taking this path below 2 steps also
    // avoids dividing by zero further down; 5 steps give 0, 0.25, 0.5, 0.75 or 1.
    if (steps < 2)
        return r / 2147483647.0;
    return (r % steps) / (steps - 1.0);
}

double LensflareRange::getRange(double position, double defaultValue) const
{
    // An invalid range draws nothing, so it leaves the random sequence where it was.
    if (!valid)
        return defaultValue;
    // Drawn for every valid range, even for "uniform", which takes its value from position and
    // uses the draw only for the part that weight leaves over.
    const double base = getRandom();
    double d = base;
    if (distribution == QLatin1String("leftQuad"))
        d = base * base;
    else if (distribution == QLatin1String("right"))
        d = std::pow(base, 0.3333333333333333);
    else if (distribution == QLatin1String("rightQuad"))
        d = std::sqrt(base);
    else if (distribution == QLatin1String("center"))
        d = easeOutInQuart(base);
    else if (distribution == QLatin1String("both"))
        d = easeInOutQuart(base);
    else if (distribution == QLatin1String("uniform"))
        d = position;
    // Weight blends the shaped value with the plain draw. For 10 to 20, a draw of 0.5 and
    // "leftQuad" (0.25), weight 1 gives 12.5 and weight 0.5 gives 13.75.
    return minValue + (maxValue - minValue) * (d * weight + base * (1 - weight));
}

QString getObjectString(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                        const QString &defaultValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return defaultValue;
    const QString text = it->toString();
    if (isDefineReference(text)) {
        const QVariant define = defineOf(defines, text);
        if (isText(define))
            return define.toString();
        // A define that is not text is written with six decimals, so 3 becomes "3.000000".
        return QString::asprintf("%f", define.toDouble());
    }
    return text;
}

QColor getObjectColor(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                      const QColor &defaultValue)
{
    if (!object.contains(key))
        return defaultValue;
    const QString text = getObjectString(object, defines, key, QString());
    if (text.isEmpty())
        return defaultValue;
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return defaultValue;
    // Channels are held to 0..255: "300,-5,7" gives (255, 0, 7). Parts after the third are
    // ignored.
    return QColor(qBound(0, textInteger(parts.at(0)), 255), qBound(0, textInteger(parts.at(1)), 255),
                  qBound(0, textInteger(parts.at(2)), 255));
}

QVariantList getObjectList(const QVariantMap &object, const QVariantMap &defines, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return QVariantList();
    const QVariant &value = *it;
    // A real list is returned as it stands; references inside its entries are not looked up.
    if (isList(value))
        return value.toList();
    if (isNumber(value))
        return QVariantList{value};
    if (!isText(value))
        return QVariantList();
    QString text = value.toString();
    if (isDefineReference(text)) {
        // When the define is missing, the text stays "#name" and becomes a one-entry list, which
        // callers that need two entries turn down.
        const QVariant define = defineOf(defines, text);
        if (isText(define))
            text = define.toString();
        else if (isList(define))
            return define.toList();
        else if (isNumber(define))
            return QVariantList{define};
    }
    return commaList(text);
}

double getObjectDouble(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                       double defaultValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return defaultValue;
    const QVariant &value = *it;
    if (isText(value)) {
        const QString text = value.toString();
        if (isDefineReference(text)) {
            const QVariant define = defineOf(defines, text);
            if (isText(define))
                return textNumber(define.toString());
            if (isList(define)) {
                const QVariantList list = define.toList();
                return list.isEmpty() ? defaultValue : list.first().toDouble();
            }
            return define.toDouble();
        }
        // Text that is no number reads 0, not the default; the default stands for a missing key or
        // an empty list.
        return textNumber(text);
    }
    if (isList(value)) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? defaultValue : list.first().toDouble();
    }
    return value.toDouble();
}

// Multiplies into scale rather than setting it, so the caller must pass two initialised factors,
// and repeated calls add up as products. One number applies to both axes, two to x and y. It
// returns true whenever the key exists, even for an empty list that changes nothing.
bool getScaleValue(const QVariantMap &object, const QVariantMap &defines, double *scale)
{
    const QString key = QStringLiteral("scale");
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return false;
    const QVariant &value = *it;
    if (isList(value)) {
        const QVariantList list = value.toList();
        if (list.size() == 1) {
            scale[0] *= list.at(0).toDouble();
            scale[1] *= list.at(0).toDouble();
        } else if (list.size() >= 2) {
            scale[0] *= list.at(0).toDouble();
            scale[1] *= list.at(1).toDouble();
        }
    } else if (isText(value)) {
        const QStringList parts
            = getObjectString(object, defines, key, QString()).split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() == 1) {
            const double s = textNumber(parts.at(0));
            scale[0] *= s;
            scale[1] *= s;
        } else {
            scale[0] *= textNumber(parts.at(0));
            scale[1] *= textNumber(parts.at(1));
        }
    } else {
        scale[0] *= value.toDouble();
        scale[1] *= value.toDouble();
    }
    return true;
}

double getAniValue(const QVariantList &keyframes, double position, double defaultValue)
{
    // Keyframes are a flat run of key, value pairs with rising keys; an odd last entry is ignored.
    const int pairs = keyframes.size() / 2;
    if (pairs < 1)
        return defaultValue;
    auto keyAt = [&keyframes](int i) { return keyframes.at(2 * i).toDouble(); };
    auto valueAt = [&keyframes](int i) { return keyframes.at(2 * i + 1).toDouble(); };
    // If no key lies below 0 at the start, negative positions mirror: -0.25 reads as 0.25.
    if (keyAt(0) >= 0)
        position = std::abs(position);
    for (int i = 0; i < pairs; ++i) {
        if (i == 0 && position <= keyAt(0))
            return valueAt(0);
        // Past the last key its value holds. The default is reached only when the keys do not rise
        // or the position is not a number.
        if (i == pairs - 1)
            return position >= keyAt(i) ? valueAt(i) : defaultValue;
        const double k0 = keyAt(i);
        const double k1 = keyAt(i + 1);
        // For 0,1, 0.5,3 and position 0.25 the result is 1 + 0.25 * 2 / 0.5 = 2. The strict lower
        // bound means k1 is above k0 here, so equal keys never divide by zero; they make a jump
        // instead.
        if (k0 < position && position <= k1)
            return valueAt(i) + (position - k0) * (valueAt(i + 1) - valueAt(i)) / (k1 - k0);
    }
    return defaultValue;
}

double getAniValue(const QVariantMap &object, const QVariantMap &defines, const QString &key, double position,
                   double defaultValue)
{
    const QVariantList list = getObjectList(object, defines, key);
    if (list.size() < 2)
        return defaultValue;
    return getAniValue(list, position, defaultValue);
}

bool getRangeValue(const QVariantMap &object, const QVariantMap &defines, const QString &key,
                   LensflareRange &range)
{
    if (!object.contains(key))
        return false;
    const QVariantList list = getObjectList(object, defines, key);
    // Every refusal comes before the first write, so a false result leaves range untouched. On
    // success, fields the list is too short for keep the values they had.
    if (list.size() < 2)
        return false;
    range.minValue = list.at(0).toDouble();
    range.maxValue = list.at(1).toDouble();
    if (list.size() > 2)
        range.distribution = list.at(2).toString();
    if (list.size() > 3) {
        // The fourth entry's type decides its meaning: a number is the weight, held to 0..1, and
        // anything else is an option such as "ignore".
        if (isNumber(list.at(3))) {
            const double w = list.at(3).toDouble();
            range.weight = w > 1 ? 1.0 : (w > 0 ? w : 0.0);
        } else {
            range.option = list.at(3).toString();
        }
    }
    // Steps sit in the fifth place, so a list that sets them must fill the third and fourth as
    // well.
    if (list.size() > 4)
        range.steps = list.at(4).toInt();
    range.valid = true;
    return true;
}

// Goes by the stored type alone: text such as "5" and booleans do not count, although QVariant
// could convert them.
bool isNumber(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace LensflareEngine

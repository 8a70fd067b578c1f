/*
 * Turns the bytes of a gradient file into a tree of QVariant maps and lists, then reads that tree
 * back as names and stops. headerParse checks the fixed start and hands the list to VlLsT; from
 * there Discriptor picks an item class by type code, and ObjcT and VlLsT recurse through it. The
 * items share one GrdReadState, so a fault deep in the tree reaches the callers above, which test
 * failed() before using a result. headerParse has to run before numGradient and getStops, because
 * it fills mGradients; the stop functions only look things up in the tree.
 */
#include "GrdParser.h"

#include "ColorUtil.h"
#include "IMGColorProfile.h"

#include <QtEndian>
#include <QVariantMap>

#include <cmath>
#include <cstring>

namespace {

// The comma operator runs both registrations during static initialisation; the constant exists
// only to give them a place to run.
const bool parsedTypesRegistered = (qRegisterMetaType<QVector<QVariant>>("QVector<QVariant>"),
                                    qRegisterMetaType<QVector<char>>("QVector<char>"), true);

// The same key means different things by map: the type code in a typed value, the property key in
// a KeyValueT result, the object's own name in an ObjcT result.
const QString kName = QStringLiteral("name");
const QString kValue = QStringLiteral("value");
const QString kClass = QStringLiteral("tname");
const QString kProperty = QStringLiteral("property");

// Value bytes that every element of a list, or every item of an object, takes at
// least: a type code; a key length, a key code and a type code.
constexpr qint64 kListElementBytes = 4;
constexpr qint64 kObjectItemBytes = 8;

// The value of a typed-value map in a property map.
QVariant valueOf(const QVariantMap &properties, const QString &key)
{
    // A missing key or a value of another shape gives an empty map and then an invalid QVariant,
    // which converts to 0, 0.0 or an empty text. Callers rely on this and do not test for
    // presence.
    return properties.value(key).toMap().value(kValue);
}

// A double from the file as an int: false when it is not finite or beyond int.
bool truncated(double value, int *out)
{
    // The limits lie one beyond int and are excluded because the fraction is cut afterwards:
    // 2147483647.9 still becomes 2147483647. Converting a double outside int is undefined, so the
    // test has to come first.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return false;
    *out = int(std::trunc(value));
    return true;
}

// The integer of a value: a double converts only when finite and within int.
int integerOf(const QVariant &value)
{
    if (value.userType() == QMetaType::Double) {
        int i = 0;
        return truncated(value.toDouble(), &i) ? i : 0;
    }
    return value.toInt();
}

// Rejects instead of clamping: one channel outside 0..255 makes the whole colour invalid.
QColor rgbColor(int r, int g, int b)
{
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return QColor();
    return QColor(r, g, b, 255);
}

// Location and midpoint, common to both kinds of stop.
GradientEngine::pvtSliderHandle stopPosition(const QVariantMap &properties)
{
    // The file's midpoint is a percentage between two stops, while the handle stores the offset
    // from the middle: 50 becomes 0, and the limits 5 and 95 become -45 and 45. A missing midpoint
    // reads as 0 and so ends at -45.
    GradientEngine::pvtSliderHandle h;
    // Out of range, a midpoint lands on a neighbour stop (where QGradient mixes the
    // two colours) and a location outside 0..1 is dropped by QGradient.
    h.midpoint = qBound(5, integerOf(valueOf(properties, QStringLiteral("Mdpn"))), 95) - 50;
    // The file counts locations in 4096ths and the handle in percent: 1024 becomes 25.0. The clamp
    // also keeps location * 100 at or below 409600, well within int.
    const int location = qBound(0, integerOf(valueOf(properties, QStringLiteral("Lctn"))), 4096);
    h.location = float(location * 100 * (1.0 / 4096));
    return h;
}

} // namespace

namespace GradientEngine {

bool BaseT::readExactly(QIODevice &device, char *data, qint64 n)
{
    // A short read is a fault too, so callers can use the buffer whenever this returns true.
    if (n < 0 || device.read(data, n) != n) {
        mState.failed = true;
        return false;
    }
    return true;
}

bool BaseT::fits(QIODevice &device, qint64 count, qint64 unitSize) const
{
    // Counts are signed in the file, so a negative one is refused here. The product is taken in 64
    // bits: 2147483647 units of 8 bytes would overflow an int and could appear to fit.
    return count >= 0 && count * unitSize <= device.bytesAvailable();
}

int BaseT::readIdentifierLength(QIODevice &device)
{
    // A stored 0 followed by "Grdn" gives 4. A negative length is passed on as it is and refused
    // by the fits() check in StringT.
    const int length = LongT(mState)._parse(device).toInt();
    if (failed())
        return -1;
    return length == 0 ? 4 : length;
}

QVariant StringT::_parse(QIODevice &device)
{
    if (!fits(device, mLength, 1))
        return fail();
    QByteArray bytes(mLength, Qt::Uninitialized);
    if (!readExactly(device, bytes.data(), mLength))
        return QVariant();
    // The device has moved on by the full mLength even when the text ends earlier. Trailing spaces
    // are kept, which is why lookups use padded keys such as "Nm  ".
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);
}

QVariant UnicodeT::_parse(QIODevice &device)
{
    // This has to precede mCount * 2: it bounds the product by the bytes left, which headerParse's
    // size limit keeps within int.
    if (!fits(device, mCount, 2))
        return fail();
    QByteArray bytes(mCount * 2, Qt::Uninitialized);
    if (!readExactly(device, bytes.data(), bytes.size()))
        return QVariant();
    QString text(mCount, Qt::Uninitialized);
    int end = mCount;
    // The loop does not stop at a zero, so the last one decides: the units A, 0, B, 0 give end = 3
    // and keep the inner zero. Without a zero unit the full text stays.
    for (int i = 0; i < mCount; ++i) {
        const ushort unit = qFromBigEndian<quint16>(bytes.constData() + 2 * i);
        text[i] = QChar(unit);
        if (unit == 0)
            end = i;
    }
    text.truncate(end);
    return text;
}

QVariant LongT::_parse(QIODevice &device)
{
    char bytes[4];
    if (!readExactly(device, bytes, 4))
        return QVariant();
    // The result is signed. After a fault the invalid QVariant would read as a plain 0, so callers
    // check failed() before trusting a count.
    return qFromBigEndian<qint32>(bytes);
}

QVariant DoubT::_parse(QIODevice &device)
{
    char bytes[8];
    if (!readExactly(device, bytes, 8))
        return QVariant();
    // The bytes are swapped as an integer and the bits then copied into the double. NaN and
    // infinity pass through unchanged; the functions that build stops filter them.
    const quint64 bits = qFromBigEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QVariant BoolT::_parse(QIODevice &device)
{
    char byte;
    if (!readExactly(device, &byte, 1))
        return QVariant();
    // Going through uchar keeps the result in 0..255 where plain char is signed.
    return int(uchar(byte));
}

QVariant TextT::_parse(QIODevice &device)
{
    mCount = LongT(mState)._parse(device).toInt();
    if (failed())
        return QVariant();
    return UnicodeT(mState, mCount)._parse(device);
}

QVariant UntFT::_parse(QIODevice &device)
{
    // The unit has to be read to reach the number, but the tree gets the bare double, so
    // percentages and angles look alike to its readers.
    mUnit = StringT(mState, 4)._parse(device).toString();
    if (failed())
        return QVariant();
    return DoubT(mState)._parse(device);
}

QVariant EnumT::_parse(QIODevice &device)
{
    // Both identifiers carry their own length, so the type must be read in full before the value's
    // length can be found.
    const int typeLength = readIdentifierLength(device);
    if (failed())
        return QVariant();
    mType = StringT(mState, typeLength)._parse(device).toString();
    if (failed())
        return QVariant();
    const int valueLength = readIdentifierLength(device);
    if (failed())
        return QVariant();
    return StringT(mState, valueLength)._parse(device);
}

QVariant TdtdT::_parse(QIODevice &device)
{
    mCount = LongT(mState)._parse(device).toInt();
    if (failed())
        return QVariant();
    if (!fits(device, mCount, 1))
        return fail();
    QVector<char> data(mCount);
    if (!readExactly(device, data.data(), mCount))
        return QVariant();
    return QVariant::fromValue(data);
}

QVariant ObjcT::_parse(QIODevice &device)
{
    // Bounds the recursion through Discriptor. Lists and objects share the counter, so 32 levels
    // of either kind are accepted and the next one is a fault. Returning before the increment
    // leaves the depth balanced.
    if (mState.depth >= kMaxDepth)
        return fail();
    ++mState.depth;
    QVariant result;
    // The one-pass loop lets each failure break to a single exit, where the depth is lowered
    // again. The result stays invalid unless the object was read completely.
    do {
        const int nameCount = LongT(mState)._parse(device).toInt();
        if (failed())
            break;
        if (nameCount != 0) {
            mName = UnicodeT(mState, nameCount)._parse(device).toString();
            if (failed())
                break;
        }
        const int classLength = readIdentifierLength(device);
        if (failed())
            break;
        mClass = StringT(mState, classLength)._parse(device).toString();
        if (failed())
            break;
        mCount = LongT(mState)._parse(device).toInt();
        if (failed())
            break;
        if (!fits(device, mCount, kObjectItemBytes)) {
            fail();
            break;
        }
        QVariantMap properties;
        for (int i = 0; i < mCount && !failed(); ++i) {
            const int keyLength = readIdentifierLength(device);
            if (failed())
                break;
            const QVariantMap item = KeyValueT(mState, keyLength)._parse(device).toMap();
            // What is stored is the typed-value map from Discriptor, the shape valueOf unwraps. If
            // a key occurs twice, the later item replaces the earlier one.
            if (!failed())
                properties.insert(item.value(kName).toString(), item.value(kValue));
        }
        if (failed())
            break;
        result = QVariantMap{{kName, mName}, {kClass, mClass}, {kProperty, properties}};
    } while (false);
    --mState.depth;
    return result;
}

QVariant VlLsT::_parse(QIODevice &device)
{
    if (mState.depth >= kMaxDepth)
        return fail();
    mCount = LongT(mState)._parse(device).toInt();
    if (failed())
        return QVariant();
    if (!fits(device, mCount, kListElementBytes))
        return fail();
    // Raised only after the checks above, so their early returns need no matching decrement.
    ++mState.depth;
    QVector<QVariant> items;
    for (int i = 0; i < mCount; ++i) {
        QVariant item = Discriptor(mState)._parse(device);
        // Elements completed before a fault are kept; the caller sees the fault.
        if (failed())
            break;
        items.append(item);
    }
    --mState.depth;
    // Unlike the other items, a list returns what it has after a fault. Only headerParse benefits,
    // as it calls this directly: a fault in the third gradient leaves two. For a nested list,
    // Discriptor discards the partial result.
    return QVariant::fromValue(items);
}

QVariant KeyValueT::_parse(QIODevice &device)
{
    mKey = StringT(mState, mKeyLength)._parse(device).toString();
    if (failed())
        return QVariant();
    const QVariant value = Discriptor(mState)._parse(device);
    if (failed())
        return QVariant();
    return QVariantMap{{kName, mKey}, {kValue, value}};
}

QVariant Discriptor::_parse(QIODevice &device)
{
    mType = StringT(mState, 4)._parse(device).toString();
    if (failed())
        return QVariant();
    QVariant value;
    bool known = true;
    if (mType == QLatin1String("Objc"))
        value = ObjcT(mState)._parse(device);
    else if (mType == QLatin1String("VlLs"))
        value = VlLsT(mState)._parse(device);
    else if (mType == QLatin1String("doub"))
        value = DoubT(mState)._parse(device);
    else if (mType == QLatin1String("UntF"))
        value = UntFT(mState)._parse(device);
    else if (mType == QLatin1String("TEXT"))
        value = TextT(mState)._parse(device);
    else if (mType == QLatin1String("enum"))
        value = EnumT(mState)._parse(device);
    else if (mType == QLatin1String("long"))
        value = LongT(mState)._parse(device);
    else if (mType == QLatin1String("bool"))
        value = BoolT(mState)._parse(device);
    else if (mType == QLatin1String("tdtd"))
        value = TdtdT(mState)._parse(device);
    else
        known = false;
    if (failed())
        return QVariant();
    // For an unknown code the value entry is left out, so valueOf later yields an invalid
    // QVariant, read as 0 or empty text.
    QVariantMap result{{kName, mType}};
    if (known)
        result.insert(kValue, value);
    return result;
}

GrdParser::GrdParser(const QString &path, QObject *parent)
    : QObject(parent)
    , mFile(path)
    , mDevice(&mFile)
{
    if (!path.isEmpty())
        mFile.open(QIODevice::ReadOnly);
}

// The device is only borrowed and has to outlive the parser. mFile stays closed, so the destructor
// leaves the caller's device open.
GrdParser::GrdParser(QIODevice &device, QObject *parent)
    : QObject(parent)
    , mDevice(&device)
{
}

GrdParser::~GrdParser()
{
    if (mFile.isOpen())
        mFile.close();
}

bool GrdParser::headerParse()
{
    if (!mDevice->isOpen())
        return false;
    // Reset before the checks, so a file that is turned down gives an empty list and not the one
    // from an earlier call.
    mGradients = QVariant::fromValue(QVector<QVariant>());
    if (mDevice->size() > kMaxFileSize || !mDevice->seek(0))
        return true;
    // Only the descriptor form is read: "8BGR", file version 5, descriptor version
    // 16. Other files, and the older binary versions, give no gradients.
    char head[10];
    // The order matters: head is compared only once it has been filled, and the seek to the list
    // happens only when the versions match.
    if (mDevice->read(head, 10) != 10 || std::memcmp(head, "8BGR", 4) != 0 || qFromBigEndian<quint16>(head + 4) != 5
        || qFromBigEndian<quint32>(head + 6) != 16 || !mDevice->seek(32))
        return true;
    GrdReadState state;
    // The list's key and type code are not compared with anything.
    StringT(state, 4)._parse(*mDevice);
    // With these two 4-byte codes consumed, the position is 40, where the list's count starts;
    // that is why VlLsT is called directly and not through Discriptor.
    StringT(state, 4)._parse(*mDevice);
    if (state.failed)
        return true;
    const QVariant list = VlLsT(state)._parse(*mDevice);
    if (list.isValid())
        mGradients = list;
    return true;
}

// Counts list elements, including those that are not gradients, so that the numbers match the
// indexes getStops takes.
int GrdParser::numGradient() const
{
    return mGradients.value<QVector<QVariant>>().size();
}

bool GrdParser::getStops(int index, QString &name, QVector<pvtSliderHandle> &colorStops,
                         QVector<pvtSliderHandle> &opacityStops) const
{
    const QVector<QVariant> list = mGradients.value<QVector<QVariant>>();
    if (index < 0 || index >= list.size())
        return false;
    const QVariantMap element = list.at(index).toMap();
    if (element.value(kName).toString() != QLatin1String("Objc"))
        return true;
    // A gradient is wrapped twice: the list element is a "Grdn" object whose "Grad" property holds
    // another "Grdn" object, and only the inner one has the name and stops.
    const QVariantMap outer = element.value(kValue).toMap();
    if (outer.value(kClass).toString() != QLatin1String("Grdn"))
        return true;
    const QVariantMap inner = valueOf(outer.value(kProperty).toMap(), QStringLiteral("Grad")).toMap();
    if (inner.value(kClass).toString() != QLatin1String("Grdn"))
        return true;
    const QVariantMap properties = inner.value(kProperty).toMap();
    name = valueOf(properties, QStringLiteral("Nm  ")).toString();
    // Stops are appended in file order without sorting; a missing list simply adds none.
    for (const QVariant &stop : valueOf(properties, QStringLiteral("Clrs")).value<QVector<QVariant>>())
        colorStops.append(colorStop(stop));
    for (const QVariant &stop : valueOf(properties, QStringLiteral("Trns")).value<QVector<QVariant>>())
        opacityStops.append(opacityStop(stop));
    return true;
}

pvtSliderHandle GrdParser::colorStop(const QVariant &stop)
{
    // Unwraps the typed value to its object and then to the properties. Anything else ends as an
    // empty map, so the position falls back to location 0 and midpoint -45.
    const QVariantMap properties = stop.toMap().value(kValue).toMap().value(kProperty).toMap();
    pvtSliderHandle h = stopPosition(properties);
    const QVariantMap color = valueOf(properties, QStringLiteral("Clr ")).toMap();
    const QString model = color.value(kClass).toString();
    const QVariantMap components = color.value(kProperty).toMap();
    // A component (a percent scaled to 0..255) cut toward zero; false when it cannot be an int.
    const auto component = [&components](const char *key, bool percent, int *out) {
        // Scaling comes before cutting: 50 percent is 127.5 and becomes 127. A missing component
        // counts as 0.
        const double value = valueOf(components, QLatin1String(key)).toDouble();
        return truncated(percent ? value * 255 / 100 : value, out);
    };
    int r = 0, g = 0, b = 0;
    // Stops that follow the painting colours take the editor's: black in front,
    // white behind.
    const QString type = valueOf(properties, QStringLiteral("Type")).toString();
    if (type == QLatin1String("FrgC")) {
        h.color = QColor(0, 0, 0, 255);
    } else if (type == QLatin1String("BckC")) {
        h.color = QColor(255, 255, 255, 255);
    } else if (model == QLatin1String("CMYC")) {
        int c, m, y, k;
        // The variables start unset, and the && chain makes sure the conversion runs only when all
        // four have been filled.
        if (component("Cyn ", true, &c) && component("Mgnt", true, &m) && component("Ylw ", true, &y)
            && component("Blck", true, &k)) {
            IMG::ColorProfile::CmykToRgb(c, m, y, k, r, g, b);
            h.color = rgbColor(r, g, b);
        }
    } else if (model == QLatin1String("RGBC")) {
        if (component("Rd  ", false, &r) && component("Grn ", false, &g) && component("Bl  ", false, &b))
            h.color = rgbColor(r, g, b);
    } else if (model == QLatin1String("HSBC")) {
        int hue, s, v;
        // Hue is passed on as the stored number, while saturation and brightness are scaled from
        // percent to 0..255.
        if (component("H   ", false, &hue) && component("Strt", true, &s) && component("Brgh", true, &v)) {
            ColorUtil::HsvToRgb(hue, s, v, r, g, b);
            h.color = rgbColor(r, g, b);
        }
    } else if (model == QLatin1String("LbCl")) {
        const double l = valueOf(components, QStringLiteral("Lmnc")).toDouble();
        const double a = valueOf(components, QStringLiteral("A   ")).toDouble();
        const double bb = valueOf(components, QStringLiteral("B   ")).toDouble();
        // NaN has no order, so qBound cannot be relied on to contain it; it has to be ruled out
        // before clamping.
        if (std::isfinite(l) && std::isfinite(a) && std::isfinite(bb)) {
            ColorUtil::LabToRgb(float(qBound(0.0, l, 100.0)), float(qBound(-128.0, a, 127.0)),
                                float(qBound(-128.0, bb, 127.0)), r, g, b);
            // Lab can describe colours outside RGB, so the channels are clamped here to the
            // nearest limit where rgbColor would otherwise give an invalid colour.
            h.color = rgbColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    } else if (model == QLatin1String("Grsc")) {
        // Grey as ink: 0 percent is white.
        const double ink = valueOf(components, QStringLiteral("Gry ")).toDouble();
        if (std::isfinite(ink)) {
            // Rounded, not cut as in component: 50 percent ink gives 127.5 and so level 128, and
            // 100 percent gives 0.
            const int level = int(std::lround(255 - qBound(0.0, ink, 100.0) * 255 / 100));
            h.color = rgbColor(level, level, level);
        }
    } else if (model == QLatin1String("BkCl")) {
        // The file names a colour of a colour book but does not describe it.
        h.color = QColor(128, 128, 128, 255);
    }
    return h;
}

pvtSliderHandle GrdParser::opacityStop(const QVariant &stop)
{
    const QVariantMap properties = stop.toMap().value(kValue).toMap().value(kProperty).toMap();
    pvtSliderHandle h = stopPosition(properties);
    double opacity = valueOf(properties, QStringLiteral("Opct")).toDouble();
    // An opacity that is not finite becomes fully transparent; others are clamped, so 120 counts
    // as 100.
    opacity = std::isfinite(opacity) ? qBound(0.0, opacity, 100.0) : 0.0;
    // Opacity travels in the alpha channel of a white colour, cut toward zero: 50 percent gives
    // alpha 127.
    h.color = QColor(255, 255, 255, int(std::trunc(opacity * 255 / 100)));
    return h;
}

QByteArray GrdParser::getString(int n)
{
    // Refusing before the read leaves the position where it was when too few bytes remain.
    if (n < 0 || n > mDevice->bytesAvailable())
        return QByteArray();
    QByteArray bytes = mDevice->read(n);
    if (bytes.size() != n)
        return QByteArray();
    // The position has already moved by n bytes, so those after the zero are skipped, not left for
    // the next call.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

} // namespace GradientEngine

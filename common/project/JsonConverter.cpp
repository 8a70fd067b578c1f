/*
 * Turns variants into typed JSON objects and back. Writing picks a branch by the variant's type: a
 * switch over the built-in types, then conversion tests for transforms and gradients, then the
 * registered types, then the caller's handler. Reading follows a similar chain by type name.
 * Lists, maps, gradients and registered types recurse through the same two functions, while the
 * top level of a map is a plain JSON object whose members are typed values. The list of registered
 * types is shared by all callers and guarded by a lock; a type must be registered before a
 * conversion that needs it.
 */
#include "JsonConverter.h"

#include <QDebug>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLine>
#include <QReadWriteLock>
#include <QRect>
#include <QTransform>
#include <QVector>

namespace {
// ProjectReader's search for pictures spells these two keys out itself, so a change here has to be
// made there too, and documents already saved would no longer read.
const QString kType = QStringLiteral("_t");
const QString kValue = QStringLiteral("_v");

struct Registry
{
    QReadWriteLock lock;
    QVector<JsonConverter::ValueType> types;
};

// Built on the first call, so a type can be registered during static initialization of another
// source file, whatever order those files are initialized in.
Registry &registry()
{
    static Registry r;
    return r;
}

// Returns a copy, so the lock is released before the caller runs toForm or fromForm. Those
// conversions recurse and may come back here, or even register a type, which would deadlock if the
// read lock were still held.
QVector<JsonConverter::ValueType> registeredTypes()
{
    Registry &r = registry();
    QReadLocker locker(&r.lock);
    return r.types;
}

QJsonObject typed(const QString &type, const QJsonValue &value)
{
    QJsonObject o;
    o.insert(kType, type);
    o.insert(kValue, value);
    return o;
}

// Reals inside texts keep six significant digits ('g' form, C locale).
QString real(double v)
{
    // For example, 1234.5678 becomes "1234.57". Plain double and float variants do not pass
    // through here; they are written with QVariant::toString.
    return QStringLiteral("%1").arg(v);
}

QString integer(qint64 v)
{
    return QString::number(v);
}

// The comma is free to act as separator because real() writes a decimal point whatever the user's
// locale is.
QString joined(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char(','));
}

// The first n parts of a geometry text, or an empty list when it has fewer.
QStringList partsOf(const QString &text, int n)
{
    // Empty parts are kept so that later numbers stay in their places: "1,,3,4" still has four
    // parts, and the empty one reads as 0. Parts beyond the first n are ignored.
    QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() < n)
        return {};
    return parts.mid(0, n);
}

// Writes the stops alone, as position and colour pairs; the kind of gradient, its geometry and its
// spread are not kept. The colour is the decimal ARGB value, so opaque black at 0 and opaque white
// at 1 give "0,4278190080,1,4294967295". Qt reports those same two stops for a gradient that has
// none set.
QString gradientText(const QGradient &g)
{
    QStringList parts;
    for (const QGradientStop &stop : g.stops())
        parts << QStringLiteral("%1,%2").arg(real(stop.first)).arg(stop.second.rgba());
    return parts.join(QLatin1Char(','));
}

QGradient gradientFromText(const QString &text)
{
    QGradient g;
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // Positions and colours must pair up. Empty text splits into one empty part, so it also ends
    // here and gives a default gradient.
    if (parts.size() % 2 != 0)
        return g;
    QGradientStops stops;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const double pos = parts.at(i).toDouble();
        // A stop outside 0 to 1 is dropped together with its colour, and the others are kept. A
        // position that parses as NaN fails both comparisons and is dropped too.
        if (pos >= 0.0 && pos <= 1.0)
            stops.append({pos, QColor::fromRgba(parts.at(i + 1).toUInt(nullptr, 10))});
    }
    g.setStops(stops);
    return g;
}

// *matched says whether the type name is known here, not whether the text was good. A known type
// with too few numbers still matches and gives its fallback value, so the caller stops looking:
// "rect" with "10,20,300" yields a null QRect.
QVariant readGeometry(const QString &type, const QString &text, bool *matched)
{
    *matched = true;
    if (type == QLatin1String("rect")) {
        const QStringList p = partsOf(text, 4);
        return p.isEmpty() ? QRect() : QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
    }
    if (type == QLatin1String("rectf")) {
        const QStringList p = partsOf(text, 4);
        return p.isEmpty() ? QRectF(0, 0, 0, 0)
                           : QRectF(p[0].toDouble(), p[1].toDouble(), p[2].toDouble(), p[3].toDouble());
    }
    if (type == QLatin1String("size")) {
        const QStringList p = partsOf(text, 2);
        return p.isEmpty() ? QSize(-1, -1) : QSize(p[0].toInt(), p[1].toInt());
    }
    if (type == QLatin1String("sizef")) {
        const QStringList p = partsOf(text, 2);
        return p.isEmpty() ? QSizeF(-1, -1) : QSizeF(p[0].toDouble(), p[1].toDouble());
    }
    if (type == QLatin1String("line")) {
        const QStringList p = partsOf(text, 4);
        return p.isEmpty() ? QLine() : QLine(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
    }
    if (type == QLatin1String("linef")) {
        const QStringList p = partsOf(text, 4);
        return p.isEmpty() ? QLineF() : QLineF(p[0].toDouble(), p[1].toDouble(), p[2].toDouble(), p[3].toDouble());
    }
    if (type == QLatin1String("point")) {
        const QStringList p = partsOf(text, 2);
        return p.isEmpty() ? QPoint() : QPoint(p[0].toInt(), p[1].toInt());
    }
    if (type == QLatin1String("pointf")) {
        const QStringList p = partsOf(text, 2);
        return p.isEmpty() ? QPointF() : QPointF(p[0].toDouble(), p[1].toDouble());
    }
    // The text is the family name, the one property that is written; size and weight take Qt's
    // defaults through -1.
    if (type == QLatin1String("font"))
        return QFont(text, -1, -1, false);
    if (type == QLatin1String("transform")) {
        const QStringList p = partsOf(text, 9);
        if (p.isEmpty())
            return QTransform();
        qreal m[9];
        // Row order, m11 m12 m13 m21 and so on, has to agree with the order in
        // convertVariantToJson. The numbers are parsed with float precision.
        for (int i = 0; i < 9; ++i)
            m[i] = qreal(p[i].toFloat());
        return QTransform(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    }
    *matched = false;
    return QVariant();
}

// Each branch returns the exact C++ type that was written, so an int does not come back as a
// longlong. Text that is not a number, or is out of range for the type, gives 0, and a bool is
// true for the exact text "true" alone.
QVariant readScalar(const QString &type, const QString &text, bool *matched)
{
    *matched = true;
    if (type == QLatin1String("bool"))
        return text == QLatin1String("true");
    if (type == QLatin1String("int"))
        return text.toInt(nullptr, 10);
    if (type == QLatin1String("uint"))
        return text.toUInt(nullptr, 10);
    if (type == QLatin1String("longlong"))
        return text.toLongLong(nullptr, 10);
    if (type == QLatin1String("ulonglong"))
        return text.toULongLong(nullptr, 10);
    if (type == QLatin1String("double"))
        return text.toDouble();
    if (type == QLatin1String("float"))
        return QVariant::fromValue(text.toFloat());
    // The text is the decimal UTF-16 code, so "65" is the letter A. The cast keeps the low 16
    // bits: 65601 is 65536 + 65 and gives A as well.
    if (type == QLatin1String("char"))
        return QChar(ushort(text.toUInt()));
    if (type == QLatin1String("string"))
        return text;
    *matched = false;
    return QVariant();
}
} // namespace

JsonConverter::ResourceHandler::~ResourceHandler() = default;

// The static makes the registration run once, even when several threads ask at the same time;
// later calls return the stored id.
int JsonConverter::gradientMetaTypeId()
{
    static const int id = qRegisterMetaType<QGradient>("QGradient");
    return id;
}

void JsonConverter::registerValueType(const ValueType &type)
{
    Registry &r = registry();
    QWriteLocker locker(&r.lock);
    // A replaced entry keeps its place in the list. The place matters because the conversions take
    // the first entry that matches.
    for (ValueType &t : r.types) {
        if (t.name == type.name) {
            t = type;
            return;
        }
    }
    r.types.append(type);
}

// Returns an empty object when nothing can write the value, and callers test for that. key serves
// the warning text alone. The switch compares exact types, while the tests after it ask
// canConvert, which also accepts types convertible to the wanted one, so their order decides who
// gets such a value.
QJsonObject JsonConverter::convertVariantToJson(const QVariant &value, const QString &key, ResourceHandler *handler)
{
    switch (int(value.userType())) {
    case QMetaType::Bool:
        return typed(QStringLiteral("bool"), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::Int:
        return typed(QStringLiteral("int"), value.toString());
    case QMetaType::UInt:
        return typed(QStringLiteral("uint"), value.toString());
    case QMetaType::LongLong:
        return typed(QStringLiteral("longlong"), value.toString());
    case QMetaType::ULongLong:
        return typed(QStringLiteral("ulonglong"), value.toString());
    case QMetaType::Double:
        return typed(QStringLiteral("double"), value.toString());
    case QMetaType::Float:
        return typed(QStringLiteral("float"), value.toString());
    // Written as a number, so that half of a surrogate pair, which is not valid text by itself,
    // survives the trip through JSON.
    case QMetaType::QChar:
        return typed(QStringLiteral("char"), QStringLiteral("%1").arg(value.toChar().unicode()));
    case QMetaType::QString:
        return typed(QStringLiteral("string"), value.toString());
    case QMetaType::QVariantMap:
        return typed(QStringLiteral("map"), mapToJson(value.toMap(), handler));
    // An element that cannot be written stays in the array as an empty object. It reads back as an
    // invalid variant, so the elements after it keep their index.
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(convertVariantToJson(element, key, handler));
        return typed(QStringLiteral("list"), array);
    }
    case QMetaType::QStringList:
        return typed(QStringLiteral("stringlist"), QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return typed(QStringLiteral("rect"), joined({integer(r.x()), integer(r.y()), integer(r.width()), integer(r.height())}));
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return typed(QStringLiteral("rectf"), joined({real(r.x()), real(r.y()), real(r.width()), real(r.height())}));
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return typed(QStringLiteral("size"), joined({integer(s.width()), integer(s.height())}));
    }
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        return typed(QStringLiteral("sizef"), joined({real(s.width()), real(s.height())}));
    }
    case QMetaType::QLine: {
        const QLine l = value.toLine();
        return typed(QStringLiteral("line"), joined({integer(l.x1()), integer(l.y1()), integer(l.x2()), integer(l.y2())}));
    }
    case QMetaType::QLineF: {
        const QLineF l = value.toLineF();
        return typed(QStringLiteral("linef"), joined({real(l.x1()), real(l.y1()), real(l.x2()), real(l.y2())}));
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return typed(QStringLiteral("point"), joined({integer(p.x()), integer(p.y())}));
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return typed(QStringLiteral("pointf"), joined({real(p.x()), real(p.y())}));
    }
    case QMetaType::QFont:
        return typed(QStringLiteral("font"), value.value<QFont>().family());
    default:
        break;
    }

    if (value.canConvert(QMetaType::QTransform)) {
        const QTransform t = value.value<QTransform>();
        return typed(QStringLiteral("transform"),
                     joined({real(t.m11()), real(t.m12()), real(t.m13()), real(t.m21()), real(t.m22()),
                             real(t.m23()), real(t.m31()), real(t.m32()), real(t.m33())}));
    }
    // Unlike the geometry types, whose form is bare text, a gradient's form is itself a typed
    // string: {"_t": "gradient", "_v": {"_t": "string", "_v": "0,..."}}. The reader relies on this
    // nesting.
    if (value.canConvert(gradientMetaTypeId()))
        return typed(QStringLiteral("gradient"),
                     convertVariantToJson(gradientText(value.value<QGradient>()), key, handler));
    // The form goes through the whole conversion again with the same handler, so it may hold
    // lists, maps or images. toForm must not return a value that matches its own entry, or the
    // recursion would not end.
    for (const ValueType &type : registeredTypes()) {
        if (value.canConvert(type.metaTypeId))
            return typed(type.name, convertVariantToJson(type.toForm(value), key, handler));
    }
    // The replacement is converted without a handler, so it must be something the converter writes
    // by itself, such as a string naming the stored resource. This also keeps the handler from
    // being called again for its own result.
    if (handler) {
        QString typeName;
        QVariant replacement;
        if (handler->convertToJson(value, typeName, replacement))
            return typed(typeName, convertVariantToJson(replacement, key, nullptr));
    }
    qWarning() << "Unknown type: key:" << key << "type:" << value.typeName();
    return QJsonObject();
}

QJsonObject JsonConverter::mapToJson(const QVariantMap &map, ResourceHandler *handler)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QJsonObject value = convertVariantToJson(it.value(), it.key(), handler);
        // A value that cannot be written loses its key altogether, unlike a list element, which
        // keeps its place.
        if (!value.isEmpty())
            object.insert(it.key(), value);
    }
    return object;
}

// The type name alone chooses the branch. A missing "_t", or one that is not a string, counts as
// an empty name, which no built-in type has.
QVariant JsonConverter::convertJsonToVariant(const QJsonObject &object, ResourceHandler *handler)
{
    const QJsonValue t = object.value(kType);
    const QString type = t.isString() ? t.toString() : QString();
    const QJsonValue v = object.value(kValue);

    bool matched = false;
    // toString gives an empty string for a form that is not a JSON string, so {"_t": "int", "_v":
    // 5} reads as 0, whereas "_v": "5" reads as 5.
    QVariant result = readScalar(type, v.toString(), &matched);
    if (matched)
        return result;
    result = readGeometry(type, v.toString(), &matched);
    if (matched)
        return result;

    if (type == QLatin1String("map"))
        return v.isObject() ? jsonToMap(v.toObject(), handler) : QVariantMap();
    if (type == QLatin1String("list")) {
        QVariantList list;
        if (v.isArray()) {
            for (const QJsonValue &element : v.toArray()) {
                // Elements that are not objects are skipped, which moves later ones forward. In a
                // stringlist, by contrast, an element that is not a string becomes an empty string
                // and keeps its place.
                if (element.isObject())
                    list.append(convertJsonToVariant(element.toObject(), handler));
            }
        }
        return list;
    }
    if (type == QLatin1String("stringlist")) {
        QStringList list;
        if (v.isArray()) {
            for (const QJsonValue &element : v.toArray())
                list.append(element.toString());
        }
        return list;
    }
    // Writing uses the first name; the second is accepted on reading alone. A form that is not an
    // object still gives a variant of gradient type, holding a default gradient. The variant
    // copies g, so pointing at the local is fine.
    if (type == QLatin1String("gradient") || type == QLatin1String("QGradient")) {
        QGradient g;
        if (v.isObject())
            g = gradientFromText(convertJsonToVariant(v.toObject(), handler).toString());
        return QVariant(gradientMetaTypeId(), &g);
    }
    for (const ValueType &vt : registeredTypes()) {
        if (type == vt.name || (!vt.alias.isEmpty() && type == vt.alias)) {
            if (v.isObject())
                return vt.fromForm(convertJsonToVariant(v.toObject(), handler));
            // A null pointer makes a default-constructed value of the registered type, so the
            // caller still gets the type it expects.
            return QVariant(vt.metaTypeId, nullptr);
        }
    }
    if (handler) {
        // Mirrors the writing side: the reference is read without the handler, and the handler
        // then gets the plain value, for example an entry name, along with the type name.
        const QVariant nested = convertJsonToVariant(v.toObject(), nullptr);
        QVariant resolved;
        if (handler->convertFromJson(nested, type, resolved))
            return resolved;
    }
    qWarning() << "Unknown type: " << type;
    return QVariant();
}

QVariantMap JsonConverter::jsonToMap(const QJsonObject &object, ResourceHandler *handler)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Members that are not objects carry no type and are skipped. A typed member of unknown
        // type does enter the map, as an invalid variant.
        if (it.value().isObject())
            map.insert(it.key(), convertJsonToVariant(it.value().toObject(), handler));
    }
    return map;
}

// The outermost map is written without a "_t" of its own, so the text has to be read back with
// jsonToMap, as jsonStringToMap does, and not with convertJsonToVariant.
QString JsonConverter::mapToJsonString(const QVariantMap &map, bool compact, ResourceHandler *handler)
{
    const QJsonDocument doc(mapToJson(map, handler));
    return QString::fromUtf8(doc.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented));
}

QVariantMap JsonConverter::jsonStringToMap(const QString &text, ResourceHandler *handler)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return QVariantMap();
    return jsonToMap(doc.object(), handler);
}

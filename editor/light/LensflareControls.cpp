// User control values mapped into the keys of a light effect's elements.
#include "LensflareEngine.h"

namespace LensflareEngine {

namespace {

// A suffix after the control name ("%size-10") as a number; text that is not
// one counts 0.
double lensflareSuffixReal(const QString &suffix)
{
    // The flag is tested so that the result for bad text is settled here.
    bool ok = false;
    const double v = suffix.toDouble(&ok);
    return ok ? v : 0.0;
}

int lensflareSuffixInteger(const QString &suffix)
{
    bool ok = false;
    const int v = suffix.toInt(&ok, 10);
    return ok ? v : 0;
}

// "%name", "%name-n" or "%name+n" against the control values: the name's value
// with the suffix taken off or added, else the plain reference's value, else 0.
template <typename T, typename Read, typename Suffix>
T lensflareOffsetValue(const QString &t, const QString &ref, const QVariantMap &values, Read read, Suffix suffix)
{
    // For "%size-10" the sign is at 5, the name is "size" and the suffix "10", so a value of 50
    // gives 40. The last sign in the text is the one used.
    int i = t.lastIndexOf(QLatin1Char('-'));
    if (i > 0) {
        const QString name = t.mid(1, i - 1);
        if (values.contains(name))
            return read(values.value(name)) - suffix(t.mid(i + 1));
    }
    // Reached when the part before the minus is no control. "%size+-5" first tries "size+", fails,
    // and here becomes the value of "size" plus −5.
    i = t.lastIndexOf(QLatin1Char('+'));
    if (i > 0) {
        const QString name = t.mid(1, i - 1);
        if (values.contains(name))
            return read(values.value(name)) + suffix(t.mid(i + 1));
    }
    const auto it = values.constFind(ref);
    return it != values.constEnd() ? read(*it) : T(0);
}

} // namespace

// Both cuts are made in turn, so "size+-5" becomes "size+" and then "size". A control's own name
// therefore cannot hold either sign after its first character and still be found.
int getControlType(const QString &name, const QList<QVariant> &controls)
{
    QString stripped = name;
    int i = stripped.lastIndexOf(QLatin1Char('-'));
    if (i > 0)
        stripped.truncate(i);
    i = stripped.lastIndexOf(QLatin1Char('+'));
    if (i > 0)
        stripped.truncate(i);

    // The first control with this name and a known kind decides. One with an unknown kind is
    // passed over and the search goes on.
    for (const QVariant &entry : controls) {
        const QVariantMap control = entry.toMap();
        if (control.value(QStringLiteral("name")).toString() != stripped)
            continue;
        const QString kind = control.value(QStringLiteral("control")).toString();
        const QString type = control.value(QStringLiteral("valuetype")).toString();
        // Any value type other than "real" makes a slider whole-numbered.
        if (kind == QLatin1String("sliderbox"))
            return type == QLatin1String("real") ? QMetaType::Double : QMetaType::Int;
        if (kind == QLatin1String("checkbox"))
            return QMetaType::Bool;
        if (kind == QLatin1String("color"))
            return QMetaType::QColor;
        if (kind == QLatin1String("lightshape"))
            return QMetaType::QString;
        if (kind == QLatin1String("constant")) {
            if (type == QLatin1String("real"))
                return QMetaType::Double;
            if (type == QLatin1String("int"))
                return QMetaType::Int;
            if (type == QLatin1String("string"))
                return QMetaType::QString;
            if (type == QLatin1String("color"))
                return QMetaType::QColor;
        }
    }
    return QMetaType::UnknownType;
}

// Resolves one value: anything but a text starting with "%" goes back unchanged. The control's
// declared type, not the type of the stored value, decides how the reference is read.
QVariant makeControlParamValue(const QVariantMap &params, const QString &key, const QList<QVariant> &controls,
                               const QVariantMap &values)
{
    const QVariant v = params.value(key);
    if (v.userType() != QMetaType::QString)
        return v;
    const QString t = v.toString();
    if (t.isEmpty() || t.at(0) != QLatin1Char('%'))
        return v;
    const QString ref = t.mid(1);

    switch (getControlType(ref, controls)) {
    case QMetaType::Bool:
        // Looked up by the full reference, so a suffix is not taken off here and a name without a
        // value is false.
        return values.value(ref, false).toBool();
    case QMetaType::Int:
        // The suffix must be a whole number here; "1.5" would count 0.
        return lensflareOffsetValue<int>(
            t, ref, values, [](const QVariant &x) { return x.toInt(); }, lensflareSuffixInteger);
    case QMetaType::Double:
        return lensflareOffsetValue<double>(
            t, ref, values, [](const QVariant &x) { return x.toDouble(); }, lensflareSuffixReal);
    case QMetaType::QString: {
        QString out;
        for (const QString &piece : t.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            QString add;
            if (piece.startsWith(QLatin1Char('%'))) {
                const auto it = values.constFind(piece.mid(1));
                // A reference without a value is left out together with its comma.
                if (it == values.constEnd())
                    continue;
                add = it->toString();
            } else {
                // A piece without "%" is the name of another key in the same map, and that key's
                // text is used.
                add = params.value(piece).toString();
            }
            // The comma is written only when something stands before it, so an empty first piece
            // leaves none.
            if (!out.isEmpty())
                out += QLatin1Char(',');
            out += add;
        }
        return out;
    }
    case QMetaType::QColor: {
        // White stays when the control has no value, or when a text does not have three parts.
        QColor colour(255, 255, 255);
        const auto it = values.constFind(ref);
        if (it != values.constEnd()) {
            if (it->userType() != QMetaType::QString) {
                // Read as 0xRRGGBB; the top byte is dropped and the colour is opaque.
                const unsigned int u = it->toUInt();
                colour = QColor((u >> 16) & 255, (u >> 8) & 255, u & 255);
            } else {
                const QStringList parts = it->toString().split(QLatin1Char(','), Qt::KeepEmptyParts);
                // "255,128,0" gives orange. A part that is no number counts 0, and each part is
                // held to 0 … 255.
                if (parts.size() == 3)
                    colour = QColor(qBound(0, lensflareSuffixInteger(parts.at(0).trimmed()), 255),
                                    qBound(0, lensflareSuffixInteger(parts.at(1).trimmed()), 255),
                                    qBound(0, lensflareSuffixInteger(parts.at(2).trimmed()), 255));
            }
        }
        return colour;
    }
    default:
        // An unknown control gives an invalid value, but makeControlParams still stores the key.
        // getDrawDouble then finds it and reads 0 instead of its fallback.
        return QVariant();
    }
}

// Resolves the top level and, for a list, the maps inside it. Lists nested deeper are copied as
// they are.
QVariantMap makeControlParams(const QVariantMap &params, const QList<QVariant> &controls,
                              const QVariantMap &values)
{
    QVariantMap out;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const QVariant &v = it.value();
        if (v.userType() == QMetaType::QString && v.toString().startsWith(QLatin1Char('%'))) {
            out.insert(it.key(), makeControlParamValue(params, it.key(), controls, values));
        } else if (v.userType() == QMetaType::QVariantList) {
            const QVariantList items = v.toList();
            QVariantList rebuilt;
            rebuilt.reserve(items.size());
            for (const QVariant &item : items) {
                // An item that is not a map turns into an empty one, so the list keeps its length.
                const QVariantMap itemMap = item.toMap();
                QVariantMap resolved;
                // References are resolved against the item's own map, so plain pieces of a text
                // name keys of the item and not of the element.
                for (auto k = itemMap.constBegin(); k != itemMap.constEnd(); ++k)
                    resolved.insert(k.key(), makeControlParamValue(itemMap, k.key(), controls, values));
                rebuilt.append(resolved);
            }
            out.insert(it.key(), rebuilt);
        } else {
            out.insert(it.key(), v);
        }
    }
    return out;
}

// The map is walked in key order, which decides who wins. A group's entry replaces a parameter
// sorting before "group", such as "color", but is itself replaced by one sorting after it, such as
// "size".
QVariantMap makeGroupParams(const QVariantMap &params, const QVariantMap &groups)
{
    QVariantMap out;
    const QString groupKey = QStringLiteral("group");
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (it.key() != groupKey) {
            out.insert(it.key(), it.value());
            continue;
        }
        // Later names overwrite the entries of earlier ones, and unknown names are skipped. A
        // "group" key inside a group is copied without being expanded.
        for (const QString &name : it.value().toString().split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            const auto group = groups.constFind(name);
            if (group == groups.constEnd())
                continue;
            const QVariantMap entries = group->toMap();
            for (auto e = entries.constBegin(); e != entries.constEnd(); ++e)
                out.insert(e.key(), e.value());
        }
    }
    return out;
}

// The fallback serves a missing key only; a text that is no number gives 0.
double getDrawDouble(const QString &key, const QVariantMap &params, double fallback)
{
    const auto it = params.constFind(key);
    if (it == params.constEnd())
        return fallback;
    if (it->userType() == QMetaType::QString)
        return lensflareSuffixReal(it->toString());
    return it->toDouble();
}

// Same rule as getDrawDouble, but a text such as "2.5" counts 0, since only whole numbers are
// parsed.
int getDrawInt(const QString &key, const QVariantMap &params, int fallback)
{
    const auto it = params.constFind(key);
    if (it == params.constEnd())
        return fallback;
    if (it->userType() == QMetaType::QString)
        return lensflareSuffixInteger(it->toString());
    return it->toInt();
}

bool getDrawBool(const QString &key, const QVariantMap &params, bool fallback)
{
    const auto it = params.constFind(key);
    if (it == params.constEnd())
        return fallback;
    if (it->userType() == QMetaType::QString) {
        const QString text = it->toString();
        // Only an empty text, "0" and "false" in any case are false; another word, even "no", is
        // true.
        return !(text.isEmpty() || text == QLatin1String("0")
                 || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    return it->toBool();
}

} // namespace LensflareEngine

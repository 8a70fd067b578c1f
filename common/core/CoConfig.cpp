/*
 * Forwards each call to the one CoConfigStore and adds defaults, number conversion and a text form
 * for maps. The getters fall back to the caller's default when the store has no value, and the
 * number getters also when the conversion fails.
 */
#include "CoConfig.h"

#include "CoConfigStore.h"

#include <QUrl>

namespace {

bool readStored(const QString &key, QVariant &value)
{
    return CoConfigStore::instance()->readValue(key, value);
}

} // namespace

bool CoConfig::setValue(const QString &key, const QVariant &value)
{
    return CoConfigStore::instance()->writeValue(key, value);
}

bool CoConfig::setValue(const QString &key, const QVariantMap &map)
{
    return CoConfigStore::instance()->writeValue(key, encodeMap(map));
}

QVariant CoConfig::value(const QString &key, const QVariant &defaultValue)
{
    QVariant v;
    return readStored(key, v) ? v : defaultValue;
}

int CoConfig::intValue(const QString &key, int defaultValue)
{
    QVariant v;
    // Stays false when nothing is stored, so one test covers a missing key and text that is no
    // number: "12" gives 12, "abc" gives the default.
    bool ok = false;
    const int result = readStored(key, v) ? v.toInt(&ok) : 0;
    return ok ? result : defaultValue;
}

unsigned int CoConfig::uintValue(const QString &key, unsigned int defaultValue)
{
    QVariant v;
    bool ok = false;
    const unsigned int result = readStored(key, v) ? v.toUInt(&ok) : 0;
    return ok ? result : defaultValue;
}

double CoConfig::doubleValue(const QString &key, double defaultValue)
{
    QVariant v;
    bool ok = false;
    const double result = readStored(key, v) ? v.toDouble(&ok) : 0.0;
    return ok ? result : defaultValue;
}

QString CoConfig::stringValue(const QString &key, const QString &defaultValue)
{
    QVariant v;
    // A stored empty text counts as a value and is returned in place of the default.
    return readStored(key, v) ? v.toString() : defaultValue;
}

QVariantMap CoConfig::mapValue(const QString &key, const QVariantMap &defaultValue)
{
    QVariant v;
    if (!readStored(key, v))
        return defaultValue;
    // Likewise, a stored empty text gives an empty map and not the default.
    return decodeMap(v.toString());
}

bool CoConfig::deleteCategory(const QString &category)
{
    return CoConfigStore::instance()->deleteCategory(category);
}

bool CoConfig::deleteValue(const QString &key)
{
    return CoConfigStore::instance()->deleteValue(key);
}

void CoConfig::addAlias(const QString &key, const QString &aliasKey)
{
    CoConfigStore::instance()->addAlias(key, aliasKey);
}

void CoConfig::addListener(const QString &key, QObject *listener)
{
    CoConfigStore::instance()->addListener(key, listener);
}

bool CoConfig::reset()
{
    return CoConfigStore::instance()->reset();
}

QString CoConfig::encodeMap(const QVariantMap &map)
{
    QString text;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // This works as the test for the first pair because each pair adds at least its "=", even
        // with an empty key.
        if (!text.isEmpty())
            text += QLatin1Char('&');
        // Encoding turns "&" and "=" inside keys and values into %26 and %3D, so the separators
        // stay unambiguous: key "a b" with value "1&2" becomes "a%20b=1%262".
        text += QString::fromLatin1(QUrl::toPercentEncoding(it.key()));
        text += QLatin1Char('=');
        text += QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString()));
    }
    return text;
}

QVariantMap CoConfig::decodeMap(const QString &text)
{
    QVariantMap map;
    const QStringList parts = text.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList pair = part.split(QLatin1Char('='), Qt::KeepEmptyParts);
        // A part without exactly one "=" is skipped and the rest still counts: "a=1&b&c=2" gives a
        // and c.
        if (pair.size() != 2)
            continue;
        // Values come back as strings whatever type went in, and a repeated key keeps its last
        // value.
        map.insert(QUrl::fromPercentEncoding(pair.at(0).toLatin1()),
                   QUrl::fromPercentEncoding(pair.at(1).toLatin1()));
    }
    return map;
}

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QObject;

// Static settings facade. Keys are "Category/Name"; callers keep their defaults at
// the call site. Values read back after the store's write-behind come back as text,
// so callers use the typed getters or convert.
class CoConfig
{
public:
    static bool setValue(const QString &key, const QVariant &value);
    static bool setValue(const QString &key, const QVariantMap &map);

    static QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
    static int intValue(const QString &key, int defaultValue);
    static unsigned int uintValue(const QString &key, unsigned int defaultValue);
    static double doubleValue(const QString &key, double defaultValue);
    static QString stringValue(const QString &key, const QString &defaultValue);
    static QVariantMap mapValue(const QString &key, const QVariantMap &defaultValue = QVariantMap());

    static bool deleteCategory(const QString &category);
    // Removes the key's stored value (and any value waiting to be written).
    static bool deleteValue(const QString &key);
    static void addAlias(const QString &key, const QString &aliasKey);
    // The listener needs an invokable configChanged(QString key, QVariant value).
    static void addListener(const QString &key, QObject *listener);
    static bool reset();

    // The text form of a map value: percent-encoded key=value pairs joined by "&".
    static QString encodeMap(const QVariantMap &map);
    static QVariantMap decodeMap(const QString &text);
};

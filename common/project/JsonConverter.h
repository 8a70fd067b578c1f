#pragma once

#include <QGradient>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

Q_DECLARE_METATYPE(QGradient)

// Typed JSON: every value of a variant map is written as {"_t": type, "_v": form}
// so that it reads back with the type it had. Stateless; reentrant.
class JsonConverter
{
public:
    // How a container stores what the converter cannot write inline (images, byte
    // arrays): it keeps the value elsewhere and leaves a typed reference behind.
    class ResourceHandler
    {
    public:
        virtual ~ResourceHandler();
        // True after setting the type name to write and the value to write instead.
        virtual bool convertToJson(const QVariant &value, QString &typeName, QVariant &replacement) = 0;
        // True after setting result from the referenced value read back.
        virtual bool convertFromJson(const QVariant &value, const QString &typeName, QVariant &result) = 0;
    };

    // A value type of a higher layer that travels as the typed value of its variant
    // form, e.g. the filter framework's "curve". The layer registers it at load time.
    struct ValueType
    {
        QString name;     // written as "_t"
        QString alias;    // also accepted when reading (may be empty)
        int metaTypeId = 0;
        QVariant (*toForm)(const QVariant &value) = nullptr;  // value -> variant form
        QVariant (*fromForm)(const QVariant &form) = nullptr; // variant form -> value
    };
    // Written and read after the built-in types, in the order of registration.
    // Registering a name again replaces the earlier entry.
    static void registerValueType(const ValueType &type);

    static QJsonObject convertVariantToJson(const QVariant &value, const QString &key, ResourceHandler *handler);
    static QJsonObject mapToJson(const QVariantMap &map, ResourceHandler *handler);
    static QVariant convertJsonToVariant(const QJsonObject &object, ResourceHandler *handler);
    static QVariantMap jsonToMap(const QJsonObject &object, ResourceHandler *handler);

    static QString mapToJsonString(const QVariantMap &map, bool compact, ResourceHandler *handler);
    // An empty map for text that does not parse or is not a JSON object.
    static QVariantMap jsonStringToMap(const QString &text, ResourceHandler *handler);

    static int gradientMetaTypeId();
};

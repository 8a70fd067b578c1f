#include "ProjectManager.h"

#include "FS.h"
#include "JsonConverter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Presets and description files are small; anything larger is not one of them and
// is refused before it is read into memory.
constexpr qint64 kMaxJsonFileSize = qint64(64) << 20;

bool readSmallFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxJsonFileSize)
        return false;
    // Asked for the whole cap at once, the read would allocate (and the kernel
    // clear) the cap's worth of memory for every file; read what the file says it
    // holds, then whatever a file that grew or tells no size still gives.
    bytes = file.read(file.size() + 1);
    while (bytes.size() <= kMaxJsonFileSize && !file.atEnd()) {
        const QByteArray more = file.read(qMin<qint64>(64 * 1024, kMaxJsonFileSize + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes.size() <= kMaxJsonFileSize;
}

bool parseJson(const QString &path, QJsonDocument &doc)
{
    QByteArray bytes;
    if (!readSmallFile(path, bytes))
        return false;
    QJsonParseError error;
    doc = QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError;
}

QVariant plainValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), plainValue(it.value()));
        return map;
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &element : value.toArray())
            list.append(plainValue(element));
        return list;
    }
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    default:
        return QVariant();
    }
}
} // namespace

ProjectManager::ProjectManager(QObject *parent) : QObject(parent)
{
}

bool ProjectManager::save(const QString &filePath, const QString &type, const int &version, const QVariantMap &data)
{
    const QVariantMap preset{{QStringLiteral("type"), type},
                             {QStringLiteral("version"), QVariant(int(version))},
                             {QStringLiteral("data"), data}};
    const QByteArray text = QJsonDocument(JsonConverter::mapToJson(preset, nullptr)).toJson(QJsonDocument::Indented);
    return FS::replaceFile(filePath, text);
}

bool ProjectManager::load(const QString &filePath, const QString &type, int &version, QVariantMap &data)
{
    QJsonDocument doc;
    if (!parseJson(filePath, doc))
        return false;
    const QVariantMap preset = JsonConverter::jsonToMap(doc.object(), nullptr);
    if (preset.value(QStringLiteral("type")) != QVariant(type))
        return false;
    version = preset.value(QStringLiteral("version")).toInt();
    data = preset.value(QStringLiteral("data")).toMap();
    return true;
}

QVariantMap JsonParser::readJsonFile(const QString &filePath)
{
    QJsonDocument doc;
    if (!parseJson(filePath, doc) || !doc.isObject())
        return QVariantMap();
    return plainValue(doc.object()).toMap();
}

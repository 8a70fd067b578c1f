#pragma once

#include <QObject>
#include <QVariantMap>

// Preset files: one indented typed-JSON document {"data": map, "type": text,
// "version": int}. Images and byte arrays in the data are left out.
class ProjectManager : public QObject
{
    Q_OBJECT

public:
    explicit ProjectManager(QObject *parent = nullptr);

    // Replaces the file at the path as a whole; a failed save leaves the old file.
    bool save(const QString &filePath, const QString &type, const int &version, const QVariantMap &data);
    // True only for a preset of the given type; version and data change only then.
    bool load(const QString &filePath, const QString &type, int &version, QVariantMap &data);
};

// Reads plain JSON description files.
class JsonParser
{
public:
    // The top-level object as a map (numbers as double, null as an invalid variant);
    // empty when the file cannot be read, is not JSON or holds no object.
    static QVariantMap readJsonFile(const QString &filePath);
};

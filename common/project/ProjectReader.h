#pragma once

#include "JsonConverter.h"
#include "ProjectReaderWriter_Worker.h"

#include <QHash>
#include <QImage>
#include <QJsonValue>
#include <QObject>

// Reads a project container (a ZIP archive or the memory form) into named entries
// and hands them out by name. Entry names are keys only, never paths on disk.
class ProjectReader : public QObject, public JsonConverter::ResourceHandler
{
    Q_OBJECT

public:
    // Archives whose entries are larger than these are refused before anything is
    // read, so a small hostile file cannot make us allocate without end.
    static constexpr qint64 kMaxEntrySize = qint64(1) << 30;
    static constexpr qint64 kMaxTotalSize = qint64(4) << 30;

    explicit ProjectReader(QObject *parent = nullptr);
    ~ProjectReader() override;

    // Replaces everything the reader held; a failure leaves it empty, with error
    // "(Code: #a.b.c)".
    bool loadSync(const QString &filePath, QString &error);
    void load(const QString &filePath);
    // Reads the memory form; anything malformed leaves the reader empty.
    void loadFromMemory(const QByteArray &data);

    bool get(const QString &name, QByteArray &data) const;
    // False when missing or not JSON; image and byte-array references resolve here.
    bool get(const QString &name, QVariantMap &map);
    // True when the entry exists, even if it does not decode.
    bool get(const QString &name, QImage &image) const;

    QStringList names() const { return mEntries.keys(); }
    QString filePath() const { return mFilePath; }
    void deleteThread();

    bool convertToJson(const QVariant &value, QString &typeName, QVariant &replacement) override;
    bool convertFromJson(const QVariant &value, const QString &typeName, QVariant &result) override;

Q_SIGNALS:
    void started();
    void finished(bool success, QString error);
    void requested(ProjectReader *reader, QString filePath);

private:
    // Decodes the image entries the document names, side by side, for the
    // conversion that follows; each is then taken from mDecoded.
    void _decodeImages(const QJsonValue &value);

    QString mFilePath;
    QHash<QString, QByteArray> mEntries;
    QHash<QString, QImage> mDecoded;
    ProjectJobThread mThread;
};

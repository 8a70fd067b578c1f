#pragma once

#include "JsonConverter.h"
#include "ProjectReaderWriter_Worker.h"

#include <QHash>
#include <QImage>
#include <QJsonValue>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QVector>

#include <memory>
#include <vector>

namespace IMG {
namespace LVQ {
class Archive;
}
} // namespace IMG

// Reads a project container (a ZIP archive or the memory form) into named entries
// and hands them out by name. Entry names are keys only, never paths on disk.
class ProjectReader : public QObject, public JsonConverter::ResourceHandler
{
    Q_OBJECT

public:
    // Archives are opened, and the pictures of one document decoded, within the
    // bounds every reader of project files shares (IMGLVQArchive.h): what the
    // entries declare against the file's size, and the pixel budget of a document.
    // The pictures a document names decode side by side while their pixels stay
    // within kParallelPixels, the rest one after another.
    static constexpr qint64 kParallelPixels = qint64(1) << 25;

    explicit ProjectReader(QObject *parent = nullptr);
    ~ProjectReader() override;

    // Replaces everything the reader held; a failure leaves it empty, with error
    // "(Code: #a.b.c)".
    bool loadSync(const QString &filePath, QString &error);
    void load(const QString &filePath);
    // Reads the memory form; anything malformed leaves the reader empty.
    void loadFromMemory(const QByteArray &data);

    // Entries of an archive are read (and inflated) only when asked for; one that
    // then fails to read counts as missing.
    bool get(const QString &name, QByteArray &data) const;
    // False when missing or not JSON, or when its pictures have more pixels than a
    // document may (lastError() says so); image and byte-array references resolve here.
    bool get(const QString &name, QVariantMap &map);
    // True when the entry exists, even if it does not decode.
    bool get(const QString &name, QImage &image) const;
    // The pictures of the entries named, in order, decoded within the pixel budget
    // of a document as those of a map are (a missing or undecodable entry gives a
    // null picture); false, with lastError() saying why, when they have more pixels
    // in all than a document may.
    bool get(const QStringList &names, QVector<QImage> &images);
    // The most pixels the pictures of one document may have together, for this
    // file's (or memory form's) size.
    qint64 pixelBudget() const;
    // Why the last get of a map or of pictures failed, when the reader knows; empty
    // otherwise.
    QString lastError() const { return mLastError; }

    QStringList names() const;
    QString filePath() const { return mFilePath; }
    void deleteThread();

    bool convertToJson(const QVariant &value, QString &typeName, QVariant &replacement) override;
    bool convertFromJson(const QVariant &value, const QString &typeName, QVariant &result) override;

Q_SIGNALS:
    void started();
    void finished(bool success, QString error);
    void requested(ProjectReader *reader, QString filePath);

private:
    // Decodes the image entries the document names, side by side within the pixel
    // budget, for the conversion that follows; each is then taken from mDecoded.
    // False when they have more pixels in all than a document may.
    bool _decodeImages(const QJsonValue &value);
    // The entry's bytes, read from the archive at its first use.
    bool _entry(const QString &name, QByteArray *bytes) const;
    // The pictures of the entries named (each once) within the budget; false with
    // mLastError set when they have more pixels in all.
    bool _decodePictures(const QStringList &names, std::vector<QImage> *images);
    bool _contains(const QString &name) const { return mEntries.contains(name) || mUnread.contains(name); }

    QString mFilePath;
    qint64 mSourceSize = 0; // of the file or the memory form read
    QString mLastError;
    // Entries read so far (all of them for the memory form), and the names of those
    // of the archive not read yet.
    mutable QHash<QString, QByteArray> mEntries;
    mutable QSet<QString> mUnread;
    mutable QMutex mArchiveLock;
    std::unique_ptr<IMG::LVQ::Archive> mArchive;
    QHash<QString, QImage> mDecoded;
    ProjectJobThread mThread;
};

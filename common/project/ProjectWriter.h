#pragma once

#include "JsonConverter.h"
#include "ProjectReaderWriter_Worker.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <functional>

// Collects named entries (typed-JSON maps, images, byte arrays) and writes them as
// a project container: a ZIP archive, or the memory form used on the clipboard.
// Images and byte arrays inside maps become entries "embed<n>.png" or ".bin".
//
// Images are encoded when the container is written, on the thread that writes it,
// one after the other, each over every core: adding one costs nothing but a shared
// copy, so a GUI thread can fill a writer that a worker thread then saves. PNG
// entries are already compressed and are stored in the archive as they are; the
// other entries are deflated.
class ProjectWriter : public QObject, public JsonConverter::ResourceHandler
{
    Q_OBJECT

public:
    enum Option : qint64 {
        CompactJson = 1,     // map entries as compact JSON, else indented
        RawImageBlocks = 2,  // images as raw image blocks, else PNG
        CopyThroughTemp = 4, // sandboxed and the folder not granted: write a temporary file, then copy
        PrivateStore = 8,    // a store of the program's own: readable and writable by its owner alone
    };

    explicit ProjectWriter(QObject *parent = nullptr);
    ~ProjectWriter() override;

    void setOptions(qint64 flags, bool on);
    qint64 options() const { return mOptions; }

    // Makes an entry's bytes when the container is written; compressed tells that
    // the bytes need no deflating in the archive. Empty bytes fail the write.
    using Producer = std::function<QByteArray()>;

    // Adding under a name that is present replaces its bytes.
    void add(const QString &name, const QImage &image);
    void add(const QString &name, const QByteArray &data);
    void add(const QString &name, const QVariantMap &map);
    void add(const QString &name, const Producer &produce, bool compressed);

    // Writes the ZIP form into a new file beside the target that is synced and then
    // renamed over it (FS::replaceFile): a failure, or a kill at any point, leaves any
    // file at the path as it was. error is "(Code: #a.b.c)".
    bool saveSync(const QString &filePath, QString &error);
    // The same on a worker thread: started() at once, finished() when done.
    void save(const QString &filePath);
    // Makes the pending entries first; empty when one of them failed.
    QByteArray saveToMemory();

    QString filePath() const { return mFilePath; }
    void deleteThread();

    bool convertToJson(const QVariant &value, QString &typeName, QVariant &replacement) override;
    bool convertFromJson(const QVariant &value, const QString &typeName, QVariant &result) override;

Q_SIGNALS:
    void started();
    void finished(bool success, QString error);
    void requested(ProjectWriter *writer, QString filePath);

private:
    struct Pending
    {
        Producer produce;
        bool compressed = false;
    };

    // Makes the pending entries; false (error filled) when one of them failed.
    bool _produce(QString &error);
    bool _writeArchive(const QString &path, QString &error) const;
    bool _copyThroughTemp(const QString &filePath, QString &error) const;

    qint64 mOptions = CopyThroughTemp;
    QString mFilePath;
    QHash<QString, QByteArray> mEntries;
    // Entries still to be made, and the names stored without deflating.
    QHash<QString, Pending> mPending;
    QSet<QString> mStored;
    int mEmbedCounter = 0;
    ProjectJobThread mThread;
};

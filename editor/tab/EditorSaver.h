#pragma once

#include "FSFileIdentity.h"
#include "IMGImage.h"

#include <QObject>
#include <QString>

class EditorArea;
class EditorSaverWorker;
class ProjectWriter;
class QThread;

// Writes the edited picture, or the editor project of an editing context, on a
// thread of its own so that the window stays responsive. Each request gets a fresh
// thread with a worker on it; the thread of the previous request is quit and
// waited for first (so a request made while another still writes waits for it),
// and answers arrive in the order of the requests. There is neither a time-out nor
// a cancel: a save runs to its end, also when the saver is destroyed meanwhile.
//
// A project is gathered from the context on the calling thread (the history's
// images, replayed where they were freed, the decoration and the objects); its
// pictures are encoded and the container written on the save thread.
//
// Callers connect started() and finished() before they ask for a save. A failed
// image save reports the file layer's text (FS::writeFailureText) where it knows
// why; a project save passes on the container's. A written image's file is told by
// its identity (FS::lastWrittenFile), to which a later save over it binds.
class EditorSaver : public QObject
{
    Q_OBJECT

public:
    explicit EditorSaver(QObject *parent = nullptr);
    ~EditorSaver() override;

    // quality -1 is the format's default. With replace false the result is written
    // only as a new file: a taken name fails. With read (the file the picture was
    // read from), only over that file as it was read (IMG::Image::writeFile), its
    // modification time kept where keepFileTime asks.
    void saveImage(const IMG::Image &image, const QString &filePath, const QString &format, int quality,
                   bool replace = true, const FS::FileIdentity *read = nullptr, bool keepFileTime = false);
    void saveProject(EditorArea *editorArea, const QString &filePath);
    // Quits and waits for the current save thread, if any.
    void deleteThread();

Q_SIGNALS:
    void started();
    // written: the file a written image left (inode 0 for a project, a failure or a
    // file that was no longer there right after).
    void finished(QString filePath, bool success, QString error, FS::FileIdentity written);
    void saveImageRequested(IMG::Image image, QString filePath, QString format, int quality, bool replace,
                            FS::FileIdentity read, bool bound, bool keepFileTime);
    void saveProjectRequested(ProjectWriter *writer, QString filePath);

private:
    void _startThread();

    QThread *mThread = nullptr;
    // Lives on mThread until the thread ends.
    EditorSaverWorker *mWorker = nullptr;
};

// The save thread's side of EditorSaver: created without parent, moved to the
// thread and deleted when the thread finishes.
class EditorSaverWorker : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Bound to read where bound.
    void saveImage(IMG::Image image, QString filePath, QString format, int quality, bool replace,
                   FS::FileIdentity read, bool bound, bool keepFileTime);
    // Takes the writer and deletes it.
    void saveProject(ProjectWriter *writer, QString filePath);

Q_SIGNALS:
    void finished(QString filePath, bool success, QString error, FS::FileIdentity written);
};

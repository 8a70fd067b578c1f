#include "EditorSaver.h"

#include "CoSaveFailure.h"
#include "CoSys.h"
#include "EditorArea.h"
#include "FS.h"
#include "ProjectWriter.h"

#include <QThread>

EditorSaver::EditorSaver(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<IMG::Image>("IMG::Image");
    qRegisterMetaType<ProjectWriter *>("ProjectWriter*");
    qRegisterMetaType<FS::FileIdentity>("FS::FileIdentity");
}

EditorSaver::~EditorSaver()
{
    deleteThread();
}

void EditorSaver::deleteThread()
{
    if (!mThread)
        return;
    // The quit is queued behind the request on the worker's own thread, so that a
    // request the thread has not taken yet (it may not even run its loop yet) is
    // written before the thread ends.
    QMetaObject::invokeMethod(mWorker, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    mThread->wait();
    // Deleting the thread drops the deferred deletion its finish has queued.
    delete mThread;
    mThread = nullptr;
    mWorker = nullptr;
}

void EditorSaver::_startThread()
{
    Q_EMIT started();
    deleteThread();
    mThread = new QThread;
    mThread->setObjectName(QStringLiteral("EditorSaver"));
    CoSys::initThreadStackSize(mThread);
    auto *worker = new EditorSaverWorker;
    mWorker = worker;
    worker->moveToThread(mThread);
    connect(mThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(this, &EditorSaver::saveImageRequested, worker, &EditorSaverWorker::saveImage);
    connect(this, &EditorSaver::saveProjectRequested, worker, &EditorSaverWorker::saveProject);
    connect(worker, &EditorSaverWorker::finished, this, &EditorSaver::finished);
    mThread->start(QThread::InheritPriority);
}

void EditorSaver::saveImage(const IMG::Image &image, const QString &filePath, const QString &format, int quality,
                            bool replace, const FS::FileIdentity *read, bool keepFileTime)
{
    _startThread();
    Q_EMIT saveImageRequested(image, filePath, format, quality, replace, read ? *read : FS::FileIdentity(),
                              read != nullptr, keepFileTime);
}

void EditorSaver::saveProject(EditorArea *editorArea, const QString &filePath)
{
    _startThread();
    // May replay freed history states in a local event loop before it returns. An
    // empty list (a replay that failed, or one already running) saves nothing.
    const QList<QImage> images = editorArea->createProjectImageList();
    if (images.isEmpty()) {
        // Queued, behind the answer of an earlier request.
        QMetaObject::invokeMethod(
            this, [this, filePath] { Q_EMIT finished(filePath, false, QString(), FS::FileIdentity()); },
            Qt::QueuedConnection);
        return;
    }
    auto *writer = new ProjectWriter;
    editorArea->saveProject(writer, images);
    writer->moveToThread(mThread);
    Q_EMIT saveProjectRequested(writer, filePath);
}

void EditorSaverWorker::saveImage(IMG::Image image, QString filePath, QString format, int quality, bool replace,
                                  FS::FileIdentity read, bool bound, bool keepFileTime)
{
    FS::clearWriteFailure();
    const bool success = FS::keepingFileTime(filePath, keepFileTime, [&] {
        return image.writeFile(filePath, format, quality, replace, bound ? &read : nullptr);
    });
    const FS::FileIdentity written = success ? FS::lastWrittenFile() : FS::FileIdentity();
    // Why, with the file's name, where the file layer knows it (an encoder that
    // failed says nothing).
    Q_EMIT finished(filePath, success, success ? QString() : CoSaveFailure::failureText(filePath, QString()), written);
}

void EditorSaverWorker::saveProject(ProjectWriter *writer, QString filePath)
{
    QString error;
    const bool success = writer->saveSync(filePath, error);
    delete writer;
    Q_EMIT finished(filePath, success, error, FS::FileIdentity());
}

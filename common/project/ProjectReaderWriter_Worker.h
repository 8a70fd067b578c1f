#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ProjectReader;
class ProjectWriter;
class QThread;

// Runs one container job on a worker thread.
class ProjectReaderWriter_Worker : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void processRead(ProjectReader *reader, QString filePath);
    void processWrite(ProjectWriter *writer, QString filePath);

Q_SIGNALS:
    void finished(bool success, QString error);
};

// The worker thread of one reader or writer. Each job gets a fresh thread; the
// previous one is stopped and waited for first. Only the newest job's result is
// handed on, so a job that was replaced cannot report into its successor.
class ProjectJobThread
{
public:
    ProjectJobThread() = default;
    ~ProjectJobThread() { stop(); }
    ProjectJobThread(const ProjectJobThread &) = delete;
    ProjectJobThread &operator=(const ProjectJobThread &) = delete;

    // One job of a reader or writer: started() at once, the owner's requested()
    // handed to the worker's slot on a fresh thread, finished() when it is done.
    template <class Owner>
    void run(Owner *owner, void (ProjectReaderWriter_Worker::*slot)(Owner *, QString), const QString &filePath)
    {
        emit owner->started();
        ProjectReaderWriter_Worker *worker =
            start(owner, [owner](bool success, QString error) { emit owner->finished(success, error); });
        QObject::connect(owner, &Owner::requested, worker, slot);
        emit owner->requested(owner, filePath);
    }
    // Quits the thread and waits for its job to end.
    void stop();

private:
    // Starts a new thread with a worker on it; onFinished runs on owner's thread.
    ProjectReaderWriter_Worker *start(QObject *owner, std::function<void(bool, QString)> onFinished);

    QThread *mThread = nullptr;
    quint64 mJob = 0;
};

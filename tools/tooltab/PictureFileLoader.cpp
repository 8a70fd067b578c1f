/*
 * Hands each load to a worker object living on a second thread and brings the result back by
 * signal. The worker handles one load at a time, which keeps the results in the order asked.
 */
#include "PictureFileLoader.h"

#include "CoSys.h"

#include <QThread>

namespace {
const int kFilePicturesType = qRegisterMetaType<QList<PictureFileReader::FilePictures>>();
} // namespace

// Reads each load's files on the loader's thread.
class PictureFileLoaderWorker : public QObject
{
    Q_OBJECT

public:
    explicit PictureFileLoaderWorker(PictureFileLoader::Read read)
        : mRead(std::move(read))
    {
    }

    void read(int load, const QList<QString> &paths, qreal scaleFactor)
    {
        Q_EMIT filesRead(load, PictureFileReader::readAll(paths, scaleFactor, mRead));
    }

Q_SIGNALS:
    void filesRead(int load, QList<PictureFileReader::FilePictures> files);

private:
    PictureFileLoader::Read mRead;
};

PictureFileLoader::PictureFileLoader(Read read, QObject *parent)
    : QObject(parent)
    , mThread(new QThread)
{
    Q_UNUSED(kFilePicturesType);
    CoSys::initThreadStackSize(mThread);
    mWorker = new PictureFileLoaderWorker(std::move(read));
    mWorker->moveToThread(mThread);
    connect(mThread, &QThread::finished, mWorker, &QObject::deleteLater);
    // With this as context the lambda runs on the loader's own thread, so mPending needs no lock.
    // It is lowered first, so a slot of filesRead sees a count without this load.
    connect(mWorker, &PictureFileLoaderWorker::filesRead, this,
            [this](int load, QList<PictureFileReader::FilePictures> files) {
                --mPending;
                Q_EMIT filesRead(load, files);
            });
    mThread->start();
}

PictureFileLoader::~PictureFileLoader()
{
    // The event loop ends only after the read in progress returns, so the thread has stopped
    // before it is deleted.
    mThread->quit();
    mThread->wait();
    delete mThread;
}

int PictureFileLoader::read(const QList<QString> &paths)
{
    // Numbers start at 1. The result is queued, so the caller has the number before filesRead
    // names it.
    const int load = ++mNextLoad;
    ++mPending;
    const qreal scaleFactor = CoSys::scaleFactor(nullptr);
    PictureFileLoaderWorker *worker = mWorker;
    QMetaObject::invokeMethod(
        worker, [worker, load, paths, scaleFactor] { worker->read(load, paths, scaleFactor); }, Qt::QueuedConnection);
    return load;
}

#include "PictureFileLoader.moc"

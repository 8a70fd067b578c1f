#pragma once

#include "PictureFileReader.h"

#include <QList>
#include <QObject>
#include <QString>

class PictureFileLoaderWorker;
class QThread;

// Reads the files of the picture strips' loads on a thread of its own, so that a
// large or slow file never holds up the window: a load is asked for with its paths,
// the files are read side by side there with the read function given, and what
// each file gave comes back through filesRead, load by load in the order asked.
class PictureFileLoader : public QObject
{
    Q_OBJECT

public:
    // Reads one file; runs on the loader's thread (and the threads it reads beside).
    using Read = PictureFileReader::Read;

    explicit PictureFileLoader(Read read, QObject *parent = nullptr);
    // Waits for the file being read.
    ~PictureFileLoader() override;

    // Starts a load of paths, their thumbnails made for the screens' scale as it is
    // now; its number, which filesRead names.
    int read(const QList<QString> &paths);
    // Loads asked for whose files have not come back.
    int pending() const { return mPending; }

Q_SIGNALS:
    // The files of load, in the order of its paths.
    void filesRead(int load, QList<PictureFileReader::FilePictures> files);

private:
    QThread *mThread;
    PictureFileLoaderWorker *mWorker;
    int mNextLoad = 0;
    int mPending = 0;
};

#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QThread;

// Once per process, shortly after the main window is first shown, reports the
// system, the version and the build to the update service with one HTTP GET whose
// answer is read and dropped. The lasting effect is the stored build number, from
// which the shell learns whether this start is the first of a new installation or
// of a new build. Both queries read the stored value at the moment of the call:
// the main window asks them while it is built, before check() of the running
// process has stored the current build number.
//
// The request goes out only when "Update/Endpoint" names an http or https address
// (the part before "/xmac.php"); the build number is stored either way. The
// request is sent by a worker on a thread of its own; the reply is read up to
// 64 KiB, redirects are not followed.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    static UpdateChecker *instance();

    // A checker of its own; the program uses instance().
    explicit UpdateChecker(QObject *parent = nullptr);
    ~UpdateChecker() override;

    static QString buildNumber();
    // "<system>:<version>": the system's product name and up to three numbers of
    // its version (see osText below).
    static QString osText();
    // The version is the major number, then "." and the minor one when both are not
    // negative, then "." and the micro one when it is not negative either; a part
    // that is missing or not a number counts as negative, and a negative major
    // number gives no version.
    static QString osText(const QString &name, const QString &version);
    // The address the report goes to, or an empty one when "Update/Endpoint" is not
    // an http or https address with a host.
    static QUrl endpointUrl();

    // True unless the stored build number equals this build's.
    bool isUpdated() const;
    // True when no build number has been stored yet.
    bool isNewInstall() const;
    bool isCheckMade() const { return mCheckMade; }

    // The worker's thread once a report has been sent, else null.
    QThread *workerThread() const { return mThread; }
    // How long quitting waits for the worker thread (2000 ms unless changed).
    void setQuitWait(int msecs) { mQuitWaitMs = msecs; }

Q_SIGNALS:
    void processRequested(const QUrl &url);

public Q_SLOTS:
    // The first call in the life of this object stores the build number and sends
    // the report; later calls do nothing.
    void check();
    // Connected to the application's aboutToQuit: stops the worker thread and waits
    // for it, at most the quit wait.
    void onQuit();

private:
    QThread *mThread = nullptr;
    bool mCheckMade = false;
    int mQuitWaitMs = 2000;
};

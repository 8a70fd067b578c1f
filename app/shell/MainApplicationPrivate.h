#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class FactoryResetDialog;
class MainWindow;

// The windows of the application and the routing of files handed over from
// outside. The application object owns one and passes its file-open events here;
// it needs no application subclass of its own, so it can be driven directly.
class MainApplicationPrivate : public QObject
{
    Q_OBJECT

public:
    struct Route
    {
        bool extension = false; // the editor-only window, else the normal one
        bool overwrite = false; // the result replaces the handed-over file
    };

    // Case-sensitive: ".lvqext" anywhere goes to the extension window without
    // overwrite; the hand-over folders below home go there with overwrite.
    static Route classify(const QString &path, const QString &home);
    static QStringList handOverPrefixes();

    explicit MainApplicationPrivate(QObject *parent = nullptr);
    ~MainApplicationPrivate() override;

    // Ctrl held at launch: the factory-reset dialog opens instead of any window.
    void setFactoryResetAtLaunch(bool reset) { mFactoryReset = reset; }
    bool isFactoryResetAtLaunch() const { return mFactoryReset; }

    MainWindow *mainWindow() const { return mMainWindow; }
    MainWindow *extensionWindow() const;
    FactoryResetDialog *factoryResetDialog() const { return mResetDialog; }

    // Opens a file handed over from outside. While a dialog runs an event loop of
    // its own (a question, say), while a file handed over before is still being
    // opened or while the window it goes to is busy, the file waits; the waiting
    // files then open one after another, in the order they came, each after the
    // one before has settled (asked and answered its own question, loaded). Files
    // that waited behind a dialog are each the user's own open: each goes to the
    // screen in turn, after the tab has shown the one before.
    void openFile(const QString &path);
    // The files waiting to be opened, the next first.
    QStringList pendingFiles() const;
    // Files handed over that name nothing on disk (a mistyped name): the window
    // says so, naming them.
    void reportMissing(const QStringList &paths);
    // A second launch whose files (or whose request to show the window) the running
    // instance did not take: the reason goes to stderr, and a message naming the
    // files waits for the user, as the desktop shows a start that failed.
    void reportFailedHandOver(const QStringList &paths, const QString &reason);
    // Begins this process's journal of the files it makes beside users' files, in
    // folder, before any save; then sweeps in the background what earlier processes
    // killed during a save left there. What it could not put back is told over the
    // window, naming the file and where its old content is kept.
    void startSaveJournal(const QString &folder);
    // A second launch without files: bring the window to the front.
    void activate();
    void createMainWindow();
    bool createMainPhotosWindow();

public Q_SLOTS:
    void onInit();

Q_SIGNALS:
    // The sweep begun by startSaveJournal has run (and what it could not put back is
    // on its way to the user).
    void saveJournalSwept();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onMainWindowDestroyed(QObject *object);
    void onRestart(bool restartProcess);

private:
    // The paths one a line as key words them ("%1" the path, shortened in the
    // middle when very long), the first few of them; moreKey counts the rest.
    static QStringList _namedLines(const QStringList &paths, const char *key, const char *moreKey);

    // Opens waiting files until one is held back.
    void _openPending();
    void _openPendingLater();
    void _route(const QString &path, const Route &route, bool separate);
    // The dialog whose event loop holds the waiting files back; they go on once it
    // has gone.
    void _waitFor(QWidget *dialog);
    // The files a sweep could not put back told over the main window, once it exists.
    void _reportUnrestored();

    struct Waiting
    {
        QString path;
        bool separate = false; // queued behind a dialog
    };
    QList<Waiting> mPending;
    bool mOpening = false;
    QPointer<QWidget> mWaitingFor;
    MainWindow *mMainWindow = nullptr;
    QPointer<MainWindow> mExtensionWindow;
    FactoryResetDialog *mResetDialog = nullptr;
    bool mFactoryReset = false;
    bool mInitDone = false;
    bool mJournalStarted = false;
    // What the sweep could not put back (each file and where its old content is),
    // until the main window shows it.
    QList<QPair<QString, QString>> mUnrestored;
};

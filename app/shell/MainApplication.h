#pragma once

#include <QApplication>
#include <QStringList>

class AppInstance;
class MainApplicationPrivate;

// The application object: identity, style, tool-tip palette, input behaviour and
// the resource bundle; it creates the main window 100 ms after the event loop has
// started and routes files handed over from outside.
class MainApplication : public QApplication
{
    Q_OBJECT

public:
    MainApplication(int &argc, char **argv);
    ~MainApplication() override;

    MainApplicationPrivate *d() const { return mD; }

    // Files given on the command line or by a second launch arrive as file-open
    // events, like files handed over by the desktop.
    void postFileOpen(const QStringList &paths);
    // Files given that are not there: the window says so once the event loop runs.
    void postMissing(const QStringList &paths);
    // Lets a second launch reach this process; false when one was running and the
    // paths went to it (this process should end then).
    bool startSingleInstance(const QStringList &paths, int *exitCode);
    // The journal of the files this process makes beside users' files, in the
    // application's data folder, and the sweep of what killed starts left there.
    void startSaveJournal();

    // Ends the event loop through the windows' own close handling (which may be
    // refused) when the session asks the process to stop.
    void installTerminationHandler();

protected:
    bool event(QEvent *event) override;

private:
    MainApplicationPrivate *mD = nullptr;
    AppInstance *mInstance = nullptr;
};

#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QImage;
class QMimeData;
class QThread;
class QTimer;
class QUrl;
class QWheelEvent;
class QWidget;
namespace FS {
class PathInfo;
}

// Services of the desktop rather than of the toolkit: files on the clipboard, the
// scale factor of a window, the worker stack size, revealing a file, mail, the
// desktop picture. All static; the only state is the cached stack size.
class CoSys
{
public:
    // Clipboard files. A cut is marked for file managers (GNOME and KDE forms), so a
    // paste there moves the files; our own paste always copies.
    static bool copyFilesToClipboard(const QStringList &paths, bool cut);
    static bool hasFilesInClipboard();
    static bool pasteFilesFromClipboard(bool (*handler)(Qt::DropAction, const QMimeData *, void *), void *context);

    // The device pixel ratio of the widget's window when it has one, else the
    // largest of all screens; at least 1. GUI thread only.
    static qreal scaleFactor(const QWidget *widget = nullptr);

    // Nothing to do on this desktop: full screen is showFullScreen(), there is no
    // dock, no menu-bar hiding and no per-window colour space.
    static void setMacFullScreenBehavior(const QWidget *widget);
    static bool setWindowProfileToSRGB(QWidget *widget);
    static int saveMacDockAndMenuState();
    static void restoreMacDockAndMenuState(int state);
    static void setMacDockAndMenuVisible(bool visible);

    // Gives a worker thread a stack of at least 2 MiB. The size is worked out once:
    // 2 MiB when the hard stack limit allows it and the thread default is smaller,
    // otherwise 0, which leaves the default. Call before the thread starts.
    static void initThreadStackSize(QThread *thread);
    // The cached size (computing it on first use): 2 MiB or 0.
    static int threadStackSize();
    // The worker thread of an owner: a new thread with that stack size, the worker
    // moved to it, both deleted once it finishes, started. The owner ends it with
    // quit() (and wait() where it must not outlive the owner).
    static QThread *startWorkerThread(QObject *worker);
    // The rule itself, for a hard limit (already queried) and the default size of a
    // new thread's stack. An unlimited hard limit is passed as the largest value.
    static int stackSizeFor(bool limitKnown, quint64 hardLimit, quint64 defaultThreadStack);

    // The machine's physical memory in bytes; 0 when the system does not say.
    static qint64 physicalMemory();
    // Sets the heap's bounds for the program's life; called first in main(). The
    // free pages at the top of a thread's arena go back to the system once they
    // pass 8 MiB (left to itself the allocator raises that bound with the largest
    // buffer freed, to 64 MiB an arena, and returnFreedMemory cannot reach them),
    // and buffers up to 32 MiB come from the arenas, as they do once the allocator
    // has raised its own bound.
    static void initHeap();
    // Gives the pages the heap holds free, in every thread's arena, back to the
    // system (the allocator keeps them otherwise, and the resident memory of a long
    // session climbs with each photo). Any thread; it takes the arenas' locks in
    // turn, so it is for the moments after large frees, not a hot path. The tops
    // of the threads' arenas are given back by the bound initHeap() sets.
    static void returnFreedMemory();

    static void *initThreadEnv();
    static void finishThreadEnv(void *handle);
    // Gives the calling thread a smaller share of the processors than the GUI
    // thread, so that background work on every core leaves the window responsive.
    static void lowerThreadPriority();
    static constexpr int BackgroundNice = 10;

    // Opens the address in the desktop's web browser through xdg-open, a "mailto:"
    // address in the mail program through xdg-email; a message says so when no
    // browser or mail program can be started or the one started fails. False when
    // the helper itself cannot be started.
    static bool openUrl(const QUrl &url);
    static void playSound(const QString &path);
    // Shows the item selected in the file manager (FileManager1 on the session bus),
    // or opens its folder through xdg-open when no file manager answers; a message
    // says so when that fails too.
    static void openFinder(const FS::PathInfo &location);
    // Opens a new message in the mail program through xdg-email; false when the
    // helper cannot be started. A message says so when it cannot be started or
    // fails (no mail program, one that does not start). An attachment that begins
    // with "-" goes as its absolute path, so that it cannot read as an option.
    static bool openEmailClient(const QString &subject, const QString &body, const QStringList &attachments);
    // The argument list handed to xdg-email (no shell sees it); an empty subject or
    // body is left out.
    static QStringList emailArguments(const QString &subject, const QString &body, const QStringList &attachments);

    // The share picker: the sharing library sets the handler at start-up; without it
    // nothing can be shared and every call answers false.
    struct ShareHandler
    {
        std::function<bool(const QImage &)> shareImage;
        std::function<bool(const QStringList &)> shareFiles;
    };
    // An empty handler removes the current one. GUI thread only.
    static void setShareHandler(const ShareHandler &handler);
    static bool isShareAvailable();
    // A null image, no files or no active window shows nothing and answers false.
    static bool openShareImage(const QImage &image);
    static bool openShareFiles(const QStringList &paths);

    // The desktop picture, through the GNOME background settings; other desktops
    // report it unsupported. Modes: 0 fill, 1 fit, 2 stretch, anything else centre.
    static bool isWallpaperSupported();
    static bool setWallpaper(const FS::PathInfo &location, int mode);
};

// Application events for the start and end of a touchpad scroll gesture.
constexpr QEvent::Type ScrollPhaseBegan = QEvent::Type(QEvent::User);
constexpr QEvent::Type ScrollPhaseEnded = QEvent::Type(QEvent::User + 1);

// Installed on the application object: turns wheel events into ScrollPhaseBegan and
// ScrollPhaseEnded, sent to the application. Reported phases (ScrollBegin and
// ScrollEnd) are used where the device gives them; otherwise the first touchpad-like
// event (one with a pixel delta) begins a gesture and 200 ms without one ends it.
// Wheel events are never consumed.
class NativeEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit NativeEventFilter(QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether a wheel event comes from a touchpad rather than a mouse wheel: it
    // reports a scroll phase or a pixel delta. On X11 every wheel event claims to be
    // unsynthesised, so the source says nothing.
    static bool isTouchpadLike(const QWheelEvent *event);

    static constexpr int kEndDelayMs = 200;

private:
    void _handleWheel(const QWheelEvent *event);
    void _begin();
    void _end();

    QTimer *mEndTimer;
    bool mInGesture = false;
    bool mReportedPhases = false;
};

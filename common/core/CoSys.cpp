/*
 * Connects the program to the Linux desktop through Qt, D-Bus, GSettings, glibc and the xdg helper
 * programs. Opening an address, a folder or a new mail message ends in runDesktopHelper(), which
 * starts a process and reports its failure in a message box; revealing a file asks the file
 * manager over the session bus first and falls back to that path. Worker threads take their stack
 * size from one value, computed on first use and kept in an atomic. Sharing works only after a
 * pair of callbacks has been registered. The event filter turns the wheel events of windows into
 * one begin and one end event for a touchpad gesture, with a timer supplying the end where the
 * device reports none.
 */
#include "CoSys.h"

#include "CoGio.h"
#include "FS.h"
#include "FSPathInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSound>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cerrno>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kWorkerStack = 0x200000; // 2 MiB

// -1 means not computed yet. 0 is a real answer (leave the default), so a cached value is
// recognised by being >= 0.
std::atomic<int> gStackSize{-1};

// Asks glibc for the process-wide default first and falls back to a freshly initialised attribute
// object. Answers 0 when neither gives a size, which stackSizeFor() treats as smaller than 2 MiB.
quint64 defaultThreadStack()
{
    size_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    // At this point attr was either never filled or already destroyed, so it may be initialised
    // again.
    if (size == 0 && pthread_attr_init(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

// Deleters for unique_ptr: each kind of GLib resource has its own release function, and the early
// returns below need no clean-up of their own.
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GSchemaUnref
{
    void operator()(GSettingsSchema *schema) const { g_settings_schema_unref(schema); }
};
struct GFree
{
    void operator()(gchar *text) const { g_free(text); }
};

const char kBackgroundSchema[] = "org.gnome.desktop.background";

// The background schema, when it is installed (g_settings_new aborts otherwise).
std::unique_ptr<GSettingsSchema, GSchemaUnref> backgroundSchema()
{
    // The default source is null when no compiled schemas are installed at all, and the lookup
    // needs a real one.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    // TRUE searches the parent sources too, so a schema from any of the system's data folders is
    // found. The result is a new reference owned by the pointer, or null.
    return std::unique_ptr<GSettingsSchema, GSchemaUnref>(
        g_settings_schema_source_lookup(source, kBackgroundSchema, TRUE));
}

// Desktops that draw the picture named by the GNOME background settings.
bool desktopUsesGnomeBackground()
{
    // The variable is a list separated by colons: "ubuntu:GNOME" splits into "ubuntu" and "GNOME",
    // and the second entry matches. Whole entries are compared, so a longer name that merely
    // contains "GNOME" does not.
    const QStringList desktops =
        QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &desktop : desktops) {
        for (const char *name : {"GNOME", "Unity", "Budgie", "Pantheon"}) {
            if (desktop.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

// ------------------------------------------------------------------ clipboard

bool CoSys::copyFilesToClipboard(const QStringList &paths, bool cut)
{
    if (paths.isEmpty())
        return false;
    QList<QUrl> urls;
    QByteArray gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QString &path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        gnome += '\n' + url.toEncoded();
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    if (cut)
        data->setData(QStringLiteral("application/x-kde-cutselection"), QByteArrayLiteral("1"));
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

bool CoSys::hasFilesInClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasUrls())
        return false;
    // Having URLs is not enough: a link copied from a web page is a URL as well, so at least one
    // must name a local file.
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

bool CoSys::pasteFilesFromClipboard(bool (*handler)(Qt::DropAction, const QMimeData *, void *), void *context)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // URLs of any kind pass this test, so the handler can receive some that are not local files.
    // The data still belongs to the clipboard and is meant for use during the call only.
    if (!handler || !data || !data->hasUrls())
        return false;
    return handler(Qt::CopyAction, data, context);
}

// -------------------------------------------------------- windows and screens

qreal CoSys::scaleFactor(const QWidget *widget)
{
    // The window handle belongs to the top-level widget. One that has not been shown may have none
    // yet, and the screens decide instead.
    if (widget) {
        // windowHandle() does not create a native window, as winId() would.
        if (const QWindow *window = widget->window()->windowHandle())
            return qMax<qreal>(1.0, window->devicePixelRatio());
    }
    qreal factor = 1.0;
    // Screens can be asked only when the application object is a GUI one; otherwise the factor
    // stays 1. Screens at 1.0 and 2.0 give 2.0.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const auto screens = QGuiApplication::screens();
        for (const QScreen *screen : screens)
            factor = qMax(factor, screen->devicePixelRatio());
    }
    return factor;
}

void CoSys::setMacFullScreenBehavior(const QWidget *)
{
}

bool CoSys::setWindowProfileToSRGB(QWidget *)
{
    // Windows here have no colour space of their own; nothing was set.
    return false;
}

int CoSys::saveMacDockAndMenuState()
{
    return 0;
}

void CoSys::restoreMacDockAndMenuState(int)
{
}

void CoSys::setMacDockAndMenuVisible(bool)
{
}

// -------------------------------------------------------------------- threads

int CoSys::stackSizeFor(bool limitKnown, quint64 hardLimit, quint64 defaultThreadStack)
{
    // A thread stack larger than the hard limit is not asked for. With an unlimited hard limit, a
    // default of 128 KiB gives 2 MiB, while a default of 8 MiB gives 0.
    if (!limitKnown || hardLimit < quint64(kWorkerStack))
        return 0;
    // Never shrink a default that is already larger.
    if (defaultThreadStack >= quint64(kWorkerStack))
        return 0;
    return kWorkerStack;
}

qint64 CoSys::physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 for a value it cannot tell. The product below is formed in 64 bits, since
    // 4194304 pages of 4096 bytes (16 GiB) would overflow a 32-bit long.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return qint64(pages) * pageSize;
}

void CoSys::initHeap()
{
#ifdef __GLIBC__
    // Fixed bounds also end the allocator's raising of them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

void CoSys::returnFreedMemory()
{
#ifdef __GLIBC__
    // The argument is the free space to keep at the top of the heap: none.
    malloc_trim(0);
#endif
}

int CoSys::threadStackSize()
{
    int size = gStackSize.load(std::memory_order_acquire);
    if (size >= 0)
        return size;
    struct rlimit limit = {};
    const bool known = getrlimit(RLIMIT_STACK, &limit) == 0;
    // An unread limit becomes 0, which stackSizeFor() disregards because known is false; an
    // unlimited one becomes the largest quint64, so that it passes the comparison with 2 MiB.
    const quint64 hard = !known ? 0 : limit.rlim_max == RLIM_INFINITY ? ~quint64(0) : quint64(limit.rlim_max);
    size = stackSizeFor(known, hard, defaultThreadStack());
    // Every caller computes the same value, so a race only stores it twice.
    gStackSize.store(size, std::memory_order_release);
    return size;
}

// The worker must have no parent, because Qt does not move a child object to another thread, and
// this must be called from the thread the worker lives in. The stack size is set before start(),
// after which it would have no effect.
QThread *CoSys::startWorkerThread(QObject *worker)
{
    auto *thread = new QThread;
    initThreadStackSize(thread);
    worker->moveToThread(thread);
    // Qt still carries out deferred deletions while a thread ends, so the worker is destroyed in
    // its own thread. The QThread object belongs to the thread that created it and is deleted by
    // that thread's event loop.
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
    return thread;
}

void CoSys::initThreadStackSize(QThread *thread)
{
    const int size = threadStackSize();
    if (thread && size > 0)
        thread->setStackSize(uint(size));
}

void *CoSys::initThreadEnv()
{
    return nullptr;
}

void CoSys::finishThreadEnv(void *)
{
}

void CoSys::lowerThreadPriority()
{
    // Qt's thread priorities do nothing under the default scheduler here; a
    // thread's own nice value does. Failure leaves the priority as it was.
    errno = 0;
    // -1 is a valid nice value, so only errno, cleared beforehand, tells a failure. Linux applies
    // the call to the single thread whose id is given.
    const int nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    // 19 is the weakest priority Linux has, so the sum stops there. The step is relative: calling
    // this twice on one thread takes it from 0 to 10 and then to 19.
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), qMin(nice + BackgroundNice, 19));
}

// ------------------------------------------------------ files and applications

void CoSys::playSound(const QString &path)
{
    // The player is an object of the GUI thread; callers on workers hand it over.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // A worker does not wait for the sound: the call is queued with its own copy of the path and
    // runs when the application's event loop reaches it.
    if (QThread::currentThread() == app->thread())
        QSound::play(path);
    else
        QMetaObject::invokeMethod(app, [path] { QSound::play(path); }, Qt::QueuedConnection);
}

namespace {

// Bytes of error output kept for the message. Only the end is needed, and the bound stops a helper
// that runs for hours from filling memory.
constexpr int HelperErrorTail = 2048;

// Runs a desktop helper (xdg-open, xdg-email) and says so in a message when it cannot
// be started or ends in failure; its last line of errors follows the message. The
// helper may wait for the program it starts (a mail program it hands the message to),
// so the process belongs to no object: quitting here leaves that program running.
bool runDesktopHelper(const QString &program, const QStringList &arguments, const char *failureKey)
{
    // Translated now and captured by value, because the report may come long after this function
    // has returned.
    const QString failure = QObject::tr(failureKey);
    auto report = [failure](const QByteArray &errors) {
        // Trimming first keeps a final newline from producing an empty last line: "a\nb\n" gives
        // "b". Splitting an empty text still yields one element, so last() is valid without any
        // errors.
        const QString last = QString::fromLocal8Bit(errors).trimmed().split(QLatin1Char('\n')).last().trimmed();
        FS::showErrorBox(last.isEmpty() ? failure : failure + QStringLiteral("\n\n") + last);
    };
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    // The helper cannot wait for input from a terminal, and output nobody reads does not pile up
    // inside QProcess.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Shared by both lambdas below and freed with their connections when the process object is
    // deleted.
    auto errors = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, errors] {
        errors->append(process->readAllStandardError());
        if (errors->size() > HelperErrorTail)
            *errors = errors->right(HelperErrorTail);
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [process, errors, report](int code, QProcess::ExitStatus status) {
                         // Deleted later, not at once, because this runs inside a signal of the
                         // process itself.
                         process->deleteLater();
                         // Picks up what arrived after the last read signal, which is often the
                         // line that explains the failure.
                         errors->append(process->readAllStandardError());
                         // The exit code means something only after a normal exit, so a crash is
                         // tested separately.
                         if (status != QProcess::NormalExit || code != 0)
                             report(*errors);
                     });
    process->start();
    // Blocks until the program runs or fails to start. A program that cannot be started emits no
    // finished signal, so this branch has to report and delete the object itself.
    if (!process->waitForStarted()) {
        report(process->errorString().toLocal8Bit());
        process->deleteLater();
        return false;
    }
    return true;
}

void openFolder(const QString &folder)
{
    runDesktopHelper(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)},
                     "share/filemanagerfailed");
}

} // namespace

bool CoSys::openUrl(const QUrl &url)
{
    // A mail address goes to the mail program through xdg-email, which gives it in
    // the form the program takes.
    if (url.scheme() == QLatin1String("mailto"))
        return runDesktopHelper(QStringLiteral("xdg-email"), {url.toString(QUrl::FullyEncoded)}, "share/emailfailed");
    return runDesktopHelper(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}, "msg/browserfailed");
}

void CoSys::openFinder(const FS::PathInfo &location)
{
    const QString path = location.path();
    if (location.isEmpty() || path.isEmpty())
        return;
    // The folder for the fallback: "/a/b.jpg" gives "/a", while an existing folder "/a/b" gives
    // itself. A path that does not exist is treated like a file.
    const QString folder = QFileInfo(path).isDir() ? path : QFileInfo(path).absolutePath();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id; both are passed so that the call matches
    // its signature.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    // Asynchronous, since the bus may have to start the file manager first and the window must not
    // freeze meanwhile. The application owns the watcher in case no answer arrives before
    // quitting.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher *w) {
        // A missing service, a timeout and a refused call all land here. The folder was captured
        // by value, as location may be gone by now.
        if (w->isError())
            openFolder(folder);
        w->deleteLater();
    });
}

QStringList CoSys::emailArguments(const QString &subject, const QString &body, const QStringList &attachments)
{
    // xdg-email refuses an option without a value.
    QStringList args{QStringLiteral("--utf8")};
    // Each value is a list element of its own, so blanks and quotes need no escaping. Subject "Hi"
    // with no body and one file gives --utf8 --subject Hi --attach /a.jpg.
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString &path : attachments)
        args << QStringLiteral("--attach") << path;
    return args;
}

bool CoSys::openEmailClient(const QString &subject, const QString &body, const QStringList &attachments)
{
    QStringList files;
    files.reserve(attachments.size());
    for (const QString &path : attachments)
        files << (path.startsWith(QLatin1Char('-')) ? QFileInfo(path).absoluteFilePath() : path);
    return runDesktopHelper(QStringLiteral("xdg-email"), emailArguments(subject, body, files), "share/emailfailed");
}

namespace {
// Built on first use, so it is ready whatever order the program's static objects are initialised
// in.
CoSys::ShareHandler &shareHandler()
{
    static CoSys::ShareHandler handler;
    return handler;
}
} // namespace

void CoSys::setShareHandler(const ShareHandler &handler)
{
    shareHandler() = handler;
}

bool CoSys::isShareAvailable()
{
    // Both callbacks must be set; a handler with only one of them counts as none. The share calls
    // rely on this, because calling an empty std::function throws.
    return shareHandler().shareImage && shareHandler().shareFiles;
}

bool CoSys::openShareImage(const QImage &image)
{
    if (image.isNull() || !isShareAvailable())
        return false;
    return shareHandler().shareImage(image);
}

bool CoSys::openShareFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !isShareAvailable())
        return false;
    return shareHandler().shareFiles(paths);
}

bool CoSys::isWallpaperSupported()
{
    // The desktop name is tested first, so other desktops cost no schema lookup. An installed
    // schema alone proves little, as it may be present on a desktop that ignores it.
    return desktopUsesGnomeBackground() && backgroundSchema() != nullptr;
}

bool CoSys::setWallpaper(const FS::PathInfo &location, int mode)
{
    const QString path = location.path();
    if (!isWallpaperSupported() || !QFileInfo(path).isFile())
        return false;
    const auto schema = backgroundSchema();
    const char *option = mode == 0 ? "zoom" : mode == 1 ? "scaled" : mode == 2 ? "stretched" : "centered";
    // GLib wants an absolute path in the file system's encoding and returns null when it cannot
    // convert it.
    std::unique_ptr<gchar, GFree> uri(
        g_filename_to_uri(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), nullptr, nullptr));
    if (!uri)
        return false;
    // Depends on isWallpaperSupported() above having found the schema.
    std::unique_ptr<GSettings, GObjectUnref> settings(g_settings_new(kBackgroundSchema));
    bool ok = g_settings_set_string(settings.get(), "picture-options", option);
    // The call stands to the left of && so that it is made even when the previous write failed; ok
    // still keeps that failure.
    ok = g_settings_set_string(settings.get(), "picture-uri", uri.get()) && ok;
    // Newer desktops keep a second picture for the dark style.
    if (g_settings_schema_has_key(schema.get(), "picture-uri-dark"))
        ok = g_settings_set_string(settings.get(), "picture-uri-dark", uri.get()) && ok;
    // GSettings writes are delivered in the background. Waiting for them here keeps them from
    // being lost when the program ends soon afterwards.
    g_settings_sync();
    return ok;
}

// ---------------------------------------------------------- NativeEventFilter

NativeEventFilter::NativeEventFilter(QObject *parent) : QObject(parent), mEndTimer(new QTimer(this))
{
    // Every start() begins the countdown anew, so the timeout comes 200 ms after the last
    // touchpad-like event, not after the first.
    mEndTimer->setSingleShot(true);
    mEndTimer->setInterval(kEndDelayMs);
    connect(mEndTimer, &QTimer::timeout, this, [this] {
        if (mInGesture)
            _end();
    });
}

bool NativeEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel event reaches exactly one window once; it then travels through the
    // widgets under it, which would show it to this filter again.
    if (event->type() == QEvent::Wheel && watched && watched->isWindowType())
        _handleWheel(static_cast<const QWheelEvent *>(event));
    return false;
}

// The timer doubles as state: within a gesture, a running timer means the begin was inferred from
// pixel deltas, and a stopped one means it was reported and ScrollEnd is awaited. Events without
// phases at 0, 50 and 100 ms begin a gesture at 0 and end it at 300 ms.
void NativeEventFilter::_handleWheel(const QWheelEvent *event)
{
    switch (event->phase()) {
    case Qt::ScrollBegin:
        // Stopping the timer turns an inferred gesture that is still open into a reported one,
        // without a second begin event.
        mEndTimer->stop();
        if (!mInGesture)
            _begin();
        return;
    case Qt::ScrollEnd:
        mEndTimer->stop();
        if (mInGesture)
            _end();
        return;
    // Momentum is movement after the fingers have lifted, so it neither opens a gesture nor
    // prolongs one.
    case Qt::ScrollMomentum:
        return;
    case Qt::ScrollUpdate:
    case Qt::NoScrollPhase:
        break;
    }
    if (!isTouchpadLike(event))
        return;
    // A gesture whose begin was reported ends with its reported end.
    if (mInGesture && !mEndTimer->isActive())
        return;
    if (!mInGesture)
        _begin();
    mEndTimer->start();
}

bool NativeEventFilter::isTouchpadLike(const QWheelEvent *event)
{
    return event->phase() != Qt::NoScrollPhase || !event->pixelDelta().isNull();
}

// sendEvent() delivers before it returns, which is why the event can live on the stack. The flag
// is set first, so a receiver that causes further wheel events finds the gesture already open.
void NativeEventFilter::_begin()
{
    mInGesture = true;
    QEvent began(ScrollPhaseBegan);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &began);
}

// The flag is cleared before sending, so a wheel event handled during the delivery can begin a new
// gesture.
void NativeEventFilter::_end()
{
    mInGesture = false;
    QEvent ended(ScrollPhaseEnded);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &ended);
}

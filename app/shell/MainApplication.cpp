#include "MainApplication.h"

#include "AppInfo.h"
#include "AppInstance.h"
#include "CoConfigStore.h"
#include "CoParallel.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoStandardPaths.h"
#include "CoSys.h"
#include "MainApplicationPrivate.h"
#include "MainProxyStyle.h"
#include "MainWindow.h"

#include <QDateTime>
#include <QFileOpenEvent>
#include <QPalette>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalFds[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(gSignalFds[0], &byte, 1);
}
} // namespace

MainApplication::MainApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(QString());
    setOrganizationDomain(QStringLiteral("lumivandra.org"));
    setApplicationName(QStringLiteral("LumivandraX"));
    setApplicationVersion(AppInfo::version());
    setDesktopFileName(QStringLiteral("lumivandrax"));

    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::AA_UseHighDpiPixmaps);
    setEffectEnabled(Qt::UI_AnimateCombo, false);
    setEffectEnabled(Qt::UI_AnimateTooltip, false);
    setEffectEnabled(Qt::UI_FadeTooltip, false);

    setStyle(new MainProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))));

    QPalette tips;
    tips.setBrush(QPalette::All, QPalette::ToolTipBase, QBrush(QColor(255, 255, 255, 255)));
    tips.setBrush(QPalette::All, QPalette::ToolTipText, QBrush(QColor(0, 0, 0, 255)));
    QToolTip::setPalette(tips);

    setWheelScrollLines(1);
    // The toolkit's own pool (large image conversions, scaling) counts the machine's
    // processors; the program keeps to the ones it may run on.
    QThreadPool::globalInstance()->setMaxThreadCount(CoParallel::usableCores());
    // Older code draws from qrand(); it is seeded here once for the process.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentMSecsSinceEpoch() % 0x7FFFFFFF));
    QT_WARNING_POP

    CoSettings::addLog(QStringLiteral("MainApplication"), QStringLiteral("start"));

    CoResource::loadResourcePath();
    // Start-up goes on without the bundle; the screens then fall back to plain looks.
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());

    mD = new MainApplicationPrivate(this);
    // Ctrl is looked at once, now, before any window exists: never again on a
    // later window, a handed-over file or a rebuild.
    mD->setFactoryResetAtLaunch(queryKeyboardModifiers() & Qt::ControlModifier);

    QTimer::singleShot(100, mD, &MainApplicationPrivate::onInit);

    installEventFilter(new NativeEventFilter(this));
    QEvent::registerEventType(ScrollPhaseBegan);
    QEvent::registerEventType(ScrollPhaseEnded);
}

MainApplication::~MainApplication()
{
    delete mD;
    mD = nullptr;
    // The store is a child of this object and would write its pending values only
    // after the application has been torn down, when its connection no longer
    // answers; write them while it still does.
    CoConfigStore::instance()->flush();
}

bool MainApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        if (mD)
            mD->openFile(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

void MainApplication::postFileOpen(const QStringList &paths)
{
    for (const QString &path : paths)
        postEvent(this, new QFileOpenEvent(path));
}

void MainApplication::postMissing(const QStringList &paths)
{
    if (!paths.isEmpty())
        QTimer::singleShot(0, mD, [this, paths] { mD->reportMissing(paths); });
}

bool MainApplication::startSingleInstance(const QStringList &paths, int *exitCode)
{
    mInstance = new AppInstance(this);
    QString error;
    switch (mInstance->start(AppInstance::defaultFolder(), paths, &error)) {
    case AppInstance::Start::Forwarded:
        *exitCode = 0;
        return false;
    case AppInstance::Start::Failed:
        mD->reportFailedHandOver(paths, error);
        *exitCode = 1;
        return false;
    case AppInstance::Start::Primary:
        break;
    }
    mInstance->setMissingHandler([this](const QStringList &missing) { mD->reportMissing(missing); });
    mInstance->setHandler([this](const QStringList &forwarded) {
        if (forwarded.isEmpty()) {
            mD->activate();
            return;
        }
        // The sender has been answered already: opening may ask whether to save
        // first, and that question may stay open for as long as the user likes.
        for (const QString &path : forwarded) {
            QFileOpenEvent open(path);
            sendEvent(this, &open);
        }
    });
    return true;
}

void MainApplication::startSaveJournal()
{
    mD->startSaveJournal(CoStandardPaths::data() + QStringLiteral("/journal"));
}

void MainApplication::installTerminationHandler()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(gSignalFds[1], &byte, 1);
        // As if the user closed every window: the main window still asks its tabs.
        closeAllWindows();
        bool open = false;
        for (QWidget *widget : topLevelWidgets())
            open = open || (widget->isVisible() && widget->isWindow());
        if (!open)
            quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

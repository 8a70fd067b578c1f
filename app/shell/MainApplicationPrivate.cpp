#include "MainApplicationPrivate.h"

#include "CoSandbox.h"
#include "CoSettings.h"
#include "CoStandardPaths.h"
#include "FactoryResetDialog.h"
#include "MainWindow.h"

namespace {
// Identifiers of the photo library's host and of the two editors that hand photos
// over through folders of their own.
const char kPhotosHostId[] = "org.lumivandra.photohost";
const char kSecondEditorId[] = "org.lumivandra.photoeditor";
const char kThirdEditorId[] = "org.lumivandra.photoretouch";
const char kExtensionSuffix[] = ".lvqext";
} // namespace

QStringList MainApplicationPrivate::handOverPrefixes()
{
    static const QStringList prefixes{
        QStringLiteral("Pictures/Photos Library.photoslibrary/private/%1/ExternalEditSessions/")
            .arg(QLatin1String(kPhotosHostId)),
        QStringLiteral("Library/Containers/%1/Data/Library/Caches/").arg(QLatin1String(kSecondEditorId)),
        QStringLiteral("Library/Containers/%1/Data/Documents/").arg(QLatin1String(kThirdEditorId)),
    };
    return prefixes;
}

MainApplicationPrivate::Route MainApplicationPrivate::classify(const QString &path, const QString &home)
{
    Route route;
    if (path.endsWith(QLatin1String(kExtensionSuffix))) {
        route.extension = true;
        return route;
    }
    const QString base = home + QLatin1Char('/');
    for (const QString &prefix : handOverPrefixes()) {
        if (path.startsWith(base + prefix)) {
            route.extension = true;
            route.overwrite = true;
            return route;
        }
    }
    return route;
}

MainApplicationPrivate::MainApplicationPrivate(QObject *parent)
    : QObject(parent)
{
}

MainApplicationPrivate::~MainApplicationPrivate()
{
    delete mMainWindow;
    delete mExtensionWindow.data();
    delete mResetDialog;
}

MainWindow *MainApplicationPrivate::extensionWindow() const
{
    return mExtensionWindow.data();
}

void MainApplicationPrivate::onInit()
{
    if (mInitDone)
        return;
    mInitDone = true;
    if (mFactoryReset) {
        // No window and no database of the application is opened in this start:
        // the dialog may delete the folder they live in.
        mResetDialog = new FactoryResetDialog;
        mResetDialog->show();
        return;
    }
    if (!mExtensionWindow)
        createMainWindow();
    CoSandbox *sandbox = CoSandbox::instance();
    // A process launched for a handed-over photo shows only that editor.
    if (mExtensionWindow)
        return;
    sandbox->initialize(CoStandardPaths::home());
}

void MainApplicationPrivate::createMainWindow()
{
    if (mFactoryReset)
        return;
    if (!mMainWindow) {
        mMainWindow = new MainWindow(false, nullptr);
        connect(mMainWindow, &MainWindow::restart, this, &MainApplicationPrivate::onRestart);
    }
    mMainWindow->show();
}

bool MainApplicationPrivate::createMainPhotosWindow()
{
    if (mFactoryReset)
        return false;
    if (!mExtensionWindow) {
        if (!MainWindow::canRunExtensionMode()) {
            CoSettings::addLog(QStringLiteral("MainApplication"), QStringLiteral("no editor for a handed-over photo"));
            return false;
        }
        mExtensionWindow = new MainWindow(true, nullptr);
        mExtensionWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(mExtensionWindow, &QObject::destroyed, this, &MainApplicationPrivate::onMainWindowDestroyed);
    }
    mExtensionWindow->show();
    return true;
}

void MainApplicationPrivate::openFile(const QString &path)
{
    // Linux names are bytes: the path is passed on exactly as it was given.
    const Route route = classify(path, CoStandardPaths::home());
    if (!route.extension) {
        createMainWindow();
        if (mMainWindow)
            mMainWindow->processFileOpen(path);
        return;
    }
    if (!createMainPhotosWindow())
        return;
    if (mMainWindow && mMainWindow->isVisible())
        mMainWindow->showMinimized();
    mExtensionWindow->setExtensionOverwrite(route.overwrite);
    mExtensionWindow->processFileOpen(path);
}

void MainApplicationPrivate::activate()
{
    QWidget *window = mResetDialog;
    if (!mFactoryReset) {
        createMainWindow();
        window = mMainWindow;
    }
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void MainApplicationPrivate::onMainWindowDestroyed(QObject *object)
{
    if (object == mExtensionWindow.data() || !mExtensionWindow)
        mExtensionWindow = nullptr;
}

void MainApplicationPrivate::onRestart(bool restartProcess)
{
    if (restartProcess) {
        QCoreApplication::quit();
        return;
    }
    if (mMainWindow) {
        mMainWindow->deleteLater();
        mMainWindow = nullptr;
    }
    createMainWindow();
}

#include "MainApplicationPrivate.h"

#include "CoHeldButtons.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoSandbox.h"
#include "CoSettings.h"
#include "CoStandardPaths.h"
#include "CoSys.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "FSSaveJournal.h"
#include "FactoryResetDialog.h"
#include "MainWindow.h"
#include "SaveJournalSweeper.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {
// Identifiers of the photo library's host and of the two editors that hand photos
// over through folders of their own.
const char kPhotosHostId[] = "org.lumivandra.photohost";
const char kSecondEditorId[] = "org.lumivandra.photoeditor";
const char kThirdEditorId[] = "org.lumivandra.photoretouch";
const char kExtensionSuffix[] = ".lvqext";
// Files named in one report, and the characters of a name shown whole.
constexpr int kNamedFiles = 5;
constexpr int kNameChars = 120;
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
    if (mJournalStarted)
        FS::endSaveJournal();
}

void MainApplicationPrivate::startSaveJournal(const QString &folder)
{
    // A factory reset removes the folder the journal lives in, and no window saves.
    if (mFactoryReset || mJournalStarted)
        return;
    mJournalStarted = FS::startSaveJournal(folder);
    auto *sweeper = new SaveJournalSweeper(folder);
    connect(sweeper, &SaveJournalSweeper::swept, this, [this](const QStringList &files, const QStringList &copies) {
        for (int i = 0; i < files.size(); ++i)
            mUnrestored.append(qMakePair(files[i], copies[i]));
        _reportUnrestored();
        Q_EMIT saveJournalSwept();
    });
    QThread *thread = CoSys::startWorkerThread(sweeper);
    QMetaObject::invokeMethod(sweeper, &SaveJournalSweeper::run, Qt::QueuedConnection);
    // A sweep that waits on a gone volume when the program ends is left to the end of
    // the process: the thread is not waited for.
    Q_UNUSED(thread);
}

void MainApplicationPrivate::_reportUnrestored()
{
    if (mUnrestored.isEmpty() || !mMainWindow)
        return;
    // Worded now: the texts are read once the window is made.
    QStringList lines;
    for (const auto &left : qAsConst(mUnrestored))
        lines << tr("msg/notputback").arg(QDir::toNativeSeparators(left.first), QDir::toNativeSeparators(left.second));
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                lines.join(QStringLiteral("\n\n")), QMessageBox::Ok, mMainWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    mUnrestored.clear();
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
    _reportUnrestored();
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

QStringList MainApplicationPrivate::pendingFiles() const
{
    QStringList paths;
    for (const Waiting &file : mPending)
        paths << file.path;
    return paths;
}

void MainApplicationPrivate::openFile(const QString &path)
{
    // One that comes while a dialog's event loop runs was handed over during it.
    mPending.append({path, QApplication::activeModalWidget() != nullptr});
    _openPending();
}

void MainApplicationPrivate::_openPending()
{
    // A file being opened now may ask its question in an event loop of its own; the
    // files that come meanwhile go on once its open has returned, here below.
    while (!mOpening && !mPending.isEmpty()) {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            for (Waiting &file : mPending)
                file.separate = true;
            _waitFor(dialog);
            return;
        }
        // Linux names are bytes: the path is passed on exactly as it was given.
        const Route route = classify(mPending.first().path, CoStandardPaths::home());
        MainWindow *target = route.extension ? extensionWindow() : mMainWindow;
        // A stroke still under the mouse button ends first, as its release would end
        // it: the file waits for what it leaves running, as after any stroke.
        CoHeldButtons::releaseIn(target);
        CoWaitingWidget *busy = target ? target->waitingWidget() : nullptr;
        if (busy && busy->isBusy()) {
            // The tab loading the file before, say, would drop this one.
            busy->runWhenIdle(this, [this] { _openPending(); });
            return;
        }
        // Files that waited together would reach the tab at once: one still on its
        // way to the file before would drop the next, or take it for a repeat.
        if (mPending.first().separate && target && target->isOpeningFile()) {
            connect(target, &MainWindow::fileOpenSettled, this, &MainApplicationPrivate::_openPendingLater,
                    Qt::UniqueConnection);
            connect(target, &QObject::destroyed, this, &MainApplicationPrivate::_openPendingLater,
                    Qt::UniqueConnection);
            return;
        }
        const Waiting next = mPending.takeFirst();
        mOpening = true;
        _route(next.path, route, next.separate);
        mOpening = false;
    }
}

void MainApplicationPrivate::_openPendingLater()
{
    // From the event loop, once the dialog's own handling is done and what follows
    // it (the load a question let go, the next question) is under way.
    QTimer::singleShot(0, this, &MainApplicationPrivate::_openPending);
}

void MainApplicationPrivate::_waitFor(QWidget *dialog)
{
    if (mWaitingFor == dialog)
        return;
    if (mWaitingFor)
        mWaitingFor->removeEventFilter(this);
    mWaitingFor = dialog;
    dialog->installEventFilter(this);
    connect(dialog, &QObject::destroyed, this, &MainApplicationPrivate::_openPendingLater, Qt::UniqueConnection);
}

bool MainApplicationPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWaitingFor.data() && event->type() == QEvent::Hide) {
        mWaitingFor->removeEventFilter(this);
        disconnect(mWaitingFor, &QObject::destroyed, this, &MainApplicationPrivate::_openPendingLater);
        mWaitingFor = nullptr;
        _openPendingLater();
    }
    return QObject::eventFilter(watched, event);
}

void MainApplicationPrivate::_route(const QString &path, const Route &route, bool separate)
{
    if (!route.extension) {
        createMainWindow();
        if (mMainWindow)
            mMainWindow->processFileOpen(path, separate);
        return;
    }
    if (!createMainPhotosWindow())
        return;
    if (mMainWindow && mMainWindow->isVisible())
        mMainWindow->showMinimized();
    mExtensionWindow->setExtensionOverwrite(route.overwrite);
    mExtensionWindow->processFileOpen(path);
}

void MainApplicationPrivate::reportMissing(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Over the window in front: the editor-only one when it is all there is.
    const bool mainShown = mMainWindow && mMainWindow->isVisible();
    MainWindow *over = mExtensionWindow && !mainShown ? mExtensionWindow.data() : nullptr;
    if (!over) {
        // A question open meanwhile keeps its place in front.
        if (QApplication::activeModalWidget())
            createMainWindow();
        else
            activate();
        over = mMainWindow;
    }
    if (!over)
        return;
    CoToast::showReport(over, _namedLines(paths, "msg/filemissing", "msg/filemissingmore").join(QLatin1Char('\n')));
}

QStringList MainApplicationPrivate::_namedLines(const QStringList &paths, const char *key, const char *moreKey)
{
    QStringList lines;
    for (const QString &path : paths.mid(0, kNamedFiles)) {
        // A name of thousands of characters would make a box wider than any screen.
        QString shown = QDir::toNativeSeparators(path);
        if (shown.size() > kNameChars)
            shown = shown.left(kNameChars / 3) + QChar(0x2026) + shown.right(kNameChars * 2 / 3);
        lines << tr(key).arg(shown);
    }
    if (paths.size() > kNamedFiles)
        lines << tr(moreKey).arg(paths.size() - kNamedFiles);
    return lines;
}

void MainApplicationPrivate::reportFailedHandOver(const QStringList &paths, const QString &reason)
{
    QString given = paths.isEmpty() ? QStringLiteral("the request to show its window")
                                    : paths.mid(0, kNamedFiles).join(QStringLiteral(", "));
    if (paths.size() > kNamedFiles)
        given += QStringLiteral(" and %1 more files").arg(paths.size() - kNamedFiles);
    std::fprintf(stderr, "lumivandrax: the running instance did not take %s: %s\n", given.toLocal8Bit().constData(),
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    // This process builds no window (its start, due shortly, is given up) and ends
    // once the message is read; the message's texts are read here.
    mInitDone = true;
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load();
    const QStringList lines = paths.isEmpty() ? QStringList{tr("msg/handovernoanswer")}
                                              : _namedLines(paths, "msg/handoverfailed", "msg/handoverfailedmore");
    QMessageBox box(QMessageBox::Warning, QString(), lines.join(QLatin1Char('\n')), QMessageBox::Ok);
    box.setInformativeText(tr("msg/handovertryagain"));
    // The title names the file too: a window list shows which start failed.
    box.setWindowTitle(paths.isEmpty() ? QCoreApplication::applicationName()
                                       : QFileInfo(paths.first()).fileName() + QStringLiteral(" \u2013 ")
                                             + QCoreApplication::applicationName());
    box.exec();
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

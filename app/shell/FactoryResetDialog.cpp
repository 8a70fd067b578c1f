/*
 * Deletes the application's data folder on a worker thread once the user has answered Yes, and
 * quits the application when the window closes, whichever answer was given. accept() disables the
 * dialog, and that disabled state is the flag for a running reset: hiding, rejecting and closing
 * test isEnabled() and do nothing until it is set back. The worker's finished signal leads to
 * onResetFinished(), which waits for the thread, enables the dialog again and then closes it.
 */
#include "FactoryResetDialog.h"

#include "CoSettings.h"
#include "CoStandardPaths.h"
#include "CoSys.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

bool FactoryResetDialogWorker::isRemovableDataFolder(const QString &folder, const QString &home,
                                                     const QString &appName)
{
    if (folder.isEmpty() || appName.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    // Cleaning comes before the name test: "/home/u/app/" would otherwise have an empty file name,
    // and ".." parts would hide the real target.
    const QString cleaned = QDir::cleanPath(folder);
    if (QFileInfo(cleaned).fileName() != appName)
        return false;
    const QString cleanHome = QDir::cleanPath(home);
    // With home "/home/u" and an application named "home", the folder "/home" passes the name test
    // and is refused as an ancestor below, since "/home/u" starts with "/home/". The added slash
    // keeps "/ho" from counting as one.
    if (cleaned == cleanHome || cleaned == QLatin1String("/"))
        return false;
    // An ancestor of the home folder would take the home folder with it.
    if (cleanHome.startsWith(cleaned + QLatin1Char('/')))
        return false;
    return true;
}

bool FactoryResetDialogWorker::removeFolder(const QString &folder)
{
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too: such a
    // link is still on disk and does not count as removed.
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;
    QDir dir(folder);
    // Hidden and system entries must be listed as well, because the rmdir() at the end succeeds
    // only on an empty folder. Without NoDotAndDotDot the recursion would enter the folder itself
    // and its parent.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        // A link to a folder is removed as a link: the linked folder is never entered.
        const bool ok = entry.isDir() && !entry.isSymLink() ? removeFolder(path) : QFile::remove(path);
        if (!ok)
            return false;
    }
    // The path has to be absolute, or it would be resolved against dir, which is the folder
    // itself.
    return dir.rmdir(folder);
}

void FactoryResetDialogWorker::processReset()
{
    const QString folder = CoStandardPaths::data();
    const QString appName = QCoreApplication::applicationName();
    if (!isRemovableDataFolder(folder, CoStandardPaths::home(), appName)) {
        CoSettings::addLog(QStringLiteral("FactoryReset"), QStringLiteral("refused to remove ") + folder);
    } else if (QFileInfo(folder).isDir()) {
        if (!removeFolder(folder))
            CoSettings::addLog(QStringLiteral("FactoryReset"), QStringLiteral("incomplete: ") + folder);
    }
    // Emitted on every path, also after a refusal or an incomplete removal: the end of the thread
    // and the closing of the dialog both hang on it. It carries no result; failures go to the log.
    Q_EMIT finished();
}

FactoryResetDialog::FactoryResetDialog(QWidget *parent)
    : CoQuestionBox(QMessageBox::NoIcon, QStringLiteral("Reset Lumivandra X"),
                    QStringLiteral("Are you sure you want to reset?"), QMessageBox::Yes | QMessageBox::No, parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    askAsLasting();
    // Every answer, whether clicked, typed (Return, Alt with a letter) or Escape, is
    // a click on one of the box's buttons.
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        if (standardButton(button) == QMessageBox::Yes)
            accept();
        else
            reject();
    });
}

void FactoryResetDialog::setVisible(bool visible)
{
    if (!visible && !isEnabled())
        return;
    CoQuestionBox::setVisible(visible);
}

void FactoryResetDialog::accept()
{
    if (!isEnabled())
        return;
    setEnabled(false);

    auto *thread = new QThread(this);
    mThread = thread;
    CoSys::initThreadStackSize(thread);
    // Made without a parent, since an object that has one cannot be moved to another thread.
    auto *worker = new FactoryResetDialogWorker;
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &FactoryResetDialogWorker::processReset);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(worker, &FactoryResetDialogWorker::finished, thread, &QThread::quit);
    connect(worker, &FactoryResetDialogWorker::finished, this, &FactoryResetDialog::onResetFinished);
    thread->start();
}

void FactoryResetDialog::reject()
{
    if (!isEnabled())
        return;
    CoQuestionBox::done(QDialog::Rejected);
    // close() delivers the closeEvent() that quits, so answering No ends the application too.
    close();
}

void FactoryResetDialog::closeEvent(QCloseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void FactoryResetDialog::onResetFinished()
{
    // The worker is done; let its thread end before the application does.
    if (mThread) {
        mThread->quit();
        mThread->wait();
    }
    // Must precede close(): while the dialog is disabled, closeEvent() ignores the event and
    // setVisible() refuses to hide.
    setEnabled(true);
    Q_EMIT resetFinished();
    close();
}

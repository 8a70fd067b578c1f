#include "CoSandbox.h"

#include "CoSandboxPrompt.h"
#include "CoSandboxPrivate.h"
#include "FS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QMutex>
#include <QThread>
#include <QUrl>

CoSandbox *CoSandbox::mInstance = nullptr;
QStringList CoSandbox::mPresetDirs;

namespace {
QMutex gInstanceMutex;
} // namespace

CoSandbox *CoSandbox::instance()
{
    QMutexLocker locker(&gInstanceMutex);
    if (!mInstance) {
        mInstance = new CoSandbox;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // The object belongs to the application object, whichever thread asked first.
            if (QThread::currentThread() == app->thread()) {
                mInstance->setParent(app);
            } else {
                mInstance->moveToThread(app->thread());
                QMetaObject::invokeMethod(app, [app] {
                    QMutexLocker inner(&gInstanceMutex);
                    if (mInstance && !mInstance->parent())
                        mInstance->setParent(app);
                });
            }
        }
    }
    return mInstance;
}

bool CoSandbox::isEnabled()
{
    return CoSandboxPrivate::isEnabled();
}

void CoSandbox::setEnabledForTesting(bool enabled)
{
    CoSandboxPrivate::setEnabledForTesting(enabled);
}

void CoSandbox::setDeniedDirsForTesting(const QStringList &dirs)
{
    CoSandboxPrivate::setDeniedDirsForTesting(dirs);
}

void CoSandbox::setPresetDirs(const QStringList &dirs)
{
    mPresetDirs = dirs;
}

CoSandbox::CoSandbox() : mStore(new CoSandboxPrivate(mPresetDirs)) {}

CoSandbox::~CoSandbox()
{
    delete mStore;
    QMutexLocker locker(&gInstanceMutex);
    if (mInstance == this)
        mInstance = nullptr;
}

bool CoSandbox::isRootOpen() const
{
    return mStore->checkDir(QStringLiteral("/")) && QFileInfo(QStringLiteral("/")).isReadable();
}

bool CoSandbox::addDir(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return false;
    if (mStore->checkDir(path))
        return true;
    return _addDir(path);
}

bool CoSandbox::removeDir(const QString &path)
{
    return _removeDir(path);
}

bool CoSandbox::_addDir(const QString &path)
{
    if (!mStore->addDir(path))
        return false;
    Q_EMIT added(path);
    return true;
}

bool CoSandbox::_removeDir(const QString &path)
{
    int dropped = 0;
    if (!mStore->removeDir(path, &dropped))
        return false;
    // Only a grant that really went is announced; without a sandbox there is none.
    if (dropped > 0)
        Q_EMIT removed(path);
    return true;
}

bool CoSandbox::listDir(const QString &path, QStringList &names)
{
    return mStore->listDir(path, names);
}

bool CoSandbox::canAccessDir(const QString &path)
{
    const QFileInfo info(path);
    const bool isFolder = info.isDir();
    if (mStore->checkDir(path)) {
        if (isFolder)
            return info.isReadable();
        _removeDir(path);
        return false;
    }
    return isFolder && _addDir(path);
}

bool CoSandbox::askForAccessDir(const QString &path, bool allowOther, QString *grantedPath, bool *asked)
{
    if (asked)
        *asked = false;
    if (!isEnabled()) {
        if (grantedPath)
            *grantedPath = path;
        return true;
    }
    QString folder = QDir::cleanPath(path);
    if (canAccessDir(folder) || !QFileInfo(folder).isDir()) {
        // A folder that is not there is for the caller's own file operation to report.
        if (grantedPath)
            *grantedPath = folder;
        return true;
    }
    const QString name = FS::displayNameOfPath(folder);
    const QString title = tr("sandbox/querytitle") + QStringLiteral(": ") + name;
    const QString message = tr("sandbox/queryaccess");
    for (;;) {
        const QString chosen = mStore->getDirectory(title, message, path);
        if (chosen.isEmpty())
            break;
        const QFileInfo chosenInfo(chosen);
        if (chosenInfo == QFileInfo(folder)) {
            // The folder asked for.
        } else if (allowOther) {
            folder = chosenInfo.absoluteFilePath();
        } else {
            QString prefix = chosenInfo.absoluteFilePath();
            if (!prefix.endsWith(QLatin1Char('/')))
                prefix += QLatin1Char('/');
            if (prefix.size() < path.size() && path.startsWith(prefix)) {
                // An ancestor covers the folder asked for.
                folder = chosenInfo.absoluteFilePath();
                if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
                    folder.chop(1);
            } else {
                if (!CoSandboxPrompt::instance()->askRetry(title, tr("sandbox/queryaccessretry").arg(name)))
                    break;
                QCoreApplication::processEvents();
                continue;
            }
        }
        // The caller has the folder for this run even when it could not be recorded.
        if (mStore->addDir(folder))
            Q_EMIT added(folder);
        if (grantedPath)
            *grantedPath = folder;
        if (asked)
            *asked = true;
        return true;
    }
    if (grantedPath)
        grantedPath->clear();
    return false;
}

bool CoSandbox::askForAccessMimeData(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return true;
    QStringList folders;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        QString folder;
        if (info.isFile()) {
            folder = info.absolutePath();
        } else if (info.isDir()) {
            // The folder that holds the dropped folder, with or without a final "/".
            folder = QFileInfo(QDir::cleanPath(info.absoluteFilePath())).absolutePath();
        } else {
            continue;
        }
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString &folder : qAsConst(folders)) {
        if (!askForAccessDir(folder, false, nullptr, nullptr))
            return false;
    }
    return true;
}

bool CoSandbox::initialize(const QString &initialDir)
{
    if (!isEnabled() || mStore->count() > 0)
        return true;
    const QString chosen =
        mStore->getDirectory(tr("sandbox/initialfoldertitle"), tr("sandbox/queryaccess"), initialDir);
    if (chosen.isEmpty())
        return false;
    if (mStore->addDir(chosen))
        Q_EMIT added(chosen);
    return true;
}

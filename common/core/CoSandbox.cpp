#include "CoSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <atomic>

namespace {
std::atomic<bool> gSandboxed{false};

QMutex gDeniedMutex;
QStringList gDenied;
} // namespace

bool CoSandbox::isEnabled()
{
    return gSandboxed.load(std::memory_order_relaxed);
}

void CoSandbox::setEnabledForTesting(bool enabled)
{
    gSandboxed.store(enabled, std::memory_order_relaxed);
}

CoSandbox *CoSandbox::instance()
{
    static CoSandbox sandbox;
    return &sandbox;
}

bool CoSandbox::canAccessDir(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir())
        return false;
    if (isEnabled()) {
        QMutexLocker locker(&gDeniedMutex);
        if (gDenied.contains(QDir::cleanPath(info.absoluteFilePath())))
            return false;
    }
    return info.isReadable();
}

void CoSandbox::setDeniedDirsForTesting(const QStringList &dirs)
{
    QMutexLocker locker(&gDeniedMutex);
    gDenied.clear();
    for (const QString &dir : dirs)
        gDenied.append(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
}

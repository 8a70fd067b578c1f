/*
 * Keeps the testing flag in an atomic and the log in one mutex-guarded string that grows until the
 * process ends.
 */
#include "CoSettings.h"

#include <QDateTime>
#include <QMutex>
#include <atomic>

namespace {
std::atomic<bool> gTesting{false};
QMutex gLogMutex;
QString gLogs;
} // namespace

bool CoSettings::isTesting()
{
    return gTesting.load(std::memory_order_relaxed);
}

void CoSettings::setTesting(bool testing)
{
    gTesting.store(testing, std::memory_order_relaxed);
}

void CoSettings::addLog(const QString &tag, const QString &text)
{
    // Built before locking, so the mutex is held just for the append.
    const QString line = QStringLiteral("%1 %2 %3\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate), tag, text);
    QMutexLocker lock(&gLogMutex);
    gLogs += line;
}

QString CoSettings::getLogs()
{
    QMutexLocker lock(&gLogMutex);
    return gLogs;
}

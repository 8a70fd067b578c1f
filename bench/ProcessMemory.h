// Memory figures of the running benchmark process, from /proc/self/status.
#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace ProcessMemory {

// A size in kB ("VmRSS:" now, "VmHWM:" the peak so far); -1 when unreadable.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace ProcessMemory

// Memory figures of the running benchmark process, from /proc/self/status.
#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <malloc.h>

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

// Freed heap goes back to the system, so that what follows has to fault in what it
// uses, and the peak ("VmHWM:") starts again from here; false when it cannot be reset.
inline bool resetPeak()
{
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
}

} // namespace ProcessMemory

/*
 * Turns the kernel's mount table into entries and finds the one that holds a given path. The table
 * is cached in one mutex-guarded state shared by the process: current() reads it on first use,
 * then polls the open descriptor and parses the text again only after a change. An override
 * replaces that source until it is cleared. parse() and entryFor() touch no shared state, so they
 * need no lock.
 */
#include "FSMountTable.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace FS {

namespace {

// Mount points and sources escape blanks, tabs, newlines and backslashes as \ooo.
QString unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // The first digit stops at 3 so that the value fits in one byte: \377 is 255. A backslash
        // without three such digits after it is kept as it stands.
        if (c == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' && field.at(i + 1) <= '3'
            && field.at(i + 2) >= '0' && field.at(i + 2) <= '7' && field.at(i + 3) >= '0'
            && field.at(i + 3) <= '7') {
            // For \040 this gives 0 | 4 << 3 | 0 = 32, a blank.
            out.append(char(((field.at(i + 1) - '0') << 6) | ((field.at(i + 2) - '0') << 3)
                            | (field.at(i + 3) - '0')));
            i += 3;
        } else {
            out.append(c);
        }
    }
    return QFile::decodeName(out);
}

struct TableState
{
    QMutex mutex;
    // Stays open between calls, because the kernel reports changes per open file.
    int fd = -1;
    bool loaded = false;
    QList<MountEntry> table;
    QByteArray override;
};

TableState &tableState()
{
    static TableState s;
    return s;
}

QByteArray readAll(int fd)
{
    QByteArray text;
    // The descriptor is reused, so each reading has to start again from the top.
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, int(n));
        if (text.size() > 64 * 1024 * 1024) // a sane table is far smaller
            break;
    }
    return text;
}

} // namespace

QList<MountEntry> MountTable::parse(const QByteArray &text)
{
    QList<MountEntry> table;
    int start = 0;
    while (start < text.size() && table.size() < MaxEntries) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QList<QByteArray> fields = text.mid(start, end - start).split(' ');
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const int dash = fields.indexOf("-", 6);
        // The search for the dash starts at index 6, past the fixed fields, and the source two
        // places after it must exist.
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.device = QString::fromLatin1(fields.at(2));
        entry.mountPoint = unescape(fields.at(4));
        entry.fsType = QString::fromLatin1(fields.at(dash + 1));
        entry.source = unescape(fields.at(dash + 2));
        if (!entry.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        table.append(entry);
    }
    return table;
}

QList<MountEntry> MountTable::current()
{
    TableState &s = tableState();
    QMutexLocker lock(&s.mutex);
    if (!s.override.isNull())
        return s.table;
    if (s.fd < 0) {
        s.fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (s.fd < 0)
            return {};
        s.loaded = false;
    }
    if (s.loaded) {
        // The kernel flags the file with POLLPRI once the table changes.
        pollfd p{s.fd, POLLPRI, 0};
        // The zero timeout makes this a check that never waits while the mutex is held.
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR)))
            s.loaded = false;
    }
    if (!s.loaded) {
        s.table = parse(readAll(s.fd));
        s.loaded = true;
    }
    return s.table;
}

bool MountTable::entryFor(const QList<MountEntry> &table, const QString &path, MountEntry &entry)
{
    int best = -1;
    for (const MountEntry &e : table) {
        const QString &mp = e.mountPoint;
        // The slash test keeps /mnt/usb from claiming /mnt/usb2. The index is in range, since an
        // equal path has already matched.
        const bool holds = mp == QLatin1String("/") || path == mp
                           || (path.startsWith(mp) && path.at(mp.size()) == QLatin1Char('/'));
        if (holds && mp.size() >= best) {
            best = mp.size();
            entry = e;
        }
    }
    // Without a match the result is false and entry is left untouched.
    return best >= 0;
}

void MountTable::setOverride(const QByteArray &text)
{
    TableState &s = tableState();
    QMutexLocker lock(&s.mutex);
    s.override = text;
    // Makes current() read the system's table afresh once the override is gone. An empty array
    // that is not null stays in force as a table without entries.
    s.loaded = false;
    s.table = text.isNull() ? QList<MountEntry>() : parse(text);
}

} // namespace FS

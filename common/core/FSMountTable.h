#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace FS {

// One line of the kernel's mount table.
struct MountEntry
{
    QString mountPoint;
    QString fsType;
    QString source;     // device or server, as the kernel gives it
    QString device;     // "major:minor"
};

// The mount table of this process, read from /proc/self/mountinfo and read again
// only when the kernel says that it changed.
class MountTable
{
public:
    // At most this many lines are taken from a mount table.
    static constexpr int MaxEntries = 100000;

    static QList<MountEntry> parse(const QByteArray &text);

    // The current table (any thread).
    static QList<MountEntry> current();

    // The entry of the file system holding path (absolute, resolved): the one with
    // the longest mount point containing it, the later one where mounts stack.
    static bool entryFor(const QList<MountEntry> &table, const QString &path, MountEntry &entry);

    // Tests: text in place of the system's table (a null array restores it).
    static void setOverride(const QByteArray &text);
};

} // namespace FS

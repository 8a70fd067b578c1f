// What identifies a file's content: a small value of its own, so that whoever only
// holds one (a screen bound to the file it read) need not include the file layer.
#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace FS {

// What identifies a file's content as it is now: its file, size, modification time
// and change time (which a write moves on even where the modification time is put
// back). A copy asks only that its source's content be the same (sameContent); a
// replacement that nothing at all was done to the file (==); a descriptor that it
// is the file decided on (sameFile).
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool sameFile(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
    bool sameContent(const FileIdentity &other) const
    {
        return sameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
    }
    bool operator==(const FileIdentity &other) const { return sameContent(other) && changedNs == other.changedNs; }
};

} // namespace FS

// Passed with a save to its thread and back.
Q_DECLARE_METATYPE(FS::FileIdentity)

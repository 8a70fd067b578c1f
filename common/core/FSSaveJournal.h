// What the program has made beside users' files and not yet renamed or removed,
// kept in a journal that outlives a kill: the next start removes the temporaries a
// killed save left behind and puts back a file a killed write in place left half
// written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace FS {

// Between a target's name and the six random letters of a file made beside it: a
// temporary (the one mark the sweeps remove), or the copy of its old content that a
// write in place makes (which only a put-back removes: it may be the one whole copy).
constexpr char kTemporaryMark[] = ".lvtmp-";
constexpr char kOldContentMark[] = ".lvold-";

// A file a sweep could not put back, and where its old content is kept.
struct UnrestoredFile
{
    QString file;
    QString oldContent;
};

// Begins this process's journal in folder (made if need be, the user's alone): from
// now on every file made beside a user's file is named in it while it is there. False,
// with nothing journaled, where the folder is not the user's own or takes no file.
bool startSaveJournal(const QString &folder);
// Ends it: its files go, unless it still names old content to be put back, which the
// next start then puts back.
void endSaveJournal();
// The journals in folder of processes that have ended (the user's own alone): the
// temporaries they name that are still there with the mark are removed, and a file a
// write in place left unfinished takes its old content back from its copy, which then
// goes. An entry naming a folder that cannot be reached now is kept for a later sweep.
// It may wait on slow folders: never called on the window's thread. What could not be
// put back is returned.
QVector<UnrestoredFile> sweepSaveJournals(const QString &folder);

// The hooks of the one maker of files beside a target (FSSaveFile.cpp); while no
// journal runs they do nothing. errno stays as it was.
// name (the target's name, the mark and six letters) is about to be made in the
// folder open as folder.
void _journalTemporary(int folder, const QByteArray &name);
// copy of the old content of target, the file of inode targetInode, is about to be
// made in the folder open as folder.
void _journalOldContent(int folder, const QByteArray &target, quint64 targetInode, const QByteArray &copy);
// copy, the file of device and inode, is whole on the disk with size bytes: the
// journal is synced before its target is written. A put-back takes only that file.
void _journalOldContentWhole(const QByteArray &copy, qint64 size, quint64 device, quint64 inode);
// name (a temporary or a copy of old content) has been renamed or removed.
void _journalGone(const QByteArray &name);
// target took new content whole: the entries of its temporaries that are gone, and of
// old content it no longer needs, go.
void _journalSettled(const QByteArray &target);

// While one lives, the files this thread makes beside a target are those of the
// program's own stores (replacePrivateFile), not beside users' files: none is journaled.
class _OwnStoreWrite
{
public:
    _OwnStoreWrite();
    ~_OwnStoreWrite();
    _OwnStoreWrite(const _OwnStoreWrite &) = delete;
    _OwnStoreWrite &operator=(const _OwnStoreWrite &) = delete;

private:
    bool mOuter;
};

// The folder of a file's name ("." for a bare name).
QByteArray _folderOf(const QByteArray &name);

// Copies the whole of in (from its start) over out from its start, cuts out to that
// size and syncs it: the bytes copied, or -1 with errno set. outName is out's name.
qint64 _copyOver(int in, int out, const QByteArray &outName);

} // namespace FS

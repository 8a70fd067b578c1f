#pragma once

#include "FSFileIdentity.h"

#include <QFileDevice>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>
#include <sys/types.h>
#include <utility>

class QWidget;
struct stat;

// Static file-system services: volumes and path rules, file operations.
//
// A volume is a mount point directly below one of the volume folders
// ("/media/<user>/", "/run/media/<user>/", "/mnt/"); every other path lies on the
// root volume. Linux names are bytes: paths that will be opened are never
// recomposed; only display names are composed to Unicode form C.
namespace FS {

class PathId;
class PathInfo;

struct VolumeAttributes
{
    bool removable = false;     // the volume can be ejected
    bool caseSensitive = false; // names differing only in case are different items
    bool hidden = false;        // not shown to the user
};

// One folder below which each entry is a volume root; removable marks folders
// where the desktop mounts hot-plugged media.
struct VolumeFolder
{
    QString path; // ends with '/'
    bool removable = false;
};

// ---- volumes and path rules (any thread) ----

// False unless the path lies in a volume folder and names a volume below it;
// otherwise volume is the volume root and rest what follows it (without the slash).
bool splitVolumePath(const QString &path, QString &volume, QString &rest);
VolumeAttributes lookupVolumeAttributes(const QString &volume);
bool isRemovable(const QString &path);
bool isCaseSensitive(const QString &path);

// The real path with symbolic links resolved; the path unchanged when it cannot be
// resolved (for example when it does not exist). Not recomposed: it must still open
// the same file.
QString resolvePath(const QString &path);

// Forgets the cached attributes of a volume root (a location of one component).
void onMountChanged(const PathInfo &location);
bool isHiddenPath(const QString &path);
bool isBundlePath(const QString &path);
// The same answer for one of many paths: what the walk finds from a path's folder up
// is kept in folderAnswers (folder path -> answer) and taken from there for the next
// path in that folder.
bool isBundlePath(const QString &path, QHash<QString, bool> &folderAnswers);
bool _isHiddenPath(const QString &path);
void _readVolumeAttributes(const QString &path, bool *removable, bool *caseSensitive, bool *hidden);

// The name the user sees: the last component composed to form C (bytes that are
// no UTF-8 as U+FFFD), the root file system's label (or the host name) for "/",
// "<unknown>" when there is no name.
QString displayNameOfPath(const QString &path);

// The user's downloads folder with links resolved, or empty when there is none.
QString getUserDownloadFolder();

// Unmounts the volume at the path and ejects its drive, in the background; the
// outcome is not reported.
void unmountAndEjectDevice(const QString &path);

// The item is there; a symbolic link counts even when its target is gone.
bool itemExists(const QString &path);

// Volume roots currently mounted, in mount-table order (without "/").
QStringList mountedVolumes();

// ---- names that are not UTF-8 ----

// Called once at start, before any file name is decoded: every name Qt turns into
// text from then on keeps its bytes, each byte that is no part of UTF-8 text as a
// code point of its own (U+DC80 to U+DCFF, which no UTF-8 text decodes to), and
// turns back into the same bytes, so that listing, opening, renaming, copying and
// the Trash reach a file whose name is not UTF-8. Streams of text keep plain UTF-8.
void useExactFileNames();
// Whether the text holds such bytes.
bool hasRawBytes(const QString &text);
// The text the user sees of a name or path: each such byte as U+FFFD.
QString displayText(const QString &text);

// ---- file operations ----

// Worker-safe: they show nothing.
// The name of a numbered copy: "photo (1).jpg", "photo (2).jpg" and on for index 0,
// 1 and on; a name that ends in a number already ("photo (3).jpg") goes on from it.
QString numberedCopyName(const QString &fileName, int index);
// A copy beside the file under the first free numbered name; empty on failure.
QString duplicate(const QString &path);
// Replaces an existing "to" in one step, only where a rename keeps the file there
// as replaceFile would: a file the user may not write is refused, and one whose
// owner, group or other names a rename would not keep is left for a copy written
// into it (false for both; lastWriteFailure says why of a refusal).
bool atomicRename(const QString &from, const QString &to);
// Writes the bytes as the file's new content in one step: they go to a new file
// beside it, which takes the old file's permissions, group and extended attributes
// (FileAttributes; a new file has those of any new file) and is renamed over it.
// Through a symbolic link of the user's own or the superuser's, the link's target is
// replaced (see _followOwnLinks); another user's link gives way as a name, and its
// folder is reached as _openFolderOf reaches it. Every write, the close and
// the sync are checked: a failure (a full disk, the file-size limit) leaves the old
// file as it was, removes the new one and returns false. The one way the program
// writes a file in place. Bookkeeping that costs nothing when lost may skip the sync
// to disk; the rename still keeps the old or the new content whole.
//
// A rename needs only the folder's permission, and the new file is the user's: so a
// file the user may not write is refused (nothing is written), and one the user may
// write whose owner, group or other names (hard links) a rename would not keep is
// written in place once its new content is whole beside it, after a synced copy of
// its old content, which a failed write puts back. A kill while it is written
// leaves that copy beside it (its name, ".lvold-" and six letters), the one whole
// copy then, which no clean-up removes. Why a write failed is told by
// lastWriteFailure.
bool replaceFile(const QString &path, const QByteArray &bytes, bool syncToDisk = true);
// The same (synced) with the new content made of head followed by the bytes of the
// open file tailFd from tailOffset to its end, copied inside the kernel where the
// file systems allow: a file rewritten from its own first bytes need not pass
// through memory. tailFd may be the file being replaced; a tail that cannot be read
// to the end the file had when the copy began fails the call like a failed write.
bool replaceFile(const QString &path, const QByteArray &head, int tailFd, qint64 tailOffset);
// The same (synced) for content that is made while it is written, such as an
// archive: write gets the new file's descriptor, open for writing at its start, and
// writes (and may seek) through it without closing it; its false fails the call.
bool replaceFile(const QString &path, const std::function<bool(int fd)> &write);
// replaceFile for a file of a private store: the new file is readable and
// writable by its owner alone from the start, whatever the old file's mode and the
// umask, and keeps neither the old file's group nor its extended attributes.
bool replacePrivateFile(const QString &path, const QByteArray &bytes, bool syncToDisk = true);
// The same for content written through a descriptor, as the writer variant of
// replaceFile gets it.
bool replacePrivateFile(const QString &path, const std::function<bool(int fd)> &write);
// replaceFile (synced) for a name in a folder that a new file takes: a symbolic
// link of that name gives way itself (what it points to stays as it was), and the
// new file takes the mode, group and extended attributes of the file the name
// showed. A file of that name is refused or written in place as replaceFile does.
bool replaceName(const QString &path, const QByteArray &bytes);

// Why the last write through replaceFile, replaceName, StagedReplace or
// writeNewFile on this thread failed (reason None after one that succeeded). The
// writers run on workers: the caller asks on the thread that wrote, right after
// the write, and passes the answer (or its text) on.
struct WriteFailure
{
    enum Reason {
        None,
        NotWritable,       // the user may not write the file
        OwnersOnly,        // its folder lets only a file's owner replace it (the sticky bit)
        FolderNotWritable, // no file can be made in its folder
        NoFolder,          // its folder is not there
        NameTaken,         // a new file's name was taken meanwhile
        ReadOnlyVolume,    // its volume takes no writes
        NoSpace,           // the disk or the user's quota is full, or the size limit reached
        Changed,           // someone else changed or replaced it, or what was made beside it, meanwhile
        OthersLink,        // the way to it goes through a link of another user's (owner), which is not followed
        Other,             // systemError says what
    };
    Reason reason = None;
    QString path;        // the file that was to be written
    int systemError = 0; // errno of the step that failed
    long owner = -1;     // the file's owner where the reason is its ownership
};
WriteFailure lastWriteFailure();
// Why, as the user is told it after the file's name ("you may not change this
// file; it belongs to daemon").
QString writeFailureReason(const WriteFailure &failure);
// The whole message: the file's name and why it was not saved.
QString writeFailureText(const WriteFailure &failure);
// The same for a file a copy or a move was to replace: its name and why it was not
// replaced.
QString replaceFailureText(const WriteFailure &failure);
// The failure of the write under way (only its first one is kept): the file of
// that name, the errno of the step, and whether the step was the rename into place.
void _noteWriteFailure(const QByteArray &name, int error, bool renaming = false);
void _noteWriteFailure(const QByteArray &name, WriteFailure::Reason reason, int error, long owner = -1);
// No failure yet: for a caller about to write through layers that may fail before
// they reach the writers above, so that no earlier failure answers for it. No file
// written yet either (lastWrittenFile).
void clearWriteFailure();
// The failure noted for the file at path (its name as given or the file it shows),
// reason None where the last failure was of another file or there was none.
WriteFailure writeFailureOf(const QString &path);
// The identity of the file at name (links followed) or of an open file; false when
// it cannot be read.
bool fileIdentity(const QByteArray &name, FileIdentity *identity);
bool fileIdentity(int fd, FileIdentity *identity);
// The identity a stat of a file gives.
FileIdentity fileIdentity(const struct stat &st);
// What the last write on this thread through the writers here (replaceFile,
// replaceName, writeNewFile, StagedReplace, a copy's commit) left at its name: the
// identity of the file it wrote, taken right after, through the folder it wrote in;
// an empty one (inode 0) where it failed, or where the name no longer held that file
// right after. A caller that writes the file again binds that write to it (see the
// replaceFile that takes read): nobody can slip another file in between.
FileIdentity lastWrittenFile();
// replaceFile (synced, with a tail of tailFd as the tail form takes it) for new
// content made from what was read of the file at path (read: that file's identity,
// from the descriptor it was read through, see readOpenFile): only while the name
// shows that file still as it was read. Another file there, or this one changed
// since, is left as it is and fails the call (Changed): content made from one file
// never goes into another.
bool replaceFile(const QString &path, const FileIdentity &read, const QByteArray &head, int tailFd = -1,
                 qint64 tailOffset = 0);
// What a file that takes another's place keeps of it besides its mode: its group
// and its extended attributes, the access list among them
// ("system.posix_acl_access"; a file's mode alone says less where it has one: its
// group bits are then the list's mask). File capabilities are not kept: the kernel
// drops them from a file whose content changes.
struct FileAttributes
{
    bool hasGroup = false;
    unsigned group = 0;
    QList<QPair<QByteArray, QByteArray>> extended; // names and values
    // It has an access list, whether or not the list is among extended.
    bool hasAccessList = false;
};
// The attributes of an open file (one opened only to name it, O_PATH, as well);
// empty where they cannot be read. At most 1 MiB of values is read.
FileAttributes _readAttributes(int fd);

// A descriptor, closed with its holder.
class _Descriptor
{
public:
    explicit _Descriptor(int fd = -1)
        : mFd(fd)
    {
    }
    ~_Descriptor() { reset(); }
    _Descriptor(_Descriptor &&other) noexcept
        : mFd(other.release())
    {
    }
    _Descriptor &operator=(_Descriptor &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    _Descriptor(const _Descriptor &) = delete;
    _Descriptor &operator=(const _Descriptor &) = delete;
    int get() const { return mFd; }
    bool isOpen() const { return mFd >= 0; }
    int release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int mFd;
};

// The one way the file layer opens what it works on beside a user's file, where
// others may write the folder: base, one name in the folder open as folder, opened
// with flags (with O_CREAT, made exclusively with mode), never through a symbolic
// link (ELOOP), never waiting on a FIFO or a device; with expected, only while it
// is that regular file, by its device and inode (ESTALE where the name holds
// another). Its descriptor, or -1 with errno set.
int _openInFolder(int folder, const QByteArray &base, int flags, const FileIdentity *expected = nullptr,
                  mode_t mode = 0600);
// The folder of name (_folderOf) open to work in, or -1 with errno set. It is
// reached one name at a time from the root (a relative name from the working
// folder), each name opened in the folder before it without following a link,
// ".." the folder above the one reached: a symbolic link on the way is followed
// only where it is the user's or the superuser's (its target reached the same way,
// at most 40 links in all; ELOOP past them). Another user's link refuses the name
// (EACCES, and the failure noted next on this thread is OthersLink): someone who
// may change a folder on the way cannot lead the write into a folder of the user's.
int _openFolderOf(const QByteArray &name);
// The name a write by name reaches: where the name is a symbolic link of the user's
// own or the superuser's, the name its target ends at (its folder as
// _openFolderOf reaches it, a chain of such links followed, at most 40 in all);
// else the name itself (another user's link there gives way as a name). Empty where
// a link followed leads nowhere (ENOENT) or past the bound (ELOOP), errno set.
QByteArray _followOwnLinks(const QByteArray &name);
// The last component of name.
QByteArray _baseOf(const QByteArray &name);
// Whether base in folder is the file of identity now (the name itself, no link).
bool _isAt(int folder, const QByteArray &base, const FileIdentity &identity);

// How new content takes the place of the file of that name (see replaceFile): by a
// rename, written into the file itself, or not at all (the failure noted). A name
// of no regular file (a link that gives way, a new name) is renamed over.
enum class ReplaceWay { Rename, InPlace, Refused };
// The file a replacement is decided on: its folder held open from the decision on,
// the way, and what the name held then. Every later step works in that folder, and
// a file written in place must be the one decided on.
class _Target
{
public:
    // Decides for the file of name as replaceFile does; with keep false (a store of
    // the program's own) the name is renamed over whatever holds it. Refused with
    // the failure noted, also where the folder cannot be opened.
    ReplaceWay decide(const QByteArray &name, bool keep = true);
    ReplaceWay way() const { return mWay; }
    int folder() const { return mFolder.get(); }
    const QByteArray &name() const { return mName; }
    const QByteArray &base() const { return mBase; }
    // A regular file was there; identity is what it was at the decision.
    bool wasFile() const { return mWasFile; }
    const FileIdentity &identity() const { return mIdentity; }
    // What a new file renamed over it takes: the mode (07777 bits) and attributes
    // of the file decided on or, with throughOwnLink, of the file a link of the
    // user's own at the name shows; -1 and none for a new name. False, the
    // failure noted, where the file decided on is no longer there.
    bool inherit(int *mode, FileAttributes *attributes, bool throughOwnLink = false) const;

private:
    _Descriptor mFolder;
    QByteArray mName;
    QByteArray mBase;
    ReplaceWay mWay = ReplaceWay::Refused;
    bool mWasFile = false;
    bool mOwnLink = false;
    FileIdentity mIdentity;
    mode_t mMode = 0;
};
// A new file beside a target (its name, a mark and six random letters, as the one
// maker of them names them, so that the clean-up of killed saves knows it), made
// exclusively in the target's folder, readable and writable by its owner alone,
// and held open for reading and writing: what is written is read back through
// this descriptor, never by its name. Journaled while it is there (see
// FSSaveJournal.h). Its folder descriptor is its owner's, open while it lives.
class _BesideFile
{
public:
    _BesideFile() = default;
    ~_BesideFile() { discard(); }
    _BesideFile(_BesideFile &&other) noexcept { *this = std::move(other); }
    _BesideFile &operator=(_BesideFile &&other) noexcept;
    _BesideFile(const _BesideFile &) = delete;
    _BesideFile &operator=(const _BesideFile &) = delete;

    // A temporary beside targetName (the mark kTemporaryMark) in folder; false,
    // the failure noted, where none can be made.
    bool create(int folder, const QByteArray &targetName);
    // The copy of the old content of the file open as target (kOldContentMark).
    bool createCopyOf(int folder, const QByteArray &targetName, int target);
    bool isOpen() const { return mFd >= 0; }
    int fd() const { return mFd; }
    const QByteArray &name() const { return mName; }
    const FileIdentity &identity() const { return mIdentity; }
    // Whether its name still holds it.
    bool isAtItsName() const;
    // Given what it is to have once it takes a name, only then: the attributes'
    // group where the user may give it (before the mode: a change of group may
    // clear set-id bits), their extended attributes (the access list whole; the
    // mode after it sets the list's mask, as it was), and the mode; what the file
    // system or the user's rights refuse of the attributes is left out and fails
    // nothing, but where the old file had an access list this one did not take, the
    // mode goes without its group bits (the list's mask), so that the file is never
    // more open than the old one. -1: the mode any new file gets in its folder.
    bool give(int mode, const FileAttributes *attributes);
    // Synced to the disk when asked, its writes checked as a close checks them
    // (some file systems report a failed write only there), and left open; on
    // failure noted and discarded.
    bool finish(bool syncToDisk);
    // Renamed to base in toFolder (the file targetName), replacing what is there or
    // only while the name is free: only while its own name still holds it, and checked to have moved this
    // file; its name goes out of the journal. False, the failure noted: where the
    // rename failed it is still there (to be discarded or renamed again), where
    // someone else took its name or the target's it is gone.
    bool renameTo(int toFolder, const QByteArray &base, const QByteArray &targetName, bool replace);
    // Closed and, while its name still holds it, removed; out of the journal.
    void discard();
    // Closed and left where it is, in the journal (an old content not put back).
    void keep();

private:
    bool make(int folder, const QByteArray &targetName, const char *mark,
              const std::function<void(const QByteArray &)> &journal);

    int mFolder = -1;
    int mFd = -1;
    QByteArray mName;
    QByteArray mBase;
    QByteArray mTarget;
    FileIdentity mIdentity;
};
// The staged file given mode and attributes (see _BesideFile::give) and modified
// (when given), and renamed to the target's name, replacing what is there or only
// while the name is free; then what killed saves left of that name goes. False,
// the failure noted, where it did not take the name (see _BesideFile::renameTo).
bool _renameOver(const _Target &target, _BesideFile &staged, int mode, const FileAttributes *attributes,
                 const struct timespec *modified, bool replace);
// rename of from in fromFolder to to in toFolder (renameat), or only while to is
// free where the file system allows no other way to ask it (a hard link, else a
// check just before); 0, or -1 with errno set.
int _renameAt(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to, bool replace);
// The staged new content (complete beside the target, on the disk) given the
// target's place the way decided: renamed over it with mode and attributes, or
// written into it after a synced copy of its old content, which a failed write puts
// back; modified (when given) is then set on the file where the user may. The
// staged file is gone afterwards either way.
bool _commitOver(const _Target &target, _BesideFile &staged, int mode, const FileAttributes *attributes,
                 const struct timespec *modified = nullptr);
// replaceFile with a tail in its three steps, for a caller that makes the next
// file's new content while one goes to the disk. stage writes the new content
// beside the file (its head, then the tail of tailFd from tailOffset when given)
// and begins its writeback; finish syncs it to the disk; commit gives it the
// file's name in one rename, only while the file there is still the one it
// was made from (the same file, size, modification and change times as at stage). Every
// step is checked, and a replacement that is not committed (a failed step, a
// changed file, discard, a new stage or the destructor) is removed: the file is
// replaced only by a complete new content on the disk, never before finish. A file
// that replaceFile would refuse is refused at stage; one it writes in place is
// written in place at commit. lastWriteFailure tells why a step failed, right
// after it.
class StagedReplace
{
public:
    StagedReplace() = default;
    ~StagedReplace() { discard(); }
    StagedReplace(StagedReplace &&other) noexcept { *this = std::move(other); }
    StagedReplace &operator=(StagedReplace &&other) noexcept;
    StagedReplace(const StagedReplace &) = delete;
    StagedReplace &operator=(const StagedReplace &) = delete;

    // With read, only while path shows the file of that identity as it was read
    // (see the replaceFile that takes it).
    bool stage(const QString &path, const QByteArray &head, int tailFd = -1, qint64 tailOffset = 0,
               const FileIdentity *read = nullptr);
    bool finish();
    bool commit();
    void discard();
    bool isStaged() const { return mStaged.isOpen(); }
    // Whether this is the staged replacement of path as the file is now.
    bool isReplacementOf(const QString &path) const;

private:
    QString mPath;
    _Target mTarget;
    _BesideFile mStaged;
    bool mFinished = false;
    int mMode = -1;
    FileAttributes mAttributes;
};
// The same for a file that must be new: the written file takes the name only while
// it is free (an existing file or link of that name fails the call and stays).
bool writeNewFile(const QString &path, const QByteArray &bytes);
// The sync to the disk of a new file (fsync; a file system that cannot sync counts
// as done); false on failure. name is its path, for the test handler.
bool _syncNewFile(int fd, const QByteArray &name);
// Writes all of the buffer, going on after short writes and interruptions; false
// with errno set when a write fails or writes nothing.
bool _writeAll(int fd, const char *data, size_t size);
// A fresh name for a temporary file beside target, marked as the one maker of them
// marks its files (target's name, ".lvtmp-" and six random letters), so that what a
// killed write leaves under it goes with the next save of target; free when asked,
// and nothing is created. Empty when target's folder is not there. A caller writes
// through replaceFile, never by opening the name.
QString temporaryNameBeside(const QString &target);
// Creates an empty file with a fresh name (prefix + random letters) in folder,
// exclusively, and returns its path; a null string when that fails. The caller
// writes it and renames it into place, or removes it.
QString makeTempFilename(const QString &folder, const QString &prefix);
// Removes the temporaries beside the target in its folder (open as folder) that are
// older than a minute: left by a save that was killed.
void _removeStaleTemporaries(int folder, const QByteArray &targetName);
// The one maker of temporary names: a new file named prefix (a path) followed by six
// random letters, made exclusively with mode (by default that of any new file: 0666
// less the umask) and open for writing; its descriptor and name, or -1.
int _createUniqueFile(const QByteArray &prefix, QByteArray *name, int mode = 0666);
// Renames without ever replacing: false when "to" exists (or appears meanwhile).
bool renameNoReplace(const QString &from, const QString &to);
// Removes the entry of path from its folder (reached as _openFolderOf reaches it; a
// link there is the entry, never followed) only while it is the file of identity:
// the same file and, where identity gives a size, of that size and modification time
// (sameContent), so that what a caller checked, copied or read is what goes. False
// with errno set: ESTALE where the name holds another file or anything else.
bool removeFile(const QString &path, const FileIdentity &identity);
// Whether the user may take the item at path out of its folder (rename or remove
// it): the folder takes changes from the user and, where it is sticky, the item or
// the folder is the user's. What the folder allows, not a promise: a remove that
// follows checks its own outcome.
bool mayRemove(const QString &path);
// What a checked copy ended with.
enum class CopyResult {
    Done,
    OpenSource,   // the source cannot be opened, or is no regular file
    CreateTarget, // no temporary file can be made beside the target
    ReadSource,
    WriteTarget,  // a write, the permissions, the sync or the close failed
    Canceled,     // the step function asked to stop
    TargetExists, // the name was taken (and replace was not asked for)
    RenameTarget, // the copy could not take the name (a folder holds it, for example)
};
struct CopyOptions
{
    // Replace an existing target instead of refusing it, as replaceFile replaces a
    // file: refused (RenameTarget) where the user may not write it, written into it
    // (WriteTarget when that fails) where a rename would not keep its owner, group
    // or other names, else renamed over.
    bool replace = false;
    // The bytes reach the disk before the copy takes its name.
    bool syncToDisk = false;
    // A copy into a store of the program's own (the backups): it takes the source's
    // mode alone, without its group, access list or extended attributes.
    bool ownStore = false;
    // The copy's permissions (0 to 0777) in place of its source's; -1 keeps them.
    int mode = -1;
    // Bytes per block: each block is one step between two calls of step.
    qint64 blockSize = qint64(8) << 20;
    // Called before every block with the bytes copied so far (and once more at the
    // end of the file); false stops the copy as Canceled.
    std::function<bool(qint64 bytes)> step;
};
// Copies the bytes of one open file into another from their positions on, block by
// block, asking step before each: inside the kernel while the two files allow it,
// else through a buffer, which also tells a failed read from a failed write. copied
// follows the bytes written.
CopyResult _copyContent(int in, int out, const CopyOptions &options, qint64 *copied);
// Copies a regular file to "to" with its permissions (never its set-id or sticky
// bits), group (where the user may set it), extended attributes and modification
// time: the bytes go to a temporary
// file made exclusively beside "to" (copied inside the kernel where the file
// systems allow), every write and the close are checked, and the copy takes its
// name in one rename: only while the name is free unless replace is set (then as
// CopyOptions::replace says). Any failure or a cancel removes the temporary file
// and leaves "to" as it was. bytes (when given) receives the bytes copied, source
// the identity of the source as it was copied (the file made is lastWrittenFile).
// from may be an entry of the resource bundle (":/..."): its bytes, read-only for
// all unless CopyOptions::mode says otherwise, of the time of the copy.
CopyResult copyFile(const QString &from, const QString &to, const CopyOptions &options, qint64 *bytes = nullptr,
                    FileIdentity *source = nullptr);
// copyFile to a new name: an existing "to" is never replaced. With ownStore as
// CopyOptions::ownStore.
bool copyToNewFile(const QString &from, const QString &to, bool ownStore = false);
// copyFile in its three steps, for a caller that makes the next copy while this
// one goes to the disk. stage copies the file into a temporary made beside the
// target as replaceFile makes its new files (a _BesideFile after the source's name,
// private while it is written); finish syncs it to the disk when asked; commit
// gives it the source's permissions, group, extended attributes and modification
// time and its name in one rename, then removes what killed copies of that name
// left there (_removeStaleTemporaries). Every step is checked, and a copy that is
// not committed (a failed step, discard, a new stage or the destructor) is
// removed: a failure or a stop leaves no temporary behind, and a copy never takes
// its name before finish.
class StagedCopy
{
public:
    StagedCopy() = default;
    ~StagedCopy() { discard(); }
    StagedCopy(StagedCopy &&other) noexcept { *this = std::move(other); }
    StagedCopy &operator=(StagedCopy &&other) noexcept;
    StagedCopy(const StagedCopy &) = delete;
    StagedCopy &operator=(const StagedCopy &) = delete;
    // The source as it was staged (inode 0 for a resource entry or before a stage).
    const FileIdentity &sourceIdentity() const { return mIdentity; }

    // The bytes of from in a new temporary in folder (what was staged before is
    // discarded first); bytes (when given) receives the bytes copied.
    CopyResult stage(const QString &from, const QString &folder, const CopyOptions &options,
                     qint64 *bytes = nullptr);
    // The staged temporary on the disk (when asked) and closed; WriteTarget when the
    // sync or the close fails.
    CopyResult finish(bool syncToDisk);
    // Gives the finished copy the name "to", only while it is free unless replace is
    // set (then as CopyOptions::replace says; a copy written into the file there
    // keeps that file's owner, group, mode and names, and takes the source's
    // modification time where the user may set it). A failure (TargetExists,
    // RenameTarget) keeps the copy staged for another name; a failed write into the
    // file (WriteTarget) removes it.
    CopyResult commit(const QString &to, bool replace);
    // Commits the finished copy under the first free numbered name beside its source
    // (numberedCopyName, a hundred tries, a name taken meanwhile passed over); the
    // name, or empty with the copy removed.
    QString commitNumbered();
    void discard();
    bool isStaged() const { return mCopy.isOpen(); }
    // Whether the staged copy is of from as the file is now: the same path, and the
    // same file there with the size and modification time it had when copied.
    bool isCopyOf(const QString &from) const;

private:
    QString mSource;
    // The folder the copy is made in, and the copy (named after the source there).
    _Descriptor mFolder;
    _BesideFile mCopy;
    QByteArray mBase;
    FileIdentity mIdentity;
    bool mFinished = false;
    // What the copy takes of its source once it takes a name.
    int mMode = 0;
    FileAttributes mAttributes;
    struct timespec mModified = {0, 0};
};
// Times in whole seconds since 1970 UTC; created is 0 where the file system does not
// record a birth time.
bool getFileTime(const QString &path, qint64 &created, qint64 &modified);
// Only the modification time can be set on Linux; a creation time is ignored. A
// symbolic link of the user's own (or the superuser's) at path passes the time on to
// the file it shows (the one a save through it wrote); another user's link takes the
// time itself.
bool setFileTime(const QString &path, qint64 created, qint64 modified);
// Runs change on the file and, when asked, keeps its modification time: each
// replacement of the file at path (the file a link of the user's shows) that change
// makes on this thread through the writers here gives the new content the time of
// the file it replaces, on the new content's descriptor before it takes the name
// (or on the file itself where it is written in place, where the user may set it).
// A replacement that does not take place changes nothing. change's answer.
bool keepingFileTime(const QString &path, bool keepFileTime, const std::function<bool()> &change);
// Stores of the program's own that only their owner may read (as the thumbnail
// rules of the desktop ask): the group's and others' permissions of a file or
// folder of this user's go, the owner's stay (a link is left as it is); false when
// they cannot be dropped.
bool keepToOwner(const QString &path);
// The folder, and every folder missing on the way, made readable, writable and
// searchable by its owner alone (0700, whatever the umask); an existing one kept to
// its owner (keepToOwner). False when it cannot be made or is no folder.
bool makePrivateFolder(const QString &path);
// An empty file made readable and writable by its owner alone (0600, whatever the
// umask) when there is none; an existing one kept to its owner. False on failure.
bool makePrivateFile(const QString &path);
// The whole file; ok is false (and the result empty) when it cannot be opened, is
// larger than maxBytes or cannot be read to its end.
QByteArray readWholeFile(const QString &path, qint64 maxBytes, bool *ok);
// The same for a path named by outside data: only a regular file (links resolved)
// or a resource entry is read. It is opened without waiting, so a FIFO or a device
// at the path is refused instead of blocking the caller.
QByteArray readRegularFile(const QString &path, qint64 maxBytes, bool *ok);
// The file readRegularFile reads opened for reading (links resolved, without
// waiting; a FIFO, a device or a folder refused): its descriptor, which the caller
// closes, or -1. What is looked at of the file afterwards goes through it, never
// through the name again.
int openRegularFile(const QString &path);
// The whole of the open regular file fd, from its start, as readRegularFile reads
// it; identity (when given) receives the file's as it was read. name (the path it
// was opened by) is told to the test handler once it is read ("read").
QByteArray readOpenFile(int fd, qint64 maxBytes, bool *ok, FileIdentity *identity = nullptr,
                        const QByteArray &name = QByteArray());

// Interactive (GUI thread): report failures in a message box.
bool makeDir(const PathInfo &location, const QString &name, PathId &newId);
bool renameItem(const PathInfo &location, const QString &newName, PathId &newId);
// An item the user chose to delete, as the program knew it then: its path and the
// device and inode of what its name held (the item itself: a link's own, never what
// it shows), 0 and 0 where only the path is known.
struct ChosenItem
{
    QString path;
    FileIdentity identity;
};
// The item at path as it is now, for a choice made by path alone: taken when the
// user picks it, before any question.
ChosenItem chosenItem(const QString &path);
// The item to the Trash of its volume, or where the volume has none and the user
// agrees, deleted for good. Its folder is opened once and the item looked at there;
// a chosen identity that the name no longer holds (another item, or the name's
// folder put in another's place) is refused with its reason. Where the identity is
// unknown the first look takes it, and the move and the removal go through that
// item. An item deleted for good is removed through descriptors, and a link goes,
// never what it shows.
bool deleteItem(const PathInfo &location);
bool deleteItem(const PathInfo &location, const FileIdentity &chosen);
QList<QString> deleteFiles(QList<QString> paths);
QList<QString> deleteChosenItems(const QList<ChosenItem> &items);
// True unless the user chose Abort.
bool showErrorBox(const QString &message, bool withAbort = false);

// ---- seams for tests ----

// The volume folders in place of the system's.
void setVolumeFoldersForTesting(const QList<VolumeFolder> &folders);
// Folders whose contents count as lying inside a bundle (empty: none), as a
// system with bundles would report.
void setBundleFoldersForTesting(const QStringList &folders);
// Mount-table text in /proc/self/mountinfo form in place of the system's (null
// restores the system's); clears the volume cache.
void setMountInfoForTesting(const QByteArray &mountInfo);

// What a message box would ask; the answer is a QMessageBox::StandardButton.
struct Prompt
{
    enum Kind { Error, Question };
    Kind kind;
    QString text;
    int buttons;
    int defaultButton = 0; // QMessageBox::NoButton: the box chooses
    // A question before a step that cannot be undone: asked in the lasting question
    // box, with No as the default (defaultButton is not used).
    bool lasting = false;
};
// Asks in a message box over the window in front, or through the test handler.
int ask(const Prompt &prompt);
// The box that asks lasting prompts: No the default and Escape, and no button
// answering a letter typed on its own. The common widgets install theirs when the
// library loads; until a box is installed a plain box asks, with No as the default.
// GUI thread only.
using LastingQuestion = int (*)(QWidget *parent, const QString &title, const QString &text, int buttons);
void setLastingQuestion(LastingQuestion question);
// Answers message boxes instead of the user (empty function: real boxes).
void setPromptHandlerForTesting(std::function<int(const Prompt &)> handler);
// Called with its temporary name before a new file is synced to the disk (the
// files replaceFile and StagedCopy write); false fails that sync as a disk error
// would. An empty function: no call.
void setSyncHandlerForTesting(std::function<bool(const QByteArray &)> handler);
// Called between the steps of a write beside a file, with the step and the file's
// name, so that a test can act there as someone else working in the folder would:
// "staged" (the new content whole beside the file, the file not yet touched),
// "kept" (the copy of its old content whole beside it, the file not yet written),
// "sweeping" (a sweep about to settle what a killed write left of the file),
// "removing" (a folder deleted for good about to be opened, its name alone; a file
// removeFile is about to look at and remove, its path),
// "trashing" (an item's folder open and its ".trashinfo" written, the item about to
// be renamed into the Trash, its path), "read"
// (a file read whole, by readWholeFile, readRegularFile or readOpenFile given its
// name: what its reader makes of it is yet to be written anywhere). An
// empty function: no call.
void setStepHandlerForTesting(std::function<void(const char *step, const QByteArray &target)> handler);
// Tells the test handler of the step reached.
void _testStep(const char *step, const QByteArray &target);
// Called in place of playing the delete sound.
void setSoundHandlerForTesting(std::function<void(const QString &)> handler);

} // namespace FS

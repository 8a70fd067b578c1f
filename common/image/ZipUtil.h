#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <functional>

// Thin helpers over libzip that speak QString paths and names and whole entries in
// QByteArrays. They take and return libzip's own handle, so callers mix them with
// direct libzip calls on the same archive.

// Opens the archive at the UTF-8 form of path; null on failure, with libzip's
// error code in *errorCode when given.
zip_t *zip_open_qt(const QString &path, int flags, int *errorCode);

// Reads the entry stored under exactly this name into *out (emptied first).
bool zip_fread_qt(zip_t *archive, const QString &name, QByteArray *out);

// Reads the entry at index with its name; on failure the name is null and *out empty.
bool zip_fread_index_qt(zip_t *archive, zip_uint64_t index, QString *name, QByteArray *out);

// What zip_write_qt ended with: Done, or the step that failed with libzip's and the
// system's error codes (0 where none was recorded).
struct ZipWriteResult
{
    enum Step {
        Done,
        Open,  // the archive could not be made
        Fill,  // fill returned false
        Close, // the archive could not be written, or its file not made, synced or renamed
    };
    Step step = Done;
    int zipError = 0;
    int systemError = 0;
};

// Writes a new archive in place of the file at path through FS::replaceFile: libzip
// writes it straight into the new file made beside the target (no temporary file of
// its own), which is synced and renamed over the target. A failure or a kill at any
// point leaves the old file whole; a kill leaves only a temporary that the next save's
// sweep knows. fill adds the entries to the empty archive (their data must stay alive
// until the call returns). An archive without entries fails at Close (ZIP_ER_INVAL)
// instead of removing the file, as libzip would. With privateStore the file is
// written as a private store of the program's is (FS::replacePrivateFile): its
// owner's alone.
ZipWriteResult zip_write_qt(const QString &path, const std::function<bool(zip_t *archive)> &fill,
                            bool privateStore = false);

// Owns an open archive: discards it (leaving the file as it was) unless close()
// was called and succeeded.
class ZipArchive
{
public:
    ZipArchive() = default;
    explicit ZipArchive(zip_t *archive) : mArchive(archive) {}
    ~ZipArchive() { discard(); }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Discards the archive held so far and takes this one.
    void reset(zip_t *archive)
    {
        discard();
        mArchive = archive;
    }
    zip_t *get() const { return mArchive; }
    // Gives the archive up to the caller, who closes or discards it.
    zip_t *release()
    {
        zip_t *archive = mArchive;
        mArchive = nullptr;
        return archive;
    }
    explicit operator bool() const { return mArchive != nullptr; }

    // Writes pending changes. On failure the handle stays owned (and is discarded
    // later) so that its error can still be read.
    bool close();
    void discard();

    // The archive's libzip and system error codes, 0 when none was recorded.
    int zipError() const;
    int systemError() const;

private:
    zip_t *mArchive = nullptr;
};

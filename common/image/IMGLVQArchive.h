#pragma once

#include "ZipUtil.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace IMG {
namespace LVQ {

// What a project file may make any of its readers allocate: the viewer's and the
// thumbnails' readers of project files and the container reader of the editor,
// Collage and Batch all open it through Archive and decode its pictures within
// pixelBudget().
//
// The sizes its entries declare are checked before anything is read: each entry,
// and all of them together against the absolute bound and against the file's own
// size (at least kMinExpandedSize), since what the program writes compresses to
// about its size (pictures are PNG files or stored raw) and only a crafted file
// expands more.
constexpr qint64 kMaxEntrySize = qint64(1) << 30;
constexpr qint64 kMaxTotalSize = qint64(4) << 30;
constexpr qint64 kMaxExpansion = 16;
constexpr qint64 kMinExpandedSize = qint64(64) << 20;
// The pictures of one document (an editor project's original and states, a
// collage's photos, the one picture the viewer shows) may have kMaxDocumentPixels
// in all, or kPixelsPerByte for each byte of the file when that is more: a photo's
// PNG holds about one pixel in two bytes; only a crafted or blank picture packs many
// more into a small file.
constexpr qint64 kMaxDocumentPixels = qint64(1) << 27;
constexpr qint64 kPixelsPerByte = 4;

// The pixel budget of a document read from a file (or memory form) of this size.
qint64 pixelBudget(qint64 sourceSize);

// A project file opened for reading within those bounds. Entries are read whole and
// only when asked for. Not safe for use by several threads at once.
class Archive
{
public:
    enum Status {
        Opened,
        NotOpened, // not a ZIP archive, or no file; zipError() tells why
        TooLarge,  // its entries declare more than the bounds allow
        Damaged,   // an entry without a name
    };

    Archive() = default;
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // Opens the file, forgetting what was open before.
    Status open(const QString &path);
    bool isOpen() const { return bool(mZip); }

    // The entries by name (the first of two entries of one name wins).
    const QHash<QString, zip_uint64_t> &entries() const { return mEntries; }
    bool contains(const QString &name) const { return mEntries.contains(name); }
    // The entry whole into *out; false (and *out empty) when it is missing, declares
    // more than maxSize bytes, or cannot be read.
    bool read(const QString &name, QByteArray *out, qint64 maxSize = kMaxEntrySize) const;
    // The first bytes of the entry (fewer where it is shorter), inflating no more of
    // it; false when it is missing or cannot be read.
    bool readHead(const QString &name, int bytes, QByteArray *out) const;
    // The size the entry declares; -1 when it is missing or declares none.
    qint64 entrySize(const QString &name) const;

    // The open archive, for copying its entries into another.
    zip_t *get() const { return mZip.get(); }
    qint64 fileSize() const { return mFileSize; }
    qint64 pixelBudget() const { return LVQ::pixelBudget(mFileSize); }
    // libzip's error code of an archive that did not open, and the archive's
    // libzip and system codes of a damaged one.
    int openError() const { return mOpenError; }
    int zipError() const { return mZipError; }
    int systemError() const { return mSystemError; }

private:
    ZipArchive mZip;
    QHash<QString, zip_uint64_t> mEntries;
    qint64 mFileSize = 0;
    int mOpenError = 0;
    int mZipError = 0;
    int mSystemError = 0;
};

} // namespace LVQ
} // namespace IMG

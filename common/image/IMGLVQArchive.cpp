/*
 * Checks the sizes a ZIP file's directory declares before any content is inflated, then serves
 * single entries by name. open() builds a table from name to index and keeps the handle only once
 * the whole directory has passed. The const readers look names up in that table and go to libzip
 * by index, so they fail until an open() has succeeded.
 */
#include "IMGLVQArchive.h"

#include <QFileInfo>

#include <algorithm>
#include <new>

namespace IMG {
namespace LVQ {

qint64 pixelBudget(qint64 sourceSize)
{
    // The share per byte overtakes the fixed amount above 32 MiB: a 40 MiB file gets 160 Mi pixels
    // instead of 128 Mi. A negative size counts as 0.
    return std::max(kMaxDocumentPixels, kPixelsPerByte * std::max<qint64>(sourceSize, 0));
}

Archive::Status Archive::open(const QString &path)
{
    mZip.reset(nullptr);
    mEntries.clear();
    mOpenError = mZipError = mSystemError = 0;
    mFileSize = QFileInfo(path).size();
    zip_t *archive = zip_open_qt(path, ZIP_RDONLY, &mOpenError);
    if (!archive)
        return NotOpened;
    ZipArchive zip(archive);
    // A 1 MiB file may expand to 64 MiB, a 10 MiB file to 160 MiB, and from 256 MiB on the 4 GiB
    // cap holds.
    const qint64 bound = std::min(kMaxTotalSize, std::max(kMinExpandedSize, kMaxExpansion * mFileSize));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    qint64 total = 0;
    QHash<QString, zip_uint64_t> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !st.name) {
            mZipError = zip.zipError();
            mSystemError = zip.systemError();
            return Damaged;
        }
        // An entry that tells no size is refused when it is read.
        if (st.valid & ZIP_STAT_SIZE) {
            // Compared unsigned, before the cast below: a size past 2^63 would turn negative there
            // and lower the total.
            if (st.size > zip_uint64_t(kMaxEntrySize))
                return TooLarge;
            total += qint64(st.size);
            if (total > bound)
                return TooLarge;
        }
        const QString name = QString::fromUtf8(st.name);
        // QHash::insert would replace the index of an earlier entry of the same name.
        if (!entries.contains(name))
            entries.insert(name, zip_uint64_t(i));
    }
    mEntries = entries;
    mZip.reset(zip.release());
    return Opened;
}

bool Archive::read(const QString &name, QByteArray *out, qint64 maxSize) const
{
    out->clear();
    const auto entry = mEntries.constFind(name);
    if (entry == mEntries.constEnd() || !mZip)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(mZip.get(), entry.value(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || st.size > zip_uint64_t(std::max<qint64>(maxSize, 0)))
        return false;
    QString stored;
    try {
        return zip_fread_index_qt(mZip.get(), entry.value(), &stored, out);
    } catch (const std::bad_alloc &) {
        out->clear();
        return false;
    }
}

qint64 Archive::entrySize(const QString &name) const
{
    const auto entry = mEntries.constFind(name);
    if (entry == mEntries.constEnd() || !mZip)
        return -1;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(mZip.get(), entry.value(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    // The cast cannot overflow, since open() refused declared sizes above kMaxEntrySize.
    return qint64(st.size);
}

bool Archive::readHead(const QString &name, int bytes, QByteArray *out) const
{
    out->clear();
    const auto entry = mEntries.constFind(name);
    if (entry == mEntries.constEnd() || !mZip || bytes < 0)
        return false;
    zip_file_t *file = zip_fopen_index(mZip.get(), entry.value(), 0);
    if (!file)
        return false;
    out->resize(bytes);
    qint64 got = 0;
    while (got < bytes) {
        const zip_int64_t n = zip_fread(file, out->data() + got, zip_uint64_t(bytes - got));
        if (n <= 0)
            break;
        got += n;
    }
    // End of data and an error both end the loop, so the error code tells them apart; it must be
    // taken before zip_fclose frees the handle.
    const bool failed = zip_error_code_zip(zip_file_get_error(file)) != ZIP_ER_OK;
    zip_fclose(file);
    out->resize(int(got));
    return !failed;
}

} // namespace LVQ
} // namespace IMG

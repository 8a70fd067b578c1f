#include "ZipUtil.h"

#include "FS.h"

#include <QDebug>

#include <cerrno>
#include <limits>
#include <new>

#include <sys/types.h>
#include <unistd.h>

namespace {
// An entry is read whole into one byte array, whose size is a signed 32-bit count.
constexpr zip_uint64_t kMaxEntrySize = zip_uint64_t(std::numeric_limits<int>::max()) - 64;

// Reads exactly out->size() bytes; a short or failed read empties out.
bool readWhole(zip_file_t *file, QByteArray *out)
{
    qint64 done = 0;
    const qint64 total = out->size();
    while (done < total) {
        const zip_int64_t n = zip_fread(file, out->data() + done, zip_uint64_t(total - done));
        // A read that delivers nothing before the stated size is reached would
        // otherwise loop for ever: it counts as a failure like a negative one.
        if (n <= 0) {
            out->clear();
            return false;
        }
        done += n;
    }
    return true;
}

bool readEntry(zip_file_t *file, zip_uint64_t size, QByteArray *out)
{
    if (!file)
        return false;
    out->resize(int(size));
    const bool ok = readWhole(file, out);
    zip_fclose(file);
    return ok;
}

// The archive's side of zip_write_qt: libzip writes (and seeks back over its local
// headers) through the descriptor of the file being made, which it neither opens nor
// closes. There is no old archive to read: the target is always written anew.
struct WriteTarget
{
    int fd;
    zip_error_t error;
};

zip_int64_t writeTargetCommand(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *target = static_cast<WriteTarget *>(userdata);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
        // What libzip takes for a file that does not exist yet: a new archive.
        zip_error_set(&target->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&target->error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
        if (::ftruncate(target->fd, 0) != 0 || ::lseek(target->fd, 0, SEEK_SET) != 0) {
            zip_error_set(&target->error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char *bytes = static_cast<const char *>(data);
        zip_uint64_t left = length;
        while (left > 0) {
            const ssize_t n = ::write(target->fd, bytes, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                zip_error_set(&target->error, ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
                return -1;
            }
            bytes += n;
            left -= zip_uint64_t(n);
        }
        return zip_int64_t(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        const auto *seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &target->error);
        if (!seek)
            return -1;
        if (::lseek(target->fd, off_t(seek->offset), seek->whence) < 0) {
            zip_error_set(&target->error, ZIP_ER_SEEK, errno);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(target->fd, 0, SEEK_CUR);
        if (at < 0)
            zip_error_set(&target->error, ZIP_ER_TELL, errno);
        return zip_int64_t(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_FREE:
        // The sync and the rename (or the removal) are the caller's.
        return 0;
    default:
        zip_error_set(&target->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Writes the archive into fd; result tells the step that failed.
bool writeArchive(int fd, const std::function<bool(zip_t *)> &fill, ZipWriteResult *result)
{
    WriteTarget target{fd, {}};
    zip_error_init(&target.error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_function_create(writeTargetCommand, &target, &error);
    zip_t *opened = source ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!opened) {
        if (source)
            zip_source_free(source);
        *result = {ZipWriteResult::Open, zip_error_code_zip(&error), zip_error_code_system(&error)};
        zip_error_fini(&error);
        zip_error_fini(&target.error);
        return false;
    }
    zip_error_fini(&error);
    bool ok = false;
    {
        ZipArchive zip(opened);
        bool filled = false;
        try {
            filled = fill(zip.get());
        } catch (const std::bad_alloc &) {
            filled = false;
        }
        if (!filled) {
            *result = {ZipWriteResult::Fill, zip.zipError(), zip.systemError()};
        } else if (zip_get_num_entries(zip.get(), 0) <= 0) {
            *result = {ZipWriteResult::Close, ZIP_ER_INVAL, 0};
        } else if (!zip.close()) {
            *result = {ZipWriteResult::Close, zip.zipError(), zip.systemError()};
        } else {
            ok = true;
        }
    }
    zip_error_fini(&target.error);
    return ok;
}
} // namespace

ZipWriteResult zip_write_qt(const QString &path, const std::function<bool(zip_t *)> &fill, bool privateStore)
{
    ZipWriteResult result;
    bool written = false;
    const auto write = [&](int fd) { return written = writeArchive(fd, fill, &result); };
    const bool replaced = privateStore ? FS::replacePrivateFile(path, write) : FS::replaceFile(path, write);
    if (replaced)
        return ZipWriteResult();
    if (written) {
        // The archive was complete but its file could not be synced, closed or renamed.
        result = {ZipWriteResult::Close, ZIP_ER_WRITE, errno};
    } else if (result.step == ZipWriteResult::Done) {
        // The new file itself could not be made beside the target.
        result = {ZipWriteResult::Close, ZIP_ER_TMPOPEN, errno};
    }
    return result;
}

zip_t *zip_open_qt(const QString &path, int flags, int *errorCode)
{
    zip_t *archive = zip_open(path.toUtf8().constData(), flags, errorCode);
    if (!archive)
        qDebug() << "ZIP open error:" << path;
    return archive;
}

bool zip_fread_qt(zip_t *archive, const QString &name, QByteArray *out)
{
    out->clear();
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
    QString stored;
    return index >= 0 && zip_fread_index_qt(archive, zip_uint64_t(index), &stored, out);
}

bool zip_fread_index_qt(zip_t *archive, zip_uint64_t index, QString *name, QByteArray *out)
{
    *name = QString();
    out->clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0)
        return false;
    if ((st.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE)) != (ZIP_STAT_NAME | ZIP_STAT_SIZE) || !st.name)
        return false;
    if (st.size > kMaxEntrySize)
        return false;
    if (st.size > 0) {
        zip_file_t *file = zip_fopen_index(archive, index, 0);
        if (!file) {
            qDebug() << "zip_fopen_index error";
            return false;
        }
        if (!readEntry(file, st.size, out))
            return false;
    }
    *name = QString::fromUtf8(st.name);
    return true;
}

bool ZipArchive::close()
{
    if (!mArchive)
        return false;
    if (zip_close(mArchive) != 0)
        return false;
    mArchive = nullptr;
    return true;
}

void ZipArchive::discard()
{
    if (mArchive)
        zip_discard(mArchive);
    mArchive = nullptr;
}

int ZipArchive::zipError() const
{
    return mArchive ? zip_error_code_zip(zip_get_error(mArchive)) : 0;
}

int ZipArchive::systemError() const
{
    return mArchive ? zip_error_code_system(zip_get_error(mArchive)) : 0;
}

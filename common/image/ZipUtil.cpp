#include "ZipUtil.h"

#include <QDebug>

#include <limits>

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
} // namespace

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

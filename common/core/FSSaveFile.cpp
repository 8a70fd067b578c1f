// Replacing a file's content in one step. Every file the program writes in place
// goes through here; the resource tool compiles this file as well.
#include "FS.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FS {

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

int _createUniqueFile(const QByteArray &prefix, QByteArray *name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        int fd;
        do
            fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

QByteArray _writeBeside(const QByteArray &targetName, const QByteArray &bytes, bool syncToDisk,
                        QFileDevice::Permissions permissions)
{
    QByteArray tempName;
    const int fd = _createUniqueFile(targetName + '.', &tempName);
    if (fd < 0)
        return QByteArray();
    // Every write is checked, and so is the close: some file systems (and a full
    // disk or the file-size limit) report a failed write only there or at the sync.
    bool ok = writeAll(fd, bytes);
    if (ok && syncToDisk && ::fsync(fd) != 0 && errno != EINVAL)
        ok = false;
    ok = ::close(fd) == 0 && ok;
    if (ok && permissions)
        ok = QFile::setPermissions(QFile::decodeName(tempName), permissions);
    if (!ok) {
        ::unlink(tempName.constData());
        return QByteArray();
    }
    return tempName;
}

bool replaceFile(const QString &path, const QByteArray &bytes, bool syncToDisk)
{
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray tempName = _writeBeside(targetName, bytes, syncToDisk, QFile::permissions(target));
    if (tempName.isEmpty())
        return false;
    if (::rename(tempName.constData(), targetName.constData()) == 0)
        return true;
    ::unlink(tempName.constData());
    return false;
}

} // namespace FS

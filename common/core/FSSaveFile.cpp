// Replacing a file's content in one step. Every file the program writes in place
// goes through here; the resource tool compiles this file as well.
#include "FS.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace FS {

bool replaceFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        return false;
    const QFileDevice::Permissions permissions = QFile::permissions(target);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile::commit() remembers only failures of write() itself. Bytes that
    // still sit in the device's buffer are written by the flush inside commit(), and
    // when that flush fails (a full disk, the file-size limit) commit() still renames
    // the short file over the old one and reports success. So the buffer is flushed
    // and the data synced here, and any failure cancels the write.
    bool ok = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
    // Some file systems report a failed write only when the data is synced.
    if (ok && ::fsync(file.handle()) != 0 && errno != EINVAL)
        ok = false;
    if (!ok) {
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return false;
    }
    if (permissions)
        file.setPermissions(permissions);
    return file.commit();
}

} // namespace FS

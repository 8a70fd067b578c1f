#include "IMGLVQ.h"

namespace IMG {
namespace LVQ {

// Opening a project file needs the project container's reader, which is not in
// the build yet: no project file can be read, and both report failure.

QSize readSize(const QString &path)
{
    Q_UNUSED(path)
    return QSize(-1, -1);
}

QImage readFile(const QString &path, QByteArray *metadata)
{
    Q_UNUSED(path)
    if (metadata)
        metadata->clear();
    return QImage();
}

} // namespace LVQ
} // namespace IMG

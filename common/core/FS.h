#pragma once

#include <QString>

// Static file-system services: path rules, volumes and file operations.
namespace FS {

// The real path with symbolic links resolved; the path unchanged when it cannot be
// resolved (for example when it does not exist). Linux names are bytes, so the
// result is not recomposed: it must still open the same file.
QString resolvePath(const QString &path);

// The user's downloads folder with links resolved, or empty when there is none.
QString getUserDownloadFolder();

} // namespace FS

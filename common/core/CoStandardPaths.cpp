/*
 * Looks up the user's folders through QStandardPaths and FS, except that under the sandbox home
 * and documents are derived from the pictures folder.
 */
#include "CoStandardPaths.h"

#include "CoSandbox.h"
#include "FS.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString location(QStandardPaths::StandardLocation type)
{
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(type));
}
} // namespace

QString CoStandardPaths::desktop()
{
    return FS::resolvePath(location(QStandardPaths::DesktopLocation));
}

QString CoStandardPaths::documents()
{
    // With pictures at /home/u/Pictures, cleaning folds the ".." and gives /home/u/Documents.
    if (CoSandbox::isEnabled())
        return QDir::cleanPath(pictures() + QStringLiteral("/../Documents"));
    return location(QStandardPaths::DocumentsLocation);
}

QString CoStandardPaths::pictures()
{
    return FS::resolvePath(location(QStandardPaths::PicturesLocation));
}

QString CoStandardPaths::downloads()
{
    return FS::getUserDownloadFolder();
}

QString CoStandardPaths::movies()
{
    return FS::resolvePath(location(QStandardPaths::MoviesLocation));
}

QString CoStandardPaths::home()
{
    if (CoSandbox::isEnabled())
        return QDir::cleanPath(pictures() + QStringLiteral("/.."));
    return location(QStandardPaths::HomeLocation);
}

// This location contains the organisation and application names, so they must be set before the
// first call.
QString CoStandardPaths::data()
{
    return location(QStandardPaths::AppLocalDataLocation);
}

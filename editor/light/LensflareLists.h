#pragma once

// The content lists of the light screens: the descriptions of a light-effect
// folder with their thumbnails, the shape images of a shape folder, the paths
// between a description and its thumbnail, and a description's anchor. GUI
// thread (file-system listings and small reads).

#include "CoImageListWidget.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

namespace LensflareEngine {

// The files matching patterns directly in root + each of subfolders, in that order,
// filed under the prefix of their key (lower-cased complete base name, up to its
// first "-"), then for each category of root's "category.ini" in file order one
// group with an empty name (also when empty): for each of its prefixes the files of
// that prefix sorted by key (code units). finish completes each entry (name,
// colour, path, data) from its file's path; it starts as key, key, path, dark grey.
QList<CoImageListGroup> loadContentGroups(const QString &root, const QStringList &subfolders,
                                          const QStringList &patterns,
                                          const std::function<void(CoImageListItem &)> &finish);

// The descriptions of a light-effect folder (a ":/res" path): "/free" and "/pro",
// or "/test" alone when testing. Each entry's path is its thumbnail, its name the
// key after its last "-", its data {"lenpath": the description}.
QList<CoImageListGroup> loadLenList(const QString &folder, bool testing);
// Completes an entry of a description's path: its thumbnail ("-t.jpg" when that
// file exists, else "-t.png"), the label colour #a5acb2 and {"lenpath": the path}.
void finishLenEntry(CoImageListItem &item);
// The description of a thumbnail path ("…-t.jpg" or "…-t.png" to "….len"); empty
// for six characters or fewer.
QString makeLenPath(const QString &thumbPath);
// The thumbnail of a description: "-t.jpg" when that file exists, else "-t.png";
// empty for four characters or fewer and for paths outside the resource root.
QString makeThumbPath(const QString &lenPath);
// The "anchor-pos" of the description of a thumbnail ("x,y"; parts that are not
// finite numbers read 0), or (-1, -1) without one, for another number of parts,
// for files above 1 MiB and for paths outside the resource root.
QPointF getAnchor(const QString &thumbPath);

} // namespace LensflareEngine

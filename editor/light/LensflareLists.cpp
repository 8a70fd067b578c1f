/*
 * Builds the image lists from files on disk and converts between a description's path and its
 * thumbnail's. loadContentGroups scans the subfolders into one prefix table, then reads that table
 * back category by category; loadLenList drives it for descriptions and has finishLenEntry swap
 * each entry's path for the thumbnail. The path functions cut by suffix length, four characters
 * for ".len" and six for "-t.jpg" or "-t.png", so those lengths must hold. getAnchor goes back
 * from a thumbnail to its description and returns (-1, -1) when a step yields nothing.
 */
#include "LensflareLists.h"

#include "CategoryInfo.h"
#include "CoResource.h"
#include "DecorationContentList.h"
#include "FS.h"
#include "LensflareEngine.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace LensflareEngine {

namespace {

constexpr qint64 kMaxAnchorFileBytes = qint64(1) << 20;

} // namespace

QList<CoImageListGroup> loadContentGroups(const QString &root, const QStringList &subfolders,
                                          const QStringList &patterns,
                                          const std::function<void(CoImageListItem &)> &finish)
{
    DecorationContentList::PrefixTable table;
    for (const QString &sub : subfolders)
        for (const QString &pattern : patterns)
            DecorationContentList::scanFolder(root + sub, pattern, table);
    QList<CoImageListGroup> groups;
    for (const CategoryInfo &category : CategoryInfo::load(root)) {
        QList<CoImageListItem> items;
        for (const QString &prefix : category.prefixes) {
            // The run is a copy, so sorting and finishing it leave the table as scanned, and a
            // prefix named by two categories fills both.
            QList<CoImageListItem> run = table.value(prefix);
            std::stable_sort(run.begin(), run.end(),
                             [](const CoImageListItem &a, const CoImageListItem &b) { return a.key < b.key; });
            if (finish)
                for (CoImageListItem &item : run)
                    finish(item);
            items += run;
        }
        groups.append(CoImageListGroup(QString(), items));
    }
    return groups;
}

QList<CoImageListGroup> loadLenList(const QString &folder, bool testing)
{
    const QStringList subfolders = testing ? QStringList{QStringLiteral("/test")}
                                           : QStringList{QStringLiteral("/free"), QStringLiteral("/pro")};
    return loadContentGroups(CoResource::path(folder), subfolders, {QStringLiteral("*.len")}, [](CoImageListItem &item) {
        // The last dash counts: "sun-2-warm" is named "warm", and a key without a dash keeps its
        // whole text.
        const int dash = item.key.lastIndexOf(QLatin1Char('-'));
        item.name = dash < 0 ? item.key : item.key.mid(dash + 1);
        finishLenEntry(item);
    });
}

void finishLenEntry(CoImageListItem &item)
{
    // Saved first because filePath is overwritten below; "lenpath" then holds the way back to the
    // description.
    const QString lenPath = item.filePath;
    const QString base = lenPath.left(lenPath.size() - 4);
    const QString jpg = base + QStringLiteral("-t.jpg");
    item.filePath = QFileInfo(jpg).isFile() ? jpg : base + QStringLiteral("-t.png");
    item.color = QColor(0xA5, 0xAC, 0xB2);
    item.userData = QVariantMap{{QStringLiteral("lenpath"), lenPath}};
}

QString makeLenPath(const QString &thumbPath)
{
    if (thumbPath.size() <= 6)
        return QString();
    return thumbPath.left(thumbPath.size() - 6) + QStringLiteral(".len");
}

QString makeThumbPath(const QString &lenPath)
{
    if (lenPath.size() <= 4)
        return QString();
    // Only thumbnails below the resource root are looked for.
    if (CoResource::contentFile(lenPath, resourceRoot()).isEmpty())
        return QString();
    const QString base = lenPath.left(lenPath.size() - 4);
    const QString jpg = base + QStringLiteral("-t.jpg");
    // The existence check uses the resolved file, while the returned path keeps the form the
    // caller passed in.
    return QFileInfo(CoResource::contentFile(jpg, resourceRoot())).isFile() ? jpg : base + QStringLiteral("-t.png");
}

QPointF getAnchor(const QString &thumbPath)
{
    const QPointF none(-1, -1);
    const QString path = CoResource::contentFile(makeLenPath(thumbPath), resourceRoot());
    if (path.isEmpty())
        return none;
    bool ok = false;
    const QByteArray bytes = FS::readRegularFile(path, kMaxAnchorFileBytes, &ok);
    if (!ok)
        return none;
    // Broken JSON yields an empty object here, so it ends at the missing-key test like a
    // description without an anchor.
    const QJsonObject description = QJsonDocument::fromJson(bytes).object();
    if (!description.contains(QStringLiteral("anchor-pos")))
        return none;
    const QStringList parts = description.value(QStringLiteral("anchor-pos")).toVariant().toString().split(QLatin1Char(','));
    if (parts.size() != 2)
        return none;
    // "0.3,abc" gives (0.3, 0), which callers can tell from the (-1, -1) of a missing anchor.
    const auto number = [](const QString &text) {
        bool isNumber = false;
        const double v = text.toDouble(&isNumber);
        return isNumber && std::isfinite(v) ? v : 0.0;
    };
    return QPointF(number(parts.at(0)), number(parts.at(1)));
}

} // namespace LensflareEngine

/*
 * Turns folders of decoration files into titled swatch groups. load() scans the subfolders into
 * one hash from name prefix to items, then walks the categories in their own order and picks each
 * prefix's run out of that hash. A run is sorted when it is taken out, so the table itself stays
 * in scan order.
 */
#include "DecorationContentList.h"

#include "CategoryInfo.h"
#include "CoResource.h"

#include <QFileInfo>

#include <algorithm>

namespace {

bool decorationItemKeyLess(const CoImageListItem &a, const CoImageListItem &b)
{
    return a.key < b.key;
}

QList<CoImageListItem> decorationSortedRun(QList<CoImageListItem> run)
{
    std::sort(run.begin(), run.end(), decorationItemKeyLess);
    return run;
}

} // namespace

CoImageListItem DecorationContentList::item(const QString &filePath)
{
    // Only the last suffix is cut: "Star-1.v2.svg" becomes the key "star-1.v2".
    const QString key = QFileInfo(filePath).completeBaseName().toLower();
    return CoImageListItem(key, key, filePath, QColor(Qt::darkGray), QVariant());
}

QString DecorationContentList::prefixOf(const QString &key)
{
    const int dash = key.indexOf(QLatin1Char('-'));
    // "star-01-a" gives "star"; a key that begins with a dash gives an empty prefix.
    return dash < 0 ? key : key.left(dash);
}

void DecorationContentList::scanFolder(const QString &folder, const QString &pattern, PrefixTable &table)
{
    // Name filters match without regard to case.
    for (const QFileInfo &file : CoResource::filesBelow(folder, {pattern})) {
        const CoImageListItem entry = item(file.filePath());
        table[prefixOf(entry.key)].append(entry);
    }
}

QList<CoImageListGroup> DecorationContentList::groups(const QList<CategoryInfo> &categories, const PrefixTable &table)
{
    QList<CoImageListGroup> result;
    for (const CategoryInfo &category : categories) {
        QList<CoImageListItem> items;
        for (const QString &prefix : category.prefixes) {
            const auto found = table.constFind(prefix);
            if (found != table.constEnd() && !found->isEmpty())
                items += decorationSortedRun(*found);
        }
        if (!items.isEmpty())
            result << CoImageListGroup(category.title, items);
    }
    return result;
}

QList<CoImageListItem> DecorationContentList::sortedRuns(const PrefixTable &table)
{
    // A hash hands out its keys in no fixed order, so they are sorted to keep the result the same
    // from run to run.
    QStringList prefixes = table.keys();
    std::sort(prefixes.begin(), prefixes.end());
    QList<CoImageListItem> items;
    for (const QString &prefix : qAsConst(prefixes))
        items += decorationSortedRun(table.value(prefix));
    return items;
}

QList<CoImageListGroup> DecorationContentList::load(const QString &root, const QString &pattern, bool testGroup)
{
    // Both subfolders fill the same table, so a prefix found in both yields one run sorted across
    // them.
    PrefixTable table;
    for (const char *sub : {"/free", "/pro"})
        scanFolder(root + QLatin1String(sub), pattern, table);
    QList<CoImageListGroup> result = groups(CategoryInfo::load(root), table);
    if (testGroup) {
        // The test files get a table of their own, which keeps them out of the category groups and
        // lets them show without a category listing their prefixes.
        PrefixTable tests;
        scanFolder(root + QStringLiteral("/test"), pattern, tests);
        const QList<CoImageListItem> items = sortedRuns(tests);
        if (!items.isEmpty())
            result.prepend(CoImageListGroup(QStringLiteral("test"), items));
    }
    return result;
}

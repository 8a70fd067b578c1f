/*
 * Turns the ini text of content folders into a list of categories. load and loadProduct resolve
 * the folder and go through readCategoryFile, which bounds the size, to readCategoryText, which
 * collects the keys of one section at a time and passes them to _mergeCategory. The list travels
 * by reference, so several files can add to the same categories. Failure is silent: a file that
 * cannot be opened or is too large leaves the list as it was.
 */
#include "CategoryInfo.h"

#include "CoResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Blank parts vanish before and after trimming: "a, ,b," gives a and b.
QStringList splitList(const QString &value)
{
    QStringList out;
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

} // namespace

// Judges the name alone, without touching the disk. Splitting at both slashes catches "a\..\b" as
// well as "a/../b", while "a..b" passes because a whole part has to match. A leading ":" would
// name a Qt resource path.
bool CategoryInfo::isContainedEntry(const QString &entry)
{
    if (entry.startsWith(QLatin1Char('/')) || entry.startsWith(QLatin1Char('\\')) || entry.startsWith(QLatin1Char(':')) ||
        QDir::isAbsolutePath(entry))
        return false;
    const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    return !parts.contains(QStringLiteral(".."));
}

QString CategoryInfo::entryPath(const QString &folder, const QString &entry)
{
    if (!isContainedEntry(entry))
        return QString();
    // The name stays below the folder; a link on the way may still lead out of it.
    return CoResource::fileBelow(folder + QLatin1Char('/') + entry, folder);
}

CategoryInfo::CategoryInfo(const QString &id, const QString &title, const QString &path,
                           const QMap<QString, QString> &settings)
    : id(id)
    , title(title)
    , path(path)
    , settings(settings)
{
}

QList<CategoryInfo> CategoryInfo::load(const QString &folder)
{
    QList<CategoryInfo> list;
    readCategoryFile(CoResource::path(folder), list);
    return list;
}

QList<CategoryInfo> CategoryInfo::loadProduct(const QStringList &ids)
{
    // One list for all packs, so a category found in two of them is merged, in the order of ids.
    QList<CategoryInfo> list;
    const QString base = CoResource::path(QStringLiteral(":/res/iap-contents"));
    for (const QString &id : ids) {
        const QString folder = base + QLatin1Char('/') + id.toLower();
        if (QFileInfo(folder).isDir())
            readCategoryFile(folder, list);
    }
    return list;
}

void CategoryInfo::readCategoryFile(const QString &folder, QList<CategoryInfo> &list)
{
    QFile file(folder + QStringLiteral("/category.ini"));
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        return;
    // The size is checked again on what was read: a file may grow after the check.
    const QByteArray text = file.read(kMaxFileSize + 1);
    // Asking for one byte more than the limit is what lets an oversized file show here.
    if (text.size() > kMaxFileSize)
        return;
    readCategoryText(text, folder, list);
}

void CategoryInfo::readCategoryText(const QByteArray &text, const QString &folder, QList<CategoryInfo> &list)
{
    QString name;
    QMap<QString, QString> map;
    // Editors that write a byte-order mark put it before the first section line.
    const bool bom = text.startsWith("\xEF\xBB\xBF");
    const QString decoded = QString::fromUtf8(text.constData() + (bom ? 3 : 0), text.size() - (bom ? 3 : 0));
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        // Trimming also removes the carriage return of Windows line ends.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A new header closes the section before it, so its keys are handed over before name
            // and map are reset.
            if (!name.isEmpty() && !map.isEmpty())
                _mergeCategory(name, map, folder, list);
            const int close = line.indexOf(QLatin1Char(']'));
            // For "[abc]" close is 4 and mid(1, 3) gives "abc"; without a closing bracket the rest
            // of the line is the id. "[]" leaves the name empty, so the keys below it are skipped.
            name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            map.clear();
            continue;
        }
        if (name.isEmpty())
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // Drops lines without "=" (-1) and without a key (0).
        if (equals <= 0)
            continue;
        // Split at the first "=", so a value may contain further ones; a key repeated in a section
        // keeps its last value.
        map.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    // The last section has no header after it to close it.
    if (!name.isEmpty() && !map.isEmpty())
        _mergeCategory(name, map, folder, list);
}

void CategoryInfo::_mergeCategory(const QString &name, const QMap<QString, QString> &map, const QString &folder,
                                  QList<CategoryInfo> &list)
{
    CategoryInfo category(name, map.value(QStringLiteral("title")), folder, map);
    const QStringList entries = splitList(map.value(QStringLiteral("folder")));
    for (const QString &entry : entries) {
        const QString path = entryPath(folder, entry);
        if (!path.isEmpty())
            category.folders << path;
    }
    category.prefixes = splitList(map.value(QStringLiteral("prefix")));
    if (category.folders.isEmpty() && category.prefixes.isEmpty())
        return;

    // The first file to name an id fixes its position and path; later ones overwrite settings key
    // by key and append to the lists.
    for (CategoryInfo &existing : list) {
        if (existing.id != name)
            continue;
        if (!category.title.isEmpty())
            existing.title = category.title;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            existing.settings.insert(it.key(), it.value());
        existing.folders += category.folders;
        existing.prefixes += category.prefixes;
        return;
    }
    list.append(category);
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One named category of a content folder of the resource bundle (stickers,
// frames, brush tips, overlays, light effects ...), read from the folder's
// "category.ini": a section per category with its title, its folders below the
// ini file's folder and the file-name prefixes of its files. Modules read their
// own further keys from settings. A plain value.
//
// The file is UTF-8 text of "[id]" section lines and "key = value" lines; whole
// lines starting with "#" or ";" are comments. "folder" and "prefix" are lists
// separated by ","; a section with neither is dropped, and a section whose id
// comes again extends the earlier category in place. Files over 1 MiB are not
// read, and folder entries that are absolute, climb with ".." or lead out through a
// link are dropped.
class CategoryInfo
{
public:
    CategoryInfo(const QString &id, const QString &title, const QString &path,
                 const QMap<QString, QString> &settings);

    QString id;
    QString title;
    // The folder that holds the "category.ini", as the resource layer resolved it.
    QString path;
    QMap<QString, QString> settings;
    QStringList folders;
    QStringList prefixes;

    // The categories of the "category.ini" in a folder of the bundle (a ":/res"
    // path, resolved through CoResource::path), in file order.
    static QList<CategoryInfo> load(const QString &folder);
    // The categories of the content packs under ":/res/iap-contents", one folder per
    // id in lower case, merged into one list; packs that are not there add nothing.
    static QList<CategoryInfo> loadProduct(const QStringList &ids);

    // Adds the categories of folder + "/category.ini" to list.
    static void readCategoryFile(const QString &folder, QList<CategoryInfo> &list);
    // Adds the categories of the text of a "category.ini" found in folder.
    static void readCategoryText(const QByteArray &text, const QString &folder, QList<CategoryInfo> &list);

    // The path of an entry of a category (a folder, an icon) named relative to the
    // ini file's folder: folder + "/" + entry when the name is not absolute, never
    // climbs with ".." and the path stays below folder with every symbolic link
    // resolved (CoResource::fileBelow); empty otherwise.
    static QString entryPath(const QString &folder, const QString &entry);

    static constexpr qint64 kMaxFileSize = 1024 * 1024;

private:
    static bool isContainedEntry(const QString &entry);
    static void _mergeCategory(const QString &name, const QMap<QString, QString> &map, const QString &folder,
                               QList<CategoryInfo> &list);
};

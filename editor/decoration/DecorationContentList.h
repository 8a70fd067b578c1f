#pragma once

#include "CoImageListWidget.h"

#include <QHash>
#include <QList>
#include <QString>

class CategoryInfo;

// The swatch lists of the decoration pages (shapes, frame templates): the files of a
// bundle folder's "free" and "pro" subfolders, one item per file keyed by its base
// name in lower case, gathered into the groups of the folder's category.ini by the
// name prefix before the first "-". A prefix listed by two categories shows in both;
// a file whose prefix no category lists, and a category without files, are left out.
class DecorationContentList
{
public:
    // Prefix to the items of that prefix, in the order the folders were read.
    using PrefixTable = QHash<QString, QList<CoImageListItem>>;

    // The groups of root (a path resolved through CoResource::path) for the files
    // matching pattern (a name filter, matched without regard to case); with
    // testGroup, a group titled "test" of root + "/test" comes first.
    static QList<CoImageListGroup> load(const QString &root, const QString &pattern, bool testGroup = false);

    // The item of a file: key and name its base name in lower case, colour dark grey.
    static CoImageListItem item(const QString &filePath);
    // The prefix of a key: the text before its first "-", or the whole key.
    static QString prefixOf(const QString &key);
    // Adds the files directly in folder (files only) that match pattern.
    static void scanFolder(const QString &folder, const QString &pattern, PrefixTable &table);
    // The categories' groups, each prefix's run sorted by key.
    static QList<CoImageListGroup> groups(const QList<CategoryInfo> &categories, const PrefixTable &table);
    // Every run of the table sorted by key, the runs in prefix order.
    static QList<CoImageListItem> sortedRuns(const PrefixTable &table);
};

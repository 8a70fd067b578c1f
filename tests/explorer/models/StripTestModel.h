// A strip model of named items held in memory that records what the strip and
// its menu ask of it, for the tests of the strip view and its context menu.
#pragma once

#include "HIconListModel.h"

#include <QImage>
#include <QMimeData>
#include <QPair>
#include <QStringList>
#include <QUrl>

// Keeps a flat list of items in memory behind the strip model interface and logs requests made of
// it, so a test can compare both the resulting list and what was asked. Removal and move requests
// are logged before they are checked, so a refused one shows up too. Row changes run between the
// matching begin and end calls, which keeps attached views and persistent indexes in step. Dropped
// URLs are cut to file names and take the same insertion path as plain names, with pictures
// generated rather than read from disk.
class StripTestModel : public HIconListModel
{
    Q_OBJECT

public:
    // An extra role, as the tabs' models keep an edited picture beside the source.
    static constexpr int EditedRole = Qt::UserRole + 10;
    static constexpr int SourceRole = Qt::UserRole + 11;

    struct Item
    {
        QString name;
        QImage source;
        QImage edited;
    };

    // The name is the starting row, so after moves a list such as "2", "0", "1" tells where each
    // item came from.
    explicit StripTestModel(int count = 0, QObject *parent = nullptr)
        : HIconListModel(parent)
    {
        for (int i = 0; i < count; ++i)
            items << Item{QString::number(i), picture(i), QImage()};
    }

    // Width and hue follow the number, which lets tests tell pictures apart: picture(10) is 18 by
    // 6 with hue 370 % 360 = 10.
    static QImage picture(int i)
    {
        QImage image(8 + i, 6, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
        return image;
    }

    QStringList names() const
    {
        QStringList list;
        for (const Item &item : items)
            list << item.name;
        return list;
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || column != 0 || row < 0 || row >= items.size())
            return QModelIndex();
        return createIndex(row, 0);
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : items.size();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const Item &item = items.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case StripNameRole:
            return item.name;
        case StripPathRole:
            return QStringLiteral("/strip/") + item.name;
        case StripDragRole:
            return dragImages ? QVariant(item.source) : QVariant(QStringLiteral("/strip/") + item.name);
        case EditedRole:
            return item.edited;
        case SourceRole:
            return item.source;
        default:
            return QVariant();
        }
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != EditedRole)
            return false;
        // A value that holds no image is stored and logged as a null image.
        items[index.row()].edited = value.value<QImage>();
        stored << qMakePair(items.at(index.row()).name, value.value<QImage>());
        emit dataChanged(index, index);
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override
    {
        removeCalls << qMakePair(row, count);
        if (parent.isValid() || row < 0 || count < 1 || row + count > items.size())
            return false;
        beginRemoveRows(QModelIndex(), row, row + count - 1);
        items.erase(items.begin() + row, items.begin() + row + count);
        endRemoveRows();
        emit rowCountChanged(items.size());
        return true;
    }

    void clear() override
    {
        beginResetModel();
        items.clear();
        endResetModel();
    }
    void moveRows(int first, int last, int to) override
    {
        moveCalls << QList<int>{first, last, to};
        // The target is a gap counted before the move. Gaps first to last + 1 leave the block
        // where it is, and beginMoveRows does not accept them: for rows 1 to 2 those are 1, 2 and
        // 3.
        if (to < 0 || to > items.size() || (to >= first && to <= last + 1))
            return;
        beginMoveRows(QModelIndex(), first, last, QModelIndex(), to);
        for (int k = 0; k <= last - first; ++k) {
            // Going up, each next item is taken one row further on. Going down, the next one
            // slides into first by itself: moving rows 0 to 1 of A B C D to 3 gives B C A D, then
            // C A B D.
            if (to < first)
                items.move(first + k, to + k);
            else
                items.move(first, to - 1);
        }
        endMoveRows();
        emit orderChanged();
    }
    bool isDropAcceptable(const QMimeData &data) override { return acceptDrops && data.hasUrls(); }
    int loadMimeData(const QMimeData &data, int row, int *first, int *last) override
    {
        loadRows << row;
        QList<QString> names;
        for (const QUrl &url : data.urls())
            names << url.fileName();
        return loadFiles(names, row, first, last);
    }
    int loadFiles(const QList<QString> &names, int row, int *first, int *last) override
    {
        if (first)
            *first = -1;
        if (last)
            *last = -1;
        if (names.isEmpty())
            return 0;
        // A row outside the list, such as -1, appends. With five items and two names, at is 5 and
        // the reported range is 5 to 6.
        const int at = row >= 0 && row < items.size() ? row : items.size();
        beginInsertRows(QModelIndex(), at, at + names.size() - 1);
        for (int i = 0; i < names.size(); ++i)
            items.insert(at + i, Item{names.at(i), picture(at + i), QImage()});
        endInsertRows();
        if (first)
            *first = at;
        if (last)
            *last = at + names.size() - 1;
        return names.size();
    }
    int duplicateItems(const QList<QModelIndex> &indexes, int *first, int *last) override
    {
        QList<Item> copies;
        // Ends as the row of the last index given, so indexes should come in ascending order. Rows
        // 1 and 2 put their copies at 3 and 4.
        int after = -1;
        for (const QModelIndex &index : indexes) {
            copies << items.at(index.row());
            after = index.row();
        }
        // With nothing to copy, first and last stay untouched. Otherwise both must be valid
        // pointers, unlike in loadFiles.
        if (copies.isEmpty())
            return 0;
        beginInsertRows(QModelIndex(), after + 1, after + copies.size());
        for (int i = 0; i < copies.size(); ++i)
            items.insert(after + 1 + i, copies.at(i));
        endInsertRows();
        *first = after + 1;
        *last = after + copies.size();
        return copies.size();
    }

    QList<Item> items;
    bool acceptDrops = true;
    bool dragImages = false;
    QList<QPair<int, int>> removeCalls;
    QList<QList<int>> moveCalls;
    QList<int> loadRows;
    QList<QPair<QString, QImage>> stored;
};

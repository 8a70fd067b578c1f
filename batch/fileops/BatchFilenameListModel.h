#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

class QMimeData;

// The files a batch dialog works on, one column, in the order they were added.
// Duplicates are kept; video and audio files are left out when loading. The
// format, split and image-stacking dialogs list their files with it.
class BatchFilenameListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit BatchFilenameListModel(QObject *parent = nullptr);

    // The local regular files among the data's URLs (folders, bundles and remote
    // URLs are dropped); the model is not changed.
    static QList<QString> extractFiles(const QMimeData &data);
    // Inserts the files at position (appended when position is not a row, -1 by
    // convention). first and last (either may be null) receive the inserted rows,
    // -1 when none. Returns the number inserted.
    int loadFiles(const QList<QString> &files, int position, int *first, int *last);
    void clear();
    QList<QString> toList() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    struct Item {
        QString path;
        QString name;
    };

    QList<Item> mItems;
};

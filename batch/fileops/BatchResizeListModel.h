#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QVariantMap>

// The resize dialog's list: one row per photo with its name and the size the
// resize rule gives it (two columns). Videos, audio and files whose pixel size
// cannot be read are left out. New sizes are recomputed without telling the views;
// the dialog repaints its list after handing over new parameters.
class BatchResizeListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit BatchResizeListModel(QObject *parent = nullptr);

    // Inserts the usable paths as one block at position (appended when position is
    // not a row); first and last (may be null) receive the rows, -1 when none.
    // Returns the number of rows added.
    int loadFiles(const QStringList &paths, int position, int *first, int *last);
    void setParameters(const QVariantMap &parameters);
    void updateSize();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Item
    {
        QString folder;
        QString fileName;
        QSize sourceSize;
        QSize newSize;
    };

    QList<Item> mItems;
    QVariantMap mParameters;
};

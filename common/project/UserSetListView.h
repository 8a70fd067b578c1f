#pragma once

#include "RowDropLine.h"
#include "UserSetDatabase.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QTreeView>

// The list of the saved items of one type inside the saved-items popup: a row
// number and the name in two columns, reordered by dragging a row (the payload
// "application/x-lumivandra-userset-dnd" carries its row number), with the drop
// position drawn as a line between rows.
class UserSetListView : public QTreeView
{
    Q_OBJECT

public:
    static const QString MimeType;
    static constexpr int ValueRole = Qt::UserRole;

    // The items of one type in their stored order, between the view and the
    // database. A row leaves the list only when the database deleted it.
    class _Model : public QAbstractListModel
    {
        Q_DECLARE_TR_FUNCTIONS(_Model)

    public:
        _Model(int type, QObject *parent);

        int type() const { return mType; }
        // Reads the items of the type again (inside a model reset).
        void reload();
        const QList<UserSetItem> &items() const { return mItems; }

        QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
        int rowCount(const QModelIndex &parent = QModelIndex()) const override;
        int columnCount(const QModelIndex &parent = QModelIndex()) const override;
        QVariant data(const QModelIndex &index, int role) const override;
        QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
        QMimeData *mimeData(const QModelIndexList &indexes) const override;
        // Deletes the rows from the database; a row whose delete failed stays, and a
        // range that is not inside the list is refused. True when all went.
        bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
        Qt::ItemFlags flags(const QModelIndex &index) const override;

        // The item at row from ends at row to; the list is read again afterwards.
        bool moveItem(int from, int to);
        // The stored, trimmed name is what the row shows afterwards.
        bool renameItem(int row, const QString &name);

    private:
        int mType;
        QList<UserSetItem> mItems;
    };

    explicit UserSetListView(QWidget *parent = nullptr);

    // One cell painted as selected, for the drag image; rect receives the part of the
    // cell inside the viewport.
    QPixmap renderToPixmap(const QModelIndex &index, QRect *rect) const;
    // The line drawn for the drop position; null when none is drawn.
    QRect dropIndicator() const { return mDropLine.rect(); }
    // Between a drag entering the list and its drop or leave.
    bool isDragging() const { return state() == DraggingState; }
    // The row a drop at point would insert before (the row count for the end).
    int insertionRow(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintDropIndicator(QPainter *painter);

private:
    _Model *model_() const;

    RowDropLine mDropLine;
};

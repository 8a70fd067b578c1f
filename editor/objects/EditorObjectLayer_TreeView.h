#pragma once

#include "RowDropLine.h"

#include <QModelIndex>
#include <QRect>
#include <QTreeView>
#include <QVariant>

// The layer list's view. A press on a row's visibility box asks to flip that
// object's visibility without touching the selection, and dragging on with the
// button held gives every box passed the same value. Rows are dragged to restack
// them: the drop asks for the row at which the dragged object should end, counted
// from the top once it is taken out; the view changes nothing itself.
class EditorObjectLayer_TreeView : public QTreeView
{
    Q_OBJECT

public:
    // menuClicked's menu for the visibility box; its parameter is the bool to set.
    static constexpr int VisibilityMenu = 1;

    explicit EditorObjectLayer_TreeView(QWidget *parent = nullptr);
    ~EditorObjectLayer_TreeView() override;

    QRect dropIndicatorRect() const { return mDropLine.rect(); }

Q_SIGNALS:
    void menuClicked(QModelIndex index, int menu, QVariant parameter);
    void moveRequested(QModelIndex index, int destinationRow);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void paintDropIndicator(QPainter *painter);

private:
    // The box's hit rectangle of a row, or a null one when the delegate has none.
    QRect _visibilityRect(const QModelIndex &index) const;

    RowDropLine mDropLine;
    bool mPressing = false;
    QVariant mPressValue;
    int mLastRow = -1;
};

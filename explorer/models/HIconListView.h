#pragma once

#include <QBrush>
#include <QListView>
#include <QPersistentModelIndex>
#include <QRect>
#include <QSize>

#include <functional>

class AutoScroller;
class CoIconButton;
class HIconListItemDelegate;
class HIconListModel;
class QTimer;

// The one-row, sideways scrolling thumbnail strip of the batch, combine, animated
// GIF and print tabs and the full-screen browser. Cells have the delegate's fixed
// size; the vertical wheel scrolls sideways; a hovered cell gets a remove button
// and a tool tip; a hot area of each cell (the cell menu) reports presses; Delete
// and Backspace remove the selection; rows are reordered by dragging them and
// files are added by dropping them, both between cells by the side rule of
// findIndexAt and position. The delegate (an HIconListItemDelegate) is installed
// before the model, so that the model learns its cell size.
class HIconListView : public QListView
{
    Q_OBJECT
    Q_PROPERTY(QBrush itemBorder READ itemBorder WRITE setItemBorder)
    Q_PROPERTY(QBrush itemSelectionBorder READ itemSelectionBorder WRITE setItemSelectionBorder)
    Q_PROPERTY(QBrush itemMenuBackground READ itemMenuBackground WRITE setItemMenuBackground)
    Q_PROPERTY(QBrush itemMenuSelectionBackground READ itemMenuSelectionBackground WRITE setItemMenuSelectionBackground)

public:
    static constexpr int ScrollSettleMs = 100;
    // The tool tip's anchor lies this far above a cell's bottom-left corner.
    static constexpr int ToolTipRise = 12;

    explicit HIconListView(QWidget *parent = nullptr);
    ~HIconListView() override;

    // Attaches the model and hands it the delegate's cell size in device pixels.
    void setListModel(HIconListModel *model);
    HIconListModel *listModel() const;
    // Replaces the delegate; only the new one's size changes reach the strip.
    void setListItemDelegate(HIconListItemDelegate *delegate);
    HIconListItemDelegate *listItemDelegate() const;

    void setCellSize(int width, int height);
    QSize cellSize() const;
    void setCellMenuRect(const QRect &rect);
    QRect cellMenuRect() const;
    // Keys the strip leaves to its parent.
    void setBypassKeyList(const QList<int> &keys);
    QList<int> bypassKeyList() const { return mBypassKeys; }
    void setToolTipEnabled(bool enabled) { mToolTipEnabled = enabled; }
    bool isToolTipEnabled() const { return mToolTipEnabled; }
    // Whether drops from other programs first ask for access to their folders.
    void setAskDirPermission(bool ask) { mAskDirPermission = ask; }
    bool askDirPermission() const { return mAskDirPermission; }
    void setRemoveButtonEnabled(bool enabled);
    bool isRemoveButtonEnabled() const { return mRemoveButtonEnabled; }
    // For strips whose rows are reordered by dragging: a drag carries the
    // selection, and a block of every row has nowhere to go, so a press on a cell
    // while every row is selected (as after opening them) makes that cell the
    // selection at once, as the click would on release, and dragging it moves it.
    void setPressPicksOneOfAll(bool picks) { mPressPicksOneOfAll = picks; }
    // Asked before the strip menu's "removeall", or a removal of the selection
    // when every row is selected, empties the strip (the work of the tab it belongs
    // to may go with the rows); false keeps every row. Without one, or when it
    // answers true, they are all removed.
    void setRemoveAllQuestion(std::function<bool()> question) { mRemoveAllQuestion = std::move(question); }
    bool mayRemoveAll() const { return !mRemoveAllQuestion || mRemoveAllQuestion(); }
    void hideRemoveButton();
    // The cell that holds the remove button; invalid when none does.
    QModelIndex hoveredIndex() const { return mHoveredIndex; }
    // Where a drop would land, as a zero-width rectangle at the gap's x over the
    // target cell's height; null when a drop would not land between cells.
    QRect dropIndicatorRect() const { return mDropIndicator; }

    QBrush itemBorder() const { return mItemBorder; }
    void setItemBorder(const QBrush &brush);
    QBrush itemSelectionBorder() const { return mItemSelectionBorder; }
    void setItemSelectionBorder(const QBrush &brush);
    QBrush itemMenuBackground() const { return mItemMenuBackground; }
    void setItemMenuBackground(const QBrush &brush);
    QBrush itemMenuSelectionBackground() const { return mItemMenuSelectionBackground; }
    void setItemMenuSelectionBackground(const QBrush &brush);

    QSize sizeHint() const override;

    // Takes the focus and makes rows first to last (the rows a load inserted) the
    // selection, first the current row, scrolled into view.
    void selectInsertedRows(int first, int last);

public Q_SLOTS:
    void removeAllFiles();
    void removeSelectedFiles();

Q_SIGNALS:
    // A press inside a cell's menu area, with the global pointer position.
    void cellMenuClicked(QModelIndex index, QPoint point);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // Whether the drag in progress started in this strip.
    virtual bool isInternalDrag(const QDropEvent *event) const;

private Q_SLOTS:
    void onCellSizeChanged(QSize cellSize, bool cellFill);
    void onHorizontalScrollChanged(int value);
    void onScrollTimerTimeout();

private:
    // The cell a drop at p refers to: the cell under p, else the nearer of the cells
    // one spacing to either side.
    QModelIndex findIndexAt(const QPoint &p) const;
    // The side of cell r a drop at p takes: AboveItem (before), BelowItem (after)
    // or OnViewport (none).
    DropIndicatorPosition position(const QPoint &p, const QRect &r, const QModelIndex &index) const;
    void updateToolTip(bool show, const QPersistentModelIndex &index);
    void showRemoveButton(const QPersistentModelIndex &index);
    void paintDropIndicator(QPainter *painter);
    void _setDropIndicator(const QRect &rect);
    void _endDrag();
    // The selected rows (column 0), ascending.
    QList<int> _selectedRows() const;

    QTimer *mScrollTimer;
    int mLastScrollValue = 0;
    bool mPressPicksOneOfAll = false;
    std::function<bool()> mRemoveAllQuestion;
    bool mToolTipEnabled = false;
    bool mRemoveButtonEnabled = false;
    CoIconButton *mRemoveButton;
    QPersistentModelIndex mHoveredIndex;
    QSize mCellSize{100, 100};
    QRect mCellMenuRect;
    QList<int> mBypassKeys;
    bool mAskDirPermission = false;
    QMetaObject::Connection mRowsLoaded;
    bool mInternalDrag = false;
    int mDragFirstRow = -1;
    int mDragLastRow = -1;
    AutoScroller *mAutoScroller;
    QRect mDropIndicator;
    QBrush mItemBorder;
    QBrush mItemSelectionBorder;
    QBrush mItemMenuBackground;
    QBrush mItemMenuSelectionBackground;
};

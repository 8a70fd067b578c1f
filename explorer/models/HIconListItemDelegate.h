#pragma once

#include <QBrush>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

// The cell delegate of the thumbnail strips: the cell size (logical pixels) and
// fill mode, the cell menu's hot area, four theme brushes and the flag the strip
// sets while it scrolls, during which painters start no thumbnail work. It paints
// the standard way; subclasses paint thumbnails.
class HIconListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HIconListItemDelegate(QObject *parent = nullptr);

    virtual QSize cellSize() const { return mCellSize; }
    // Always announces cellSizeChanged.
    virtual void setCellSize(const QSize &size);
    virtual bool cellFill() const { return mCellFill; }
    // Announces cellSizeChanged when the mode changes.
    virtual void setCellFill(bool fill);
    // Relative to a cell's top-left corner; a null rectangle means no hot area.
    virtual QRect cellMenuRect() const { return mCellMenuRect; }
    virtual void setCellMenuRect(const QRect &rect);

    QBrush border() const { return mBorder; }
    void setBorder(const QBrush &brush) { mBorder = brush; }
    QBrush selectionBorder() const { return mSelectionBorder; }
    void setSelectionBorder(const QBrush &brush) { mSelectionBorder = brush; }
    QBrush menuBackground() const { return mMenuBackground; }
    void setMenuBackground(const QBrush &brush) { mMenuBackground = brush; }
    QBrush menuSelectionBackground() const { return mMenuSelectionBackground; }
    void setMenuSelectionBackground(const QBrush &brush) { mMenuSelectionBackground = brush; }

    bool isInScrolling() const { return mInScrolling; }
    void setInScrolling(bool scrolling) { mInScrolling = scrolling; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void cellSizeChanged(QSize cellSize, bool cellFill);

private:
    QSize mCellSize{100, 100};
    QRect mCellMenuRect;
    QBrush mBorder{QColor(221, 221, 221)};
    QBrush mSelectionBorder{QColor(145, 176, 225)};
    QBrush mMenuBackground{QColor(0, 0, 0, 0)};
    QBrush mMenuSelectionBackground{QColor(255, 255, 255, 128)};
    bool mCellFill = false;
    bool mInScrolling = false;
};

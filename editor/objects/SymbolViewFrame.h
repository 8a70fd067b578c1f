#pragma once

#include <QFont>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QStringList>

class CoScrollArea;
class QTimer;

// The grid of the symbol picker: rows of up to ten characters, lists divided by
// separator rows, drawn by the frame itself. A click picks a character, the arrow
// keys move the current cell and Space picks it; dragging beyond the scroll area
// scrolls it. The last picked character is kept for the next picker.
class SymbolViewFrame : public QFrame
{
    Q_OBJECT

public:
    struct Row
    {
        int kind = 1; // 1 symbols, 0 separator (no cells)
        QStringList cells;
    };

    explicit SymbolViewFrame(QWidget *parent = nullptr);

    // The area showing the frame; the frame takes the key presses that reach it.
    void setScrollArea(CoScrollArea *area);
    // Appends a list: "," separates groups, each starting a new row, " " the cells;
    // empty parts are empty cells. The name is not shown.
    void addList(const QString &name, const char *cells);
    // Fixes the size, takes the cell font and selects the last picked character.
    void apply();
    QSize sizeHint() const override;

    const QList<Row> &rows() const { return mRows; }
    // Cells as (column, row).
    QPoint selectedCell() const { return mSelected; }
    QPoint currentCell() const { return mCurrent; }
    int rowTop(int row) const;
    // The 30 x 30 square a cell is drawn in.
    QRect cellRect(const QPoint &cell) const;
    // The cell under a point of the frame, or (-1, -1).
    QPoint cursorToPoint(const QPoint &pos) const;

    static QString lastSymbol();

Q_SIGNALS:
    void selectChar(const QString &ch);
    void accepted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private Q_SLOTS:
    void onScroll();

private:
    int _rowHeight(int row) const;
    bool _isCell(const QPoint &cell) const;
    void _updateCell(const QPoint &cell);
    void _sendChar();
    int _symbolRowBefore(int row) const;
    int _symbolRowAfter(int row) const;
    bool _moveCurrent(int key);
    void _ensureRowVisible(int row);

    QList<Row> mRows;
    QList<int> mTops;
    int mHeight = 0;
    QFont mCellFont;
    CoScrollArea *mScrollArea = nullptr;
    QPoint mSelected;
    QPoint mCurrent;
    int mScrollStep = 0;
    QTimer *mScrollTimer;
};

/*
 * Lays out, paints and operates a grid of symbols, ten to a row, with a dotted line between lists.
 * addList() appends rows and their top positions, and apply() then fixes the widget's size and
 * restores the last picked symbol. Two cells are tracked: the current one, which follows the mouse
 * and the arrow keys, and the selected one, set by a left click or Space. Selecting a cell stores
 * its symbol for later instances and emits it. Key presses arrive through an event filter on the
 * scroll area, which is also scrolled while a drag goes past its edge.
 */
#include "SymbolViewFrame.h"

#include "CoScrollArea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {

// Rows of kind 1 hold symbols and have this height; a 30-pixel cell sits in it with 2 pixels above
// and below.
constexpr int kSymbolRowHeight = 34;
constexpr int kSymbolSeparatorHeight = 20;
constexpr int kSymbolTop = 4;
// Ten columns fill the 364-pixel width evenly: the last cell starts at 14 + 9 * 34 = 320 and ends
// at 350, leaving 14 pixels on each side.
constexpr int kSymbolColumns = 10;
constexpr int kSymbolPitch = 34;
constexpr int kSymbolCellSize = 30;

// One string shared by every view in the process, so a newly made view can start at the symbol
// picked in an earlier one. It is empty until the first pick.
QString &symbolLastPicked()
{
    static QString last;
    return last;
}

} // namespace

SymbolViewFrame::SymbolViewFrame(QWidget *parent)
    : QFrame(parent)
    , mScrollTimer(new QTimer(this))
{
    // Without tracking, move events would come only while a button is held, and the current cell
    // would not follow a hovering mouse.
    setMouseTracking(true);
    mScrollTimer->setInterval(100);
    connect(mScrollTimer, &QTimer::timeout, this, &SymbolViewFrame::onScroll);
}

void SymbolViewFrame::setScrollArea(CoScrollArea *area)
{
    mScrollArea = area;
    if (area)
        area->installEventFilter(this);
}

// mTops and mRows grow together and must keep the same length, since both are indexed by row.
// mHeight leaves out the top margin. "NUMBER" makes 13 rows, 442 pixels, so the separator before
// the next list is at 446 and that list's first row at 466.
void SymbolViewFrame::addList(const QString &, const char *cells)
{
    if (!mRows.isEmpty()) {
        mTops.append(kSymbolTop + mHeight);
        mRows.append(Row{0, {}});
        mHeight += kSymbolSeparatorHeight;
    }
    const QStringList groups = QString::fromUtf8(cells).split(QLatin1Char(','));
    for (const QString &group : groups) {
        const QStringList all = group.split(QLatin1Char(' '));
        // A group of 26 letters becomes rows of 10, 10 and 6. Splitting gives at least one part
        // even for empty text, so a symbol row has at least one cell, which _moveCurrent() relies
        // on when it takes size() - 1.
        for (int i = 0; i < all.size(); i += kSymbolColumns) {
            mTops.append(kSymbolTop + mHeight);
            mRows.append(Row{1, all.mid(i, kSymbolColumns)});
            mHeight += kSymbolRowHeight;
        }
    }
}

void SymbolViewFrame::apply()
{
    setFixedSize(sizeHint());
    mCellFont = font();
    mCellFont.setPointSize(19);
    bool found = false;
    const QString &last = symbolLastPicked();
    // An empty string would match the first empty cell, so it is not searched for. A symbol found
    // in several lists is restored at its first place: U+1F130 picked under "Keyboard" comes back
    // selected under "ALPAHBET".
    if (!last.isEmpty()) {
        for (int r = 0; r < mRows.size() && !found; ++r) {
            const int c = mRows.at(r).cells.indexOf(last);
            if (c >= 0) {
                mSelected = mCurrent = QPoint(c, r);
                found = true;
            }
        }
    }
    if (!found)
        mCurrent = mSelected;
    update();
}

QSize SymbolViewFrame::sizeHint() const
{
    // The 8 is the top margin of 4 and the same again below the last row.
    return QSize(364, 8 + mHeight);
}

int SymbolViewFrame::rowTop(int row) const
{
    return row >= 0 && row < mTops.size() ? mTops.at(row) : 0;
}

int SymbolViewFrame::_rowHeight(int row) const
{
    // Does no range check, unlike rowTop(), so the row must exist.
    return mRows.at(row).kind == 1 ? kSymbolRowHeight : kSymbolSeparatorHeight;
}

QRect SymbolViewFrame::cellRect(const QPoint &cell) const
{
    return QRect(14 + kSymbolPitch * cell.x(), rowTop(cell.y()) + 2, kSymbolCellSize, kSymbolCellSize);
}

bool SymbolViewFrame::_isCell(const QPoint &cell) const
{
    // Separator rows have no cells, so positions in them fail the column test.
    return cell.y() >= 0 && cell.y() < mRows.size() && cell.x() >= 0 && cell.x() < mRows.at(cell.y()).cells.size();
}

QPoint SymbolViewFrame::cursorToPoint(const QPoint &pos) const
{
    // Integer division cuts toward zero, so the strip left of the first column
    // belongs to it.
    const int column = (pos.x() - 12) / kSymbolPitch;
    // Column 0 covers x up to 45 and column 1 starts at 46; x = 100 gives 88 / 34 = 2.
    if (column < 0 || column >= kSymbolColumns)
        return QPoint(-1, -1);
    for (int r = 0; r < mRows.size(); ++r) {
        if (mRows.at(r).kind != 1)
            continue;
        const int top = mTops.at(r);
        if (pos.y() >= top && pos.y() < top + kSymbolRowHeight)
            return column < mRows.at(r).cells.size() ? QPoint(column, r) : QPoint(-1, -1);
    }
    return QPoint(-1, -1);
}

QString SymbolViewFrame::lastSymbol()
{
    return symbolLastPicked();
}

void SymbolViewFrame::_updateCell(const QPoint &cell)
{
    if (cell.y() < 0 || cell.y() >= mRows.size())
        return;
    const int top = rowTop(cell.y());
    // Reaches 3 pixels beyond the cell on each side, to take in the 2-pixel outline of the current
    // cell and its smoothed edge. A smaller area would leave traces when the outline moves.
    update(QRect(QPoint(11 + kSymbolPitch * cell.x(), top - 1), QPoint(46 + kSymbolPitch * cell.x(), top + 34)));
}

void SymbolViewFrame::_sendChar()
{
    // The selection may lie outside the rows, in which case nothing is stored or emitted.
    if (mSelected.x() < 0 || mSelected.y() < 0 || mSelected.y() >= mRows.size())
        return;
    const QStringList &cells = mRows.at(mSelected.y()).cells;
    if (mSelected.x() >= cells.size())
        return;
    // Stored before the signal, so a receiver that calls lastSymbol() already gets the new symbol.
    symbolLastPicked() = cells.at(mSelected.x());
    emit selectChar(cells.at(mSelected.x()));
}

void SymbolViewFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(mCellFont);
    painter.setBrush(Qt::NoBrush);
    const QPalette &pal = palette();
    const QRect exposed = event->rect();
    const QRect contents = contentsRect();
    for (int r = 0; r < mRows.size(); ++r) {
        const int top = mTops.at(r);
        // Rows outside the exposed strip are skipped, so repainting one cell does not draw the
        // whole grid.
        if (top + _rowHeight(r) < exposed.top() || top > exposed.bottom())
            continue;
        const Row &row = mRows.at(r);
        if (row.kind != 1) {
            painter.setPen(QPen(pal.color(QPalette::Shadow), 1, Qt::DotLine));
            painter.drawLine(QPoint(contents.left() + 15, top + 10), QPoint(contents.right() - 15, top + 10));
            continue;
        }
        for (int c = 0; c < row.cells.size(); ++c) {
            const QPoint cell(c, r);
            const QRect square = cellRect(cell);
            QColor textColor = pal.color(QPalette::Text);
            // Selection wins when a cell is both selected and current: it is drawn filled, without
            // the outline.
            if (cell == mSelected) {
                painter.setPen(pal.color(QPalette::Highlight));
                painter.setBrush(pal.color(QPalette::Highlight));
                painter.drawRoundedRect(square, 25, 25, Qt::RelativeSize);
                // The brush is cleared again so that a current cell drawn later gets an outline
                // and not a filled square.
                painter.setBrush(Qt::NoBrush);
                textColor = pal.color(QPalette::HighlightedText);
            } else if (cell == mCurrent) {
                painter.setPen(QPen(pal.color(QPalette::Highlight), 2, Qt::SolidLine));
                painter.drawRoundedRect(square, 25, 25, Qt::RelativeSize);
            }
            painter.setPen(textColor);
            painter.drawText(square, Qt::AlignCenter, row.cells.at(c));
        }
    }
}

void SymbolViewFrame::mouseMoveEvent(QMouseEvent *event)
{
    _updateCell(mCurrent);
    const QPoint cell = cursorToPoint(event->pos());
    // Over a margin, a separator or a gap the current cell stays where it was, so the keyboard can
    // go on from it.
    if (_isCell(cell) && cell != mCurrent) {
        mCurrent = cell;
        _updateCell(mCurrent);
    }
    // The step is how far the pointer is outside the area, negative above it: 15 pixels below the
    // edge scrolls 15 pixels every 100 ms. Back inside it is 0. It has an effect only while a
    // button is held, because the timer runs only then.
    mScrollStep = 0;
    if (mScrollArea) {
        const int y = event->globalPos().y();
        const int top = mScrollArea->mapToGlobal(QPoint(0, 0)).y();
        const int bottom = top + mScrollArea->height() - 1;
        if (y < top)
            mScrollStep = y - top;
        else if (y > bottom)
            mScrollStep = y - bottom;
    }
}

void SymbolViewFrame::mousePressEvent(QMouseEvent *)
{
    mScrollTimer->start();
    mScrollStep = 0;
}

void SymbolViewFrame::mouseReleaseEvent(QMouseEvent *event)
{
    mScrollTimer->stop();
    if (event->button() != Qt::LeftButton)
        return;
    // The old cell is marked for repainting before mSelected changes; afterwards its position
    // would be lost. The cell under the release counts, not the one that was pressed.
    _updateCell(mSelected);
    const QPoint cell = cursorToPoint(event->pos());
    if (_isCell(cell)) {
        mSelected = cell;
        _sendChar();
        _updateCell(mSelected);
    }
}

void SymbolViewFrame::mouseDoubleClickEvent(QMouseEvent *)
{
    // The first click's release has already sent the symbol, so nothing more is emitted for it
    // here.
    emit accepted();
}

void SymbolViewFrame::onScroll()
{
    if (mScrollStep == 0 || !mScrollArea)
        return;
    QScrollBar *bar = mScrollArea->verticalScrollBar();
    bar->setValue(qBound(0, bar->value() + mScrollStep, bar->maximum()));
}

int SymbolViewFrame::_symbolRowBefore(int row) const
{
    for (int r = row - 1; r >= 0; --r) {
        if (mRows.at(r).kind == 1)
            return r;
    }
    return -1;
}

int SymbolViewFrame::_symbolRowAfter(int row) const
{
    for (int r = row + 1; r < mRows.size(); ++r) {
        if (mRows.at(r).kind == 1)
            return r;
    }
    return -1;
}

// Returns whether the key was an arrow key usable from a valid cell, not whether the cell changed:
// at either end of the grid it returns true and stays put.
bool SymbolViewFrame::_moveCurrent(int key)
{
    if (!_isCell(mCurrent))
        return false;
    const int column = mCurrent.x();
    const int row = mCurrent.y();
    const int count = mRows.at(row).cells.size();
    QPoint next = mCurrent;
    switch (key) {
    case Qt::Key_Left:
        if (column > 0) {
            next.rx() = column - 1;
        } else if (const int before = _symbolRowBefore(row); before >= 0) {
            // Left and Right run on across row ends, stepping over separators, as in reading text.
            next = QPoint(mRows.at(before).cells.size() - 1, before);
        }
        break;
    case Qt::Key_Right:
        if (column + 1 < count) {
            next.rx() = column + 1;
        } else if (const int after = _symbolRowAfter(row); after >= 0) {
            next = QPoint(0, after);
        }
        break;
    case Qt::Key_Up:
        if (const int before = _symbolRowBefore(row); before >= 0)
            next = QPoint(qMin(column, mRows.at(before).cells.size() - 1), before);
        break;
    case Qt::Key_Down:
        if (const int after = _symbolRowAfter(row); after >= 0)
            next = QPoint(qMin(column, mRows.at(after).cells.size() - 1), after);
        break;
    default:
        return false;
    }
    if (next != mCurrent) {
        _updateCell(mCurrent);
        mCurrent = next;
        _updateCell(mCurrent);
        _ensureRowVisible(mCurrent.y());
    }
    return true;
}

// Scrolls no further than needed. With an area 400 high and the bar at 0, the row at 378 ends at
// 412, so the bar moves to 12.
void SymbolViewFrame::_ensureRowVisible(int row)
{
    if (!mScrollArea)
        return;
    QScrollBar *bar = mScrollArea->verticalScrollBar();
    const int top = rowTop(row);
    if (top < bar->value())
        bar->setValue(top);
    else if (top + kSymbolRowHeight > bar->value() + mScrollArea->height())
        bar->setValue(top + kSymbolRowHeight - mScrollArea->height());
}

bool SymbolViewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mScrollArea || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Space) {
        // Repaints the old and the new selection around the change, then sends the symbol;
        // returning true keeps the scroll area from also acting on the key.
        _updateCell(mSelected);
        mSelected = mCurrent;
        _updateCell(mSelected);
        _sendChar();
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        // Handled even when no move is possible, so that an arrow key at the end of the grid does
        // not scroll the area by itself.
        _moveCurrent(key);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

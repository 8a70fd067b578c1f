/*
 * Lays out a path as a row of text items, paints them and turns clicks into locations.
 * updateItemList() computes all the geometry whenever the path or the width changes; painting and
 * hit testing only read its result. An item's index is also its component's index in the path, so
 * hidden items stay in the list and are merely marked invisible. The pressed and hovered indexes
 * refer to that same list. A press and a release on the same item emit pathSelected() with the
 * path up to it.
 */
#include "PathViewTextWidget.h"

#include "CoSandbox.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

PathViewTextWidget::PathViewTextWidget(QWidget *parent)
    : QWidget(parent)
    , mEllipsis(QStringLiteral("..."))
{
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // not show.
    setMouseTracking(true);
    const QFontMetrics metrics(font());
    // One and a half text lines, rounded down: a font height of 17 gives 25. The layout keeps this
    // height and replaces only the width.
    const int height = int(std::floor(1.5 * metrics.height()));
    mPreferredSize = QSize(2 * height, height);
    mEllipsisWidth = metrics.horizontalAdvance(mEllipsis);
    mWidth = width();
}

void PathViewTextWidget::setPathInfo(const FS::PathInfo &location)
{
    mPathInfo = location;
    // The old indexes would point at components of another path.
    mPressedIndex = -1;
    mHoveredIndex = -1;
    updateItemList();
}

void PathViewTextWidget::setTextEnabled(bool enabled)
{
    mTextEnabled = enabled;
    update();
}

void PathViewTextWidget::setHoverTextColor(const QColor &color)
{
    mHoverTextColor = color;
    update();
}

void PathViewTextWidget::setPressedTextColor(const QColor &color)
{
    mPressedTextColor = color;
    update();
}

void PathViewTextWidget::setPressedBackgroundColor(const QColor &color)
{
    mPressedBackgroundColor = color;
    update();
}

QSize PathViewTextWidget::sizeHint() const
{
    return mPreferredSize;
}

// The separators between items belong to no item, so a point on one gives -1.
int PathViewTextWidget::indexFromPosition(int x, int y) const
{
    for (int i = 0; i < mItems.size(); ++i) {
        const Item &item = mItems.at(i);
        if (item.visible && item.rect.contains(x, y))
            return i;
    }
    return -1;
}

// Places the items from x = 0 at their full width, then, if they do not fit, moves the row to the
// right edge and trims its left end. With text disabled or an empty path the list stays empty and
// the preferred width is 0.
void PathViewTextWidget::updateItemList()
{
    mPreferredSize.setWidth(0);
    mElided = false;
    mItems.clear();
    if (mTextEnabled && !mPathInfo.isEmpty()) {
        const QStringList names = mPathInfo.displayNames();
        const QFontMetrics metrics(font());
        mEllipsisWidth = metrics.horizontalAdvance(mEllipsis);
        const int separator = metrics.horizontalAdvance(QDir::separator());
        const int height = mPreferredSize.height();
        int x = 0;
        for (int i = 0; i < names.size(); ++i) {
            const int w = metrics.horizontalAdvance(names.at(i));
            Item item;
            // The corners of a QRect are inclusive, hence the - 1: an item 50 wide at 0 ends at
            // 49.
            item.rect = QRect(QPoint(x, 0), QPoint(x + w - 1, height - 1));
            item.text = names.at(i);
            mItems.append(item);
            x += w;
            if (i + 1 < names.size())
                x += separator;
        }
        // The hint is the untrimmed width and does not depend on mWidth, so a layout pass after a
        // resize asks for the same size again.
        mPreferredSize.setWidth(x);

        if (x > mWidth - mEllipsisWidth) {
            mElided = true;
            // Example: width 200, row 260 and "..." 12 wide give a shift of -60. An item at 0 to
            // 49 moves to -60 to -11 and is hidden; one at 55 to 134 moves to -5 to 74 and is cut.
            const int shift = mWidth - x;
            for (Item &item : mItems)
                item.rect.translate(shift, 0);
            for (Item &item : mItems) {
                if (item.rect.right() < mEllipsisWidth) {
                    item.visible = false;
                } else if (item.rect.left() < mEllipsisWidth) {
                    // Characters leave from the front until the text starts past "...".
                    int edge = item.rect.left();
                    int keepFrom = item.text.size();
                    for (int c = 0; c < item.text.size(); ++c) {
                        int length = 1;
                        // A surrogate pair is measured and dropped as one character, so the cut
                        // cannot leave half of it.
                        if (item.text.at(c).isHighSurrogate() && c + 1 < item.text.size())
                            length = 2;
                        edge += metrics.horizontalAdvance(item.text.mid(c, length));
                        c += length - 1;
                        // The character that crosses the limit goes too. From -5 with characters 8
                        // wide the edge runs 3, 11, 19; 19 is past 12, so three characters leave
                        // and the text starts at 19.
                        if (edge > mEllipsisWidth) {
                            keepFrom = c + 1;
                            break;
                        }
                    }
                    item.text = item.text.mid(keepFrom);
                    if (item.text.isEmpty() || edge >= item.rect.right())
                        item.visible = false;
                    else
                        item.rect.setLeft(edge);
                }
            }
            for (int i = 0; i < mItems.size(); ++i) {
                if (!mItems.at(i).visible)
                    continue;
                // Closes the gap between "..." and the first visible item. In the example that
                // item starts at 19, so it and all after it move left by 7. The gaps between
                // items, where the separators go, keep their width.
                const int excess = mItems.at(i).rect.left() - mEllipsisWidth;
                if (excess > 0) {
                    for (int k = i; k < mItems.size(); ++k)
                        mItems[k].rect.translate(-excess, 0);
                }
                break;
            }
        }
    }
    updateGeometry();
    update();
}

void PathViewTextWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A plain QWidget subclass has to draw this itself for a style sheet background or border to
    // appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (mPathInfo.isEmpty())
        return;
    const QColor normal = palette().color(foregroundRole());
    const QFontMetrics metrics = painter.fontMetrics();
    const QString separator(QDir::separator());
    for (int i = 0; i < mItems.size(); ++i) {
        const Item &item = mItems.at(i);
        if (!item.visible)
            continue;
        QColor pen = normal;
        if (i == mPressedIndex) {
            if (mPressedBackgroundColor.isValid())
                painter.fillRect(item.rect, mPressedBackgroundColor);
            if (mPressedTextColor.isValid())
                pen = mPressedTextColor;
        } else if (mPressedIndex < 0 && i == mHoveredIndex && mHoverTextColor.isValid()) {
            pen = mHoverTextColor;
        }
        painter.setPen(pen);
        const int rectHeight = item.rect.bottom() - item.rect.top() + 1;
        // Centres the text line in the item: height 24, font height 16 and ascent 12 put the
        // baseline at 12 + 4 = 16.
        const int baseline =
            int(metrics.ascent() + (rectHeight - metrics.height()) * 0.5 + item.rect.top());
        painter.drawText(item.rect.left(), baseline, item.text);
        if (i + 1 < mItems.size()) {
            painter.setPen(normal);
            // The next item's rectangle can be relied on here, since the items after a visible one
            // are visible too.
            const QRect gap(QPoint(item.rect.right() + 1, item.rect.top()),
                            QPoint(mItems.at(i + 1).rect.left() - 1, item.rect.bottom()));
            painter.drawText(gap, Qt::AlignLeft | Qt::AlignVCenter, separator);
        }
    }
    if (mElided) {
        painter.setPen(normal);
        painter.drawText(QRect(0, 0, mEllipsisWidth, mPreferredSize.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         mEllipsis);
    }
}

void PathViewTextWidget::mousePressEvent(QMouseEvent *event)
{
    mPressedIndex = indexFromPosition(event->pos().x(), event->pos().y());
    mHoveredIndex = mPressedIndex;
    update();
    QWidget::mousePressEvent(event);
}

// Repaints only when the hovered item changes, not on each move.
void PathViewTextWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int index = indexFromPosition(event->pos().x(), event->pos().y());
    if (index >= 0 && index != mHoveredIndex) {
        mHoveredIndex = index;
        update();
    } else if (index < 0 && mHoveredIndex >= 0) {
        mHoveredIndex = -1;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void PathViewTextWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexFromPosition(event->pos().x(), event->pos().y());
    // Releasing on another item or beside them all cancels the click.
    if (index >= 0 && index == mPressedIndex && !mPathInfo.isEmpty()) {
        // The target is a copy, so it stays valid when a receiver of pathSelected() sets a new
        // path on this widget.
        const FS::PathInfo target = mPathInfo.subPathInfo(index);
        if (CoSandbox::instance()->askForAccessDir(target.path(), false, nullptr, nullptr))
            Q_EMIT pathSelected(target);
    }
    mPressedIndex = -1;
    update();
    QWidget::mouseReleaseEvent(event);
}

void PathViewTextWidget::enterEvent(QEvent *event)
{
    update();
    QWidget::enterEvent(event);
}

void PathViewTextWidget::leaveEvent(QEvent *event)
{
    // No move event follows once the pointer is outside, so the highlight is cleared here.
    mHoveredIndex = -1;
    update();
    QWidget::leaveEvent(event);
}

void PathViewTextWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mWidth = width();
    updateItemList();
}

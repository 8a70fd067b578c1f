/*
 * Turns the tutorial map into a vertical stack of content items and acts as the one widget for all
 * of them, since the items are plain objects without windows. Pointer events arrive in frame
 * coordinates, are matched to an item by its rectangle, and are passed on with the item's top
 * subtracted. mHoverIndex remembers which item was entered, so that it can be left when the
 * pointer goes, the frame hides or the window loses activation. Items ask for redrawing through
 * their update signal, and paintEvent() draws those that touch the exposed area.
 */
#include "TutorialContentFrame.h"

#include "TutorialContentItemLabel.h"
#include "TutorialContentItemNormal.h"
#include "TutorialResource.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QWheelEvent>

// With a parent that is not a scroll area the cast gives null: scrollContent() then does nothing
// and the items get no scroll bar. Mouse tracking is needed because hovering has to work with no
// button held.
TutorialContentFrame::TutorialContentFrame(QWidget *parent)
    : QFrame(parent)
    , mScrollArea(qobject_cast<QAbstractScrollArea *>(parent))
{
    setFixedWidth(kWidth);
    makeContents();
    setMouseTracking(true);
}

// Walks the sections in "display" order and looks up each row's first entry in "list". A section
// or a row (fifth entry) that names a platform other than "mac" is skipped, as are rows with fewer
// than two entries or no definition. Skipped rows get no item, so an index counts the items built,
// not the rows of the file. Items 346 and 300 high get tops 0 and 346, and the frame becomes 662
// high.
void TutorialContentFrame::makeContents()
{
    const QVariantMap &file = TutorialResource::instance()->resourceMap();
    const QVariantMap definitions = file.value(QStringLiteral("list")).toMap();
    const QVariantList sections = file.value(QStringLiteral("display")).toList();
    int top = 0;
    for (const QVariant &value : sections) {
        const QVariantMap section = value.toMap();
        if (section.contains(QStringLiteral("platform"))
            && section.value(QStringLiteral("platform")).toString() != QLatin1String("mac"))
            continue;
        for (const QVariant &rowValue : section.value(QStringLiteral("list")).toList()) {
            const QVariantList row = rowValue.toList();
            if (row.size() < 2)
                continue;
            if (row.size() >= 5 && row.at(4).toString() != QLatin1String("mac"))
                continue;
            const QVariantMap definition = definitions.value(row.at(0).toString()).toMap();
            if (!definition.isEmpty())
                top = addContents(definition, top);
        }
    }
    setFixedHeight(top + 16);
}

// Returns the top for the next item. The order matters: setContent() stores the size and texts
// from which initContent() places the buttons and height() is computed. Any type other than
// "label" becomes a normal item.
int TutorialContentFrame::addContents(const QMap<QString, QVariant> &content, int top)
{
    TutorialContentItem *item = nullptr;
    if (content.value(QStringLiteral("type")).toString() == QLatin1String("label"))
        item = new TutorialContentItemLabel(this);
    else
        item = new TutorialContentItemNormal(this);
    item->setContent(content, top);
    item->setScrollBar(mScrollArea ? mScrollArea->verticalScrollBar() : nullptr);
    item->initContent();
    const int height = item->height();
    connect(item, &TutorialContentItem::update, this, &TutorialContentFrame::onUpdate);
    mItems.append(item);
    return top + height;
}

// Adds up the heights of the items before the index, which equals the item's top. An index outside
// the list gives 0, the start of the column.
int TutorialContentFrame::contentPos(int index) const
{
    if (index <= 0 || index >= mItems.size())
        return 0;
    int pos = 0;
    for (int i = 0; i < index; ++i)
        pos += mItems.at(i)->height();
    return pos;
}

void TutorialContentFrame::scrollContent(int index)
{
    if (index < 0 || index >= mItems.size() || !mScrollArea)
        return;
    const int areaHeight = mScrollArea->height();
    const int itemHeight = mItems.at(index)->height();
    const int previousHeight = mItems.at(index > 0 ? index - 1 : 0)->height();
    // Centres the item, but shows at most half of the previous one above it. With an area of 800
    // and two items of 346 the margin is min(227, 173) = 173. An item taller than the area gets
    // margin 0, so its top stays visible. For the first item the value goes negative and the
    // scroll bar clamps it.
    const int margin = qMax(0, qMin((areaHeight - itemHeight) / 2, previousHeight / 2));
    mScrollArea->verticalScrollBar()->setValue(contentPos(index) - margin);
}

// Leaves the old item even when it is the one selected again, so its animation starts over from
// the first frame.
void TutorialContentFrame::selectIndex(int index)
{
    if (index < 0)
        return;
    scrollContent(index);
    if (mHoverIndex >= 0 && mHoverIndex < mItems.size())
        mItems.at(mHoverIndex)->leave();
    if (index >= mItems.size())
        return;
    mHoverIndex = index;
    TutorialContentItem *item = mItems.at(index);
    // As if the pointer rested on the picture.
    item->enter(QPoint(100, 100));
    // In the base item the picture's animation starts from mouseMove(), while enter() tells just
    // the buttons, so both calls are needed. The point is relative to the item.
    item->mouseMove(QPoint(100, 100), Qt::NoButton);
}

int TutorialContentFrame::_itemAt(const QPoint &pos) const
{
    for (int i = 0; i < mItems.size(); ++i)
        if (mItems.at(i)->rect().contains(pos))
            return i;
    return -1;
}

// Sends leave and enter only when the item under the pointer changes; moves within one item end at
// the comparison. Over no item the index becomes -1.
void TutorialContentFrame::handleMove(const QPoint &pos)
{
    const int found = _itemAt(pos);
    if (found == mHoverIndex)
        return;
    if (mHoverIndex >= 0 && mHoverIndex < mItems.size())
        mItems.at(mHoverIndex)->leave();
    mHoverIndex = found;
    if (found != -1) {
        TutorialContentItem *item = mItems.at(found);
        item->enter(QPoint(pos.x(), pos.y() - item->top()));
    }
}

// Resetting the index to -1 makes the next move count as a fresh entry, even into the same item.
void TutorialContentFrame::_leaveHovered()
{
    if (mHoverIndex >= 0 && mHoverIndex < mItems.size())
        mItems.at(mHoverIndex)->leave();
    mHoverIndex = -1;
}

// repaint() paints before it returns, so an item must have its new state in place before it emits
// update.
void TutorialContentFrame::onUpdate(QRect r)
{
    update(r);
    repaint(r);
}

bool TutorialContentFrame::event(QEvent *event)
{
    // Switching to another window may bring no leave event, so the hovered item is left here and
    // its animation stops.
    if (event->type() == QEvent::WindowDeactivate)
        _leaveHovered();
    return QFrame::event(event);
}

void TutorialContentFrame::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    const int index = _itemAt(pos);
    if (index != -1) {
        TutorialContentItem *item = mItems.at(index);
        item->mousePress(QPoint(pos.x(), pos.y() - item->top()), event->button());
    }
}

// handleMove() goes first, so an item is entered before it gets its first move. For a move event
// Qt reports button() as NoButton, whatever is held down.
void TutorialContentFrame::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    handleMove(pos);
    const int index = _itemAt(pos);
    if (index != -1) {
        TutorialContentItem *item = mItems.at(index);
        item->mouseMove(QPoint(pos.x(), pos.y() - item->top()), event->button());
    }
}

// Qt sends the release here even if the pointer has left the frame during the press; then no item
// is found and none is told.
void TutorialContentFrame::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    const int index = _itemAt(pos);
    if (index != -1) {
        TutorialContentItem *item = mItems.at(index);
        item->mouseRelease(QPoint(pos.x(), pos.y() - item->top()), event->button());
    }
}

// Treats the wheel as a pointer move, so that hovering is up to date even if the pointer has not
// moved before.
void TutorialContentFrame::wheelEvent(QWheelEvent *event)
{
    const QPoint pos = event->position().toPoint();
    handleMove(pos);
    const int index = _itemAt(pos);
    if (index != -1) {
        TutorialContentItem *item = mItems.at(index);
        item->mouseMove(QPoint(pos.x(), pos.y() - item->top()), Qt::NoButton);
    }
    // The scroll area scrolls.
    event->ignore();
}

void TutorialContentFrame::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
}

void TutorialContentFrame::leaveEvent(QEvent *event)
{
    _leaveHovered();
    QFrame::leaveEvent(event);
}

void TutorialContentFrame::hideEvent(QHideEvent *event)
{
    _leaveHovered();
    QFrame::hideEvent(event);
}

void TutorialContentFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

// The colours are read on show because the style sheet has set the properties by then, which it
// has not in the constructor. The keys are the names the items pass to color(), so both sides must
// change together.
void TutorialContentFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    const QVariantMap colours{{QStringLiteral("separator"), mSeparatorColor},
                              {QStringLiteral("titleline"), mTitleLineColor},
                              {QStringLiteral("title"), mTitleColor},
                              {QStringLiteral("location"), mLocationColor},
                              {QStringLiteral("locationname"), mLocationNameColor},
                              {QStringLiteral("labeltext"), mLabelTextColor},
                              {QStringLiteral("labelseltext"), mLabelSelTextColor}};
    for (TutorialContentItem *item : qAsConst(mItems))
        item->setColorInfo(colours);
}

void TutorialContentFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // The clip is set before the item transforms and thus stays in frame coordinates while the
    // origin moves from item to item. setTransform() replaces the previous item's offset instead
    // of adding to it, and the exposed area is shifted up by the same amount to match.
    painter.setClipRect(event->rect());
    for (TutorialContentItem *item : qAsConst(mItems)) {
        if (!item->rect().intersects(event->rect()))
            continue;
        painter.setTransform(QTransform::fromTranslate(0, item->top()));
        item->paint(&painter, event->rect().translated(0, -item->top()));
    }
}

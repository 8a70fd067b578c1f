/*
 * Shows the collage templates as a grid of clickable thumbnails, at most three to a row, grouped
 * by the number in their names. _build() sorts the templates once and fixes each entry's group,
 * row and column; updateRect() turns these into rectangles for the current width and sets the
 * widget's height. Painting, hit-testing and the offset queries read those rectangles, so they
 * depend on the last updateRect(). A click selects an entry and hands its template to the graphics
 * item, if there is one.
 */
#include "CollageTemplateListFrame.h"

#include "CoSettings.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace
{

// "12-3" gives "12"; a name without a dash is returned whole.
QString groupPrefix(const QString &name)
{
    const int dash = name.indexOf(QLatin1Char('-'));
    return dash < 0 ? name : name.left(dash);
}

int groupNumber(const QString &name)
{
    bool ok = false;
    // A prefix that is not a number counts as 0 and so sorts ahead of the positive ones.
    const int number = groupPrefix(name).toInt(&ok, 10);
    return ok ? number : 0;
}

// Names without a dash share the group "999". Sorting does not use this value: a template named
// "7" still sorts by the number 7.
QString groupName(const QString &name)
{
    return name.contains(QLatin1Char('-')) ? groupPrefix(name) : QStringLiteral("999");
}

} // namespace

CollageTemplateListFrame::CollageTemplateListFrame(CollageGraphicsItem *item, QWidget *parent)
    : CollageTemplateListFrame(item, CollageTemplate::load(), parent)
{
}

CollageTemplateListFrame::CollageTemplateListFrame(CollageGraphicsItem *item,
                                                   const QList<CollageTemplate *> &templates, QWidget *parent)
    : QFrame(parent)
    , mItem(item)
{
    setObjectName(QStringLiteral("collageTemplateList"));
    mFont = font();
    mFont.setPixelSize(10);
    _build(templates);
    updateRect(contentsRect().size());
}

CollageTemplateListFrame::~CollageTemplateListFrame()
{
    // The frame owns the templates from either constructor; each one sits in exactly one entry.
    for (const TemplateEntry &entry : qAsConst(mEntries))
        delete entry.collageTemplate;
}

// Numbers decide first, so "2-1" comes before "10-1". Within a number the names compare as text,
// so "2-10" comes before "2-2".
bool CollageTemplateListFrame::templateLessThan(const CollageTemplate *a, const CollageTemplate *b)
{
    const int na = groupNumber(a->name());
    const int nb = groupNumber(b->name());
    if (na != nb)
        return na < nb;
    return a->name() < b->name();
}

void CollageTemplateListFrame::_build(QList<CollageTemplate *> templates)
{
    std::stable_sort(templates.begin(), templates.end(), &CollageTemplateListFrame::templateLessThan);
    // A QHash keeps no order, so this list remembers the order in which the sorted templates first
    // name their groups.
    QStringList groups;
    QHash<QString, QList<CollageTemplate *>> members;
    for (CollageTemplate *t : qAsConst(templates)) {
        const QString group = groupName(t->name());
        if (!members.contains(group))
            groups.append(group);
        members[group].append(t);
    }
    int row = 0;
    for (const QString &group : qAsConst(groups)) {
        int column = 0;
        bool first = true;
        for (CollageTemplate *t : members.value(group)) {
            if (column > 2) {
                column = 0;
                ++row;
            }
            TemplateEntry entry;
            // Only the first entry of a group carries its name; the empty string tells the layout
            // and the queries that no heading starts here.
            entry.group = first ? group : QString();
            entry.row = row;
            entry.column = column++;
            entry.collageTemplate = t;
            mEntries.append(entry);
            first = false;
        }
        // The next group starts on a row of its own even when this one is not full: a group of
        // four takes two rows, the second holding one cell.
        ++row;
    }
}

// Also serves the other methods as their range check, since a null result means there is no such
// entry.
CollageTemplate *CollageTemplateListFrame::templateAt(int index) const
{
    return index >= 0 && index < mEntries.size() ? mEntries.at(index).collageTemplate : nullptr;
}

void CollageTemplateListFrame::setCurrentTemplate(int index)
{
    if (CollageTemplate *t = templateAt(index)) {
        mSelectedIndex = index;
        if (mItem)
            mItem->setTemplate(t, true);
    } else {
        mSelectedIndex = -1;
    }
    update();
}

// Moves only the highlight; unlike setCurrentTemplate() it does not pass the template to the
// graphics item.
void CollageTemplateListFrame::setSelectedIndex(int index)
{
    mSelectedIndex = templateAt(index) ? index : -1;
    update();
}

// The first match in display order wins. The -1 for no match can go straight to
// setCurrentTemplate(), which then clears the selection.
int CollageTemplateListFrame::findTemplateByName(const QString &name) const
{
    for (int i = 0; i < mEntries.size(); ++i)
        if (mEntries.at(i).collageTemplate->name() == name)
            return i;
    return -1;
}

int CollageTemplateListFrame::offsetOfIndex(int index) const
{
    return templateAt(index) ? mEntries.at(index).cellRect.top() : 0;
}

// The first group has a null groupRect, whose top is 0, so it gives the same result as an unknown
// group: the top of the list.
int CollageTemplateListFrame::offsetOfGroup(const QString &group) const
{
    for (const TemplateEntry &entry : mEntries)
        if (entry.group == group)
            return entry.groupRect.top();
    return 0;
}

QString CollageTemplateListFrame::groupOfOffset(int offset) const
{
    QString result;
    for (const TemplateEntry &entry : mEntries) {
        if (entry.group.isEmpty())
            continue;
        // Entries run from top to bottom, so the first heading below the offset ends the search
        // and the last one passed is the answer.
        if (entry.groupRect.top() > offset)
            break;
        result = entry.group;
    }
    return result;
}

QRect CollageTemplateListFrame::cellRect(int index) const
{
    return templateAt(index) ? mEntries.at(index).cellRect : QRect();
}

QRect CollageTemplateListFrame::groupRect(int index) const
{
    return templateAt(index) ? mEntries.at(index).groupRect : QRect();
}

QString CollageTemplateListFrame::groupAt(int index) const
{
    return templateAt(index) ? mEntries.at(index).group : QString();
}

void CollageTemplateListFrame::updateRect(const QSize &size)
{
    const int w = size.width();
    const int h = QFontMetrics(mFont).height();
    const bool testing = CoSettings::isTesting();
    // The width beyond kBaseWidth is shared by four gaps, two at the sides and two between the
    // three columns: 40 spare pixels give 10 each. A narrower widget gets no gaps.
    const int gap = std::max(w - kBaseWidth, 0) / 4;
    const int columnPitch = gap + kCellSize;
    const int rowPitch = gap + kCellSize + (testing ? 2 * h : 0);
    // Given by its corners, this is a strip w wide and gap high: the top margin, to which the
    // cells are added below.
    mContentRect = QRect(QPoint(0, 0), QPoint(w - 1, gap - 1));
    int y = gap;
    for (int i = 0; i < mEntries.size(); ++i) {
        TemplateEntry &entry = mEntries[i];
        const int x = gap + entry.column * columnPitch;
        entry.groupRect = QRect();
        // The topmost group gets no heading band. For the others y moves on once per new row, and
        // again past the heading, so cells of one row share the same y.
        if (i > 0) {
            if (entry.row != mEntries.at(i - 1).row)
                y += rowPitch;
            if (!entry.group.isEmpty()) {
                entry.groupRect = QRect(x, y, w - 2 * gap, 2 * h + 1);
                y += 2 * h + 1;
            }
        }
        entry.cellRect = QRect(x, y, kCellSize, kCellSize + (testing ? 2 * h : 0));
        entry.thumbnailRect = QRect(x + kThumbnailInset, y + kThumbnailInset, kCellSize - 2 * kThumbnailInset,
                                    kCellSize - 2 * kThumbnailInset);
        mContentRect = mContentRect.united(entry.cellRect);
    }
    mContentRect.setBottom(mContentRect.bottom() + gap);
    // The height follows from the width alone, so a resize event caused by this call computes the
    // same height again and the exchange settles.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize CollageTemplateListFrame::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The height is that of the last layout, so updateRect() has to set mContentRect before asking
    // for it.
    return QSize(kBaseWidth + m.left() + m.right(), mContentRect.height() + m.top() + m.bottom());
}

void CollageTemplateListFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateRect(size());
}

void CollageTemplateListFrame::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->localPos().toPoint();
    for (int i = 0; i < mEntries.size(); ++i) {
        if (mEntries.at(i).cellRect.contains(p)) {
            event->accept();
            setCurrentTemplate(i);
            return;
        }
    }
    // Presses on gaps and headings belong to no cell and keep the default handling.
    QFrame::mousePressEvent(event);
}

void CollageTemplateListFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(mFont);
    const QRect exposed = event->rect();
    const bool testing = CoSettings::isTesting();
    for (int i = 0; i < mEntries.size(); ++i) {
        const TemplateEntry &entry = mEntries.at(i);
        // Tested apart from the cell, because a heading can be exposed while the cell below it is
        // not.
        if (!entry.groupRect.isNull() && !entry.groupRect.isEmpty() && entry.groupRect.intersects(exposed)) {
            // A pen of width 0 is cosmetic and draws one pixel wide under any scaling.
            QPen pen(mGroupColor, 0, Qt::CustomDashLine, Qt::FlatCap);
            pen.setDashPattern({2, 2});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(entry.groupRect.topLeft(), entry.groupRect.topRight());
            painter.drawText(entry.groupRect.adjusted(0, 1, 0, 0), Qt::AlignRight | Qt::AlignVCenter, entry.group);
        }
        if (!entry.cellRect.intersects(exposed))
            continue;
        const bool selected = i == mSelectedIndex;
        painter.setPen(Qt::NoPen);
        painter.fillRect(entry.cellRect, selected ? mSelectedColor : mNormalColor);
        entry.collageTemplate->paintThumbnail(&painter, entry.thumbnailRect,
                                              selected ? mSelectedLineColor : mNormalLineColor);
        if (testing) {
            painter.setPen(QColor(0, 0, 0, 128));
            painter.setBrush(Qt::NoBrush);
            // The name goes between the thumbnail and the cell's bottom edge, where updateRect()
            // adds two text heights while testing.
            const QRect band(entry.thumbnailRect.left(), entry.thumbnailRect.bottom(),
                             entry.thumbnailRect.width(), entry.cellRect.bottom() - entry.thumbnailRect.bottom());
            painter.drawText(band, Qt::AlignCenter, entry.collageTemplate->name());
        }
    }
}

// Colours do not affect the layout, so this and the other colour setters only repaint.
void CollageTemplateListFrame::setNormalColor(const QColor &color)
{
    mNormalColor = color;
    update();
}

void CollageTemplateListFrame::setSelectedColor(const QColor &color)
{
    mSelectedColor = color;
    update();
}

void CollageTemplateListFrame::setNormalLineColor(const QColor &color)
{
    mNormalLineColor = color;
    update();
}

void CollageTemplateListFrame::setSelectedLineColor(const QColor &color)
{
    mSelectedLineColor = color;
    update();
}

void CollageTemplateListFrame::setGroupColor(const QColor &color)
{
    mGroupColor = color;
    update();
}

/*
 * Shows pictures in a scrollable grid, with an inner ListWidget that lays out, paints and handles
 * the mouse, and an outer widget that scrolls it and passes its signals on. setData turns the
 * groups into one flat list of cells, layoutCells gives the cells their rectangles, and painting,
 * hit tests and scrolling read those rectangles. Each picture is drawn by the installed delegate;
 * when a file delegate's loader reports a picture, the signal comes back to onImageLoaded, which
 * repaints. The mouse moves hoverIndex and selectedIndex, and fileSelected reports the path they
 * lead to.
 */
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"

#include "CoImageLoader.h"
#include "CoScrollArea.h"
#include "CoSys.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyleOption>
#include <QVBoxLayout>

using CoImageListWidgetPrivate::ImageListCell;
using CoImageListWidgetPrivate::ListWidget;

// ---------------------------------------------------------------- painters

CoImageListItemDelegate::CoImageListItemDelegate()
    : QObject(nullptr)
{
}

void CoImageListItemDelegate::setNoneImage(const QString &fileName)
{
    QImageReader reader(fileName);
    // The size is asked for before decoding, so a picture over kMaxSide is never read; it leaves a
    // null image, as an unknown size does, and drawImage then paints nothing for an empty path.
    const QSize s = reader.size();
    mNoneImage = (s.isValid() && s.width() <= CoImageLoader::kMaxSide && s.height() <= CoImageLoader::kMaxSide)
                     ? reader.read()
                     : QImage();
}

CoImageListFileItemDelegate::CoImageListFileItemDelegate(const QList<QString> &suffixes)
    : mSuffixes(suffixes)
    , mLoader(new CoImageLoader(this))
{
    connect(mLoader, &CoImageLoader::loaded, this, &CoImageListFileItemDelegate::onImageLoaded);
}

void CoImageListFileItemDelegate::setImageLoaderCacheSize(int size) { mLoader->setCacheSize(size); }
void CoImageListFileItemDelegate::setImageLoaderDelegate(CoImageLoaderDelegate *delegate)
{
    mLoader->setDelegate(delegate);
}

QImage CoImageListFileItemDelegate::loadImage(const QString &path, const QSize &size)
{
    // The path goes to the loader as given, without the suffix lookup that drawImage does through
    // pictureFile.
    return mLoader->image(path, size, mMode, true);
}

QString CoImageListFileItemDelegate::pictureFile(const QString &path) const
{
    // Without suffixes the path is its own picture. Otherwise the extension is swapped for each
    // suffix in turn and the first existing file wins: "a/b.png" with suffix "_s.png" gives
    // "a/b_s.png".
    if (path.isEmpty() || mSuffixes.isEmpty())
        return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString base = path.left(dot);
    for (const QString &suffix : mSuffixes)
        if (QFileInfo(base + suffix).isFile())
            return base + suffix;
    return QString();
}

void CoImageListFileItemDelegate::drawImage(QPainter *painter, const QString &path, const QVariant &,
                                            const QSize &size, const QRect &rect, bool)
{
    QImage picture;
    if (path.isEmpty()) {
        picture = noneImage();
    } else {
        const QString file = pictureFile(path);
        if (!file.isEmpty())
            picture = mLoader->image(file, size, mMode, true);
    }
    // A null picture covers a missing file, no none image and a load that has given nothing yet;
    // the cell then keeps its background until a later repaint.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    // A 200x100 picture in a 100x100 rect has sx 0.5 and sy 1. Keeping the ratio takes 0.5 and
    // draws 100x50, 25 below the top; expanding takes 1 and draws 200x100, starting 50 left of the
    // rect, where the clip set by the list cuts it. Ignoring the ratio uses both factors and fills
    // the rect.
    double sx = double(rect.width()) / picture.width();
    double sy = double(rect.height()) / picture.height();
    if (mMode == Qt::KeepAspectRatio)
        sx = sy = qMin(sx, sy);
    else if (mMode == Qt::KeepAspectRatioByExpanding)
        sx = sy = qMax(sx, sy);
    const double w = qMax(1.0, picture.width() * sx);
    const double h = qMax(1.0, picture.height() * sy);
    painter->drawImage(QRectF(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h), picture);
}

// ---------------------------------------------------------------- list

namespace CoImageListWidgetPrivate {

ListWidget::ListWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listWidget"));
    // Moves must arrive with no button held, or hovering would not be noticed.
    setMouseTracking(true);
    setMinimumWidth(1);
    listFont = font();
    listFont.setPixelSize(10);
    listFont.setWeight(63);
}

ListWidget::~ListWidget() = default;

void ListWidget::setData(const QList<CoImageListGroup> &groups)
{
    // New data puts hover and selection on the first entry without emitting fileSelected.
    hoverIndex = 0;
    selectedIndex = 0;
    cells.clear();
    int row = 0;
    for (const CoImageListGroup &group : groups) {
        int column = 0;
        for (int i = 0; i < group.items.size(); ++i) {
            const CoImageListItem &item = group.items.at(i);
            ImageListCell cell;
            // Only the first entry carries the group name, so a non-empty group marks where a
            // group starts; the header layout and the group lookups depend on it.
            cell.group = i == 0 ? group.name : QString();
            cell.row = row;
            cell.column = column;
            cell.name = item.name;
            cell.filePath = item.filePath;
            cell.color = item.color;
            cell.userData = item.userData;
            cells << cell;
            if (++column >= columnCount) {
                column = 0;
                ++row;
            }
        }
        // Each group starts on a fresh row. With three columns a group of four fills row 0 and one
        // cell of row 1, and the next group starts at row 2. A full last row has already advanced
        // the counter, and an empty group takes no row.
        if (column > 0)
            ++row;
    }
    update();
    relayout();
}

void ListWidget::relayout()
{
    const QSize s = contentsRect().size();
    // Before the widget has a usable size, the width comes from sizeHint, so the cells still get
    // rectangles.
    layoutCells(s.width() > 0 && s.height() > 0 ? s.width() : sizeHint().width());
}

QSize ListWidget::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The height comes from contentRect and so is that of the last layoutCells run; the width
    // assumes unshrunk pictures plus 8 pixels a cell.
    return QSize(m.left() + m.right() + (imageSize.width() + 8) * columnCount,
                 m.top() + m.bottom() + contentRect.height());
}

void ListWidget::layoutCells(int W)
{
    const int columns = qMax(1, columnCount);
    const int fh = QFontMetrics(listFont).height();
    const int nameH = int(fh * 1.5);
    // The 8 is a 4 pixel border on both sides of the picture. A name adds height only when it
    // stands below the picture instead of over it.
    const int extra = (nameVisible && !nameOverlap) ? nameH + 8 : 8;
    int iw = imageSize.width();
    int ih = imageSize.height();
    // Too little width shrinks the pictures and keeps their ratio: at W 300 with three columns,
    // 100x100 becomes 92x92. The lower bound of 1 keeps sizes positive at tiny widths.
    if (W < (iw + 8) * columns) {
        const int shrunk = qMax(1, W / columns - 8);
        ih = int(qMax(1.0, double(ih) * shrunk / qMax(1, iw)));
        iw = shrunk;
    }
    // At W 400 with three 100 pixel columns, 76 pixels are free, so spacing is 19, h is 9 and step
    // is 126. Half the spacing goes on each side of a cell, inside its hit area.
    const int freeSpace = qMax(0, W - columns * (iw + 8));
    const int spacing = freeSpace / (columns + 1);
    const int h = spacing / 2;
    const int step = iw + 8 + 2 * h;
    const int headerH = 2 * fh + 1;
    // Full width but zero height: this rectangle is empty yet not null, so the unions below keep
    // its width and its origin, and with no cells the content height is 0.
    contentRect = QRect(QPoint(0, 0), QPoint(W - 1, -1));
    int y = 0;
    int previousRow = -1;
    int rowHeight = 0;
    int headerOffset = 0;
    int x = 0;
    for (ImageListCell &cell : cells) {
        const bool showsHeader = groupVisible && !cell.group.isEmpty();
        // The first cell of a row sets the header offset and height for the whole row. That is
        // enough because a group always starts at column 0. Moving y by the previous row's height
        // relies on cells being in row order.
        if (cell.row != previousRow) {
            y += rowHeight;
            headerOffset = showsHeader ? headerH : 0;
            rowHeight = headerOffset + ih + extra;
            x = h;
            previousRow = cell.row;
        }
        // Hit areas touch each other and take in the header strip, so the pointer does not drop
        // the hover while crossing the gaps between pictures.
        cell.hitRect = QRect(x, y, step, rowHeight);
        cell.headerRect = showsHeader ? QRect(QPoint(x + 2 * h, y), QPoint(x + W - 2 * h - 1, y + headerH - 1))
                                      : QRect();
        cell.cellRect = QRect(x + h, y + headerOffset, iw + 8, ih + extra);
        cell.imageRect = QRect(x + h + 4, y + headerOffset + 4, iw, ih);
        // With overlap the name strip ends at the picture's lower edge; otherwise it starts right
        // below it.
        cell.nameRect = QRect(x + h + 4, y + headerOffset + 4 + ih - (nameOverlap ? nameH : 0), iw, nameH);
        contentRect |= cell.hitRect;
        x += step;
    }
    // This must follow the loop, since sizeHint reads contentRect. A changed height triggers
    // resizeEvent and another layout; at the same width that yields the same height, so it
    // settles.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

int ListWidget::cellAt(const QPoint &pos) const
{
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).hitRect.contains(pos))
            return i;
    return -1;
}

QString ListWidget::pathAt(int index) const
{
    return (index >= 0 && index < cells.size()) ? cells.at(index).filePath : QString();
}

int ListWidget::currentIndex() const
{
    // While tracking, the hovered entry counts as current until a click commits one; after that
    // the selection does.
    return (tracking && !clicked) ? hoverIndex : selectedIndex;
}

void ListWidget::_hoverBackToSelection()
{
    if (hoverIndex != selectedIndex) {
        hoverIndex = selectedIndex;
        update();
        // Listeners that previewed the hovered entry get the selected path again; it is empty when
        // nothing is selected.
        if (tracking)
            Q_EMIT fileSelected(pathAt(selectedIndex), false);
    }
}

void ListWidget::mousePressEvent(QMouseEvent *event)
{
    const int i = cellAt(event->pos());
    if (i < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    hoverIndex = selectedIndex = i;
    // With clickedEnabled set, this freezes the hover in mouseMoveEvent until setClicked(false) or
    // clearSelection.
    clicked = true;
    update();
    Q_EMIT fileSelected(pathAt(i), false);
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event); // runs the press handling once more
    const int i = cellAt(event->pos());
    if (i < 0)
        return;
    event->accept();
    hoverIndex = selectedIndex = i;
    update();
    // Because the base call above has run the press handling, listeners get this path with false
    // before they get it with true.
    Q_EMIT fileSelected(pathAt(currentIndex()), true);
}

void ListWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int i = cellAt(event->pos());
    if (i >= 0) {
        event->accept();
        // The index comparison limits the signal to one per cell entered, not one per mouse move.
        if (!(clickedEnabled && clicked) && i != hoverIndex) {
            hoverIndex = i;
            update();
            if (tracking)
                Q_EMIT fileSelected(pathAt(i), false);
        }
        return;
    }
    _hoverBackToSelection();
    QWidget::mouseMoveEvent(event);
}

void ListWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    _hoverBackToSelection();
}

void ListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCells(width());
}

void ListWidget::onImageLoaded(QString path)
{
    for (const ImageListCell &cell : qAsConst(cells)) {
        // Repaints just the picture of the first cell with this path. A path that no cell has,
        // such as that of a suffixed picture file, repaints the whole list.
        if (cell.filePath == path) {
            if (cell.imageRect.isValid())
                update(cell.imageRect);
            return;
        }
    }
    update();
}

void ListWidget::paintEvent(QPaintEvent *event)
{
    const double scale = CoSys::scaleFactor(this);
    QPainter p(this);
    p.setFont(listFont);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    // A plain QWidget subclass has to draw this primitive itself for style sheet backgrounds and
    // borders to show.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    const QRect dirty = event->rect();
    for (int i = 0; i < cells.size(); ++i) {
        const ImageListCell &cell = cells.at(i);
        // Tested apart from hitRect, because the header spans the row but belongs to its first
        // cell: a repaint of the last column alone must still draw it.
        if (cell.headerRect.isValid() && cell.headerRect.intersects(dirty)) {
            QPen pen(groupColor, 0);
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern({2, 2});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QRect br;
            // br receives the area the text really takes, and the dashed lines stop 4 pixels short
            // of it on either side.
            p.drawText(cell.headerRect, Qt::AlignCenter, cell.group, &br);
            const int lineY = br.top() + br.height() / 2 + 1;
            p.drawLine(cell.headerRect.left(), lineY, br.left() - 4, lineY);
            p.drawLine(br.right() + 4, lineY, cell.headerRect.right(), lineY);
        }
        if (!cell.hitRect.intersects(dirty))
            continue;
        p.setPen(Qt::NoPen);
        p.fillRect(cell.cellRect, i == selectedIndex ? selectedColor : normalColor);
        if (i == hoverIndex) {
            p.setPen(QPen(hoverColor, 1));
            p.setBrush(Qt::NoBrush);
            // The half pixel shift puts the 1 pixel pen on whole pixels, so the antialiased frame
            // stays sharp and inside the cell.
            p.drawRect(QRectF(cell.cellRect.x() + 0.5, cell.cellRect.y() + 0.5, cell.cellRect.width() - 1,
                              cell.cellRect.height() - 1));
        }
        if (painter) {
            if (imageBackgroundColor != QColor(Qt::transparent))
                p.fillRect(cell.imageRect, imageBackgroundColor);
            // Save and restore confine the clip, and any painter state the delegate changes, to
            // this one picture.
            p.save();
            const QRect clip = cell.imageRect.adjusted(imageMargin.width(), imageMargin.height(),
                                                       -imageMargin.width(), -imageMargin.height());
            p.setClipRect(clip, Qt::ReplaceClip);
            painter->drawImage(&p, cell.filePath, cell.userData,
                               QSize(int(clip.width() * scale), int(clip.height() * scale)), clip, i == selectedIndex);
            p.restore();
        }
        // Drawn after the picture, since an overlapping name strip would otherwise be covered.
        if (nameVisible) {
            const QFontMetrics fm(listFont);
            QString text = cell.name;
            if (fm.horizontalAdvance(text) > cell.nameRect.width())
                text = fm.elidedText(text, Qt::ElideRight, cell.nameRect.width());
            p.fillRect(cell.nameRect, cell.color);
            p.setPen(nameColor);
            p.setBrush(Qt::NoBrush);
            p.drawText(cell.nameRect, Qt::AlignCenter, text);
        }
    }
}

} // namespace CoImageListWidgetPrivate

// ---------------------------------------------------------------- widget

class CoImageListWidgetPrivateData
{
public:
    ListWidget *list = nullptr;
    CoScrollArea *scroll = nullptr;
    QVBoxLayout *bottom = nullptr;
    // Zero means setRowCount was not called, so setData leaves the scroll area's height alone.
    float rowCount = 0;
    QPropertyAnimation *animation = nullptr;
};

CoImageListWidget::CoImageListWidget(QWidget *parent)
    : QWidget(parent)
    , d(new CoImageListWidgetPrivateData)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->scroll = new CoScrollArea(Qt::Vertical, this);
    d->list = new ListWidget;
    d->scroll->setWidget(d->list);
    d->scroll->setWidgetResizable(true);
    layout->addWidget(d->scroll);
    d->bottom = new QVBoxLayout;
    layout->addLayout(d->bottom);
    connect(d->list, &ListWidget::fileSelected, this, &CoImageListWidget::fileSelected);
    connect(d->scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &CoImageListWidget::onScrollChanged);
}

CoImageListWidget::~CoImageListWidget()
{
    delete d;
}

CoImageListWidgetPrivate::ListWidget *CoImageListWidget::listWidget() const { return d->list; }
CoScrollArea *CoImageListWidget::scrollArea() const { return d->scroll; }

void CoImageListWidget::setItemDelegate(CoImageListItemDelegate *delegate)
{
    CoImageListItemDelegate *old = d->list->painter;
    // Without this test, setting the same delegate again would schedule it for deletion while it
    // is in use.
    if (old == delegate)
        return;
    if (old) {
        disconnect(old, nullptr, d->list, nullptr);
        old->deleteLater();
    }
    d->list->painter = delegate;
    if (delegate) {
        // The list takes ownership, so a delegate must not be shared between lists. Null is
        // accepted and leaves the cells without pictures.
        delegate->setParent(d->list);
        connect(delegate, &CoImageListItemDelegate::imageLoaded, d->list, &ListWidget::onImageLoaded);
    }
    d->list->update();
}

CoImageListItemDelegate *CoImageListWidget::itemDelegate() const { return d->list->painter; }

void CoImageListWidget::setData(const QList<CoImageListGroup> &groups)
{
    d->list->setData(groups);
    // The fixed height depends on where the cells lie, so new data needs it worked out again.
    if (d->rowCount > 0)
        setRowCount(d->rowCount);
}

void CoImageListWidget::setRowCount(float rows)
{
    if (rows < 1)
        rows = 1;
    d->rowCount = rows;
    // The fraction shows part of a further row as a hint to scroll: 2.5 rows of 100 pixel
    // pictures, without names or headers, give 216 + 50 = 266.
    const int n = int(rows);
    const float f = rows - n;
    int bottom = d->list->contentRect.bottom();
    // Takes the lower edge of the last whole row, headers included. With fewer rows the content's
    // end is used, and the maximum below still reserves room for n rows.
    for (const ImageListCell &cell : qAsConst(d->list->cells)) {
        if (cell.row >= n - 1) {
            bottom = cell.hitRect.bottom();
            break;
        }
    }
    const QSize is = d->list->imageSize;
    d->scroll->setFixedHeight(qMax(bottom, (is.height() + 8) * n) + int(is.height() * f));
}

bool CoImageListWidget::isClicked() const { return d->list->clicked; }
void CoImageListWidget::setClicked(bool clicked) { d->list->clicked = clicked; }
void CoImageListWidget::setClickedEnabled(bool enabled) { d->list->clickedEnabled = enabled; }
bool CoImageListWidget::hasTracking() const { return d->list->tracking; }
void CoImageListWidget::setTracking(bool tracking) { d->list->tracking = tracking; }
// Only stored: the cells keep their rectangles until the next layout, such as the one setData
// runs.
void CoImageListWidget::setImageSize(const QSize &size) { d->list->imageSize = size; }
void CoImageListWidget::setImageMargin(const QSize &margin) { d->list->imageMargin = margin; }

void CoImageListWidget::setColumnCount(int count)
{
    d->list->columnCount = qMax(1, count);
    d->list->relayout();
}

void CoImageListWidget::setNameVisible(bool visible)
{
    d->list->nameVisible = visible;
    d->list->relayout();
}

void CoImageListWidget::setNameOverlap(bool overlap)
{
    d->list->nameOverlap = overlap;
    d->list->relayout();
}

void CoImageListWidget::setGroupVisible(bool visible)
{
    d->list->groupVisible = visible;
    d->list->relayout();
}

int CoImageListWidget::selectedIndex() const { return d->list->selectedIndex; }
int CoImageListWidget::hoverIndex() const { return d->list->hoverIndex; }
QString CoImageListWidget::selectedFilePath() const { return d->list->pathAt(d->list->selectedIndex); }
QString CoImageListWidget::filePath() const { return d->list->pathAt(d->list->currentIndex()); }

QString CoImageListWidget::fileDisplayName() const
{
    const int i = d->list->currentIndex();
    return (i >= 0 && i < d->list->cells.size()) ? d->list->cells.at(i).name : QString();
}

void CoImageListWidget::setFilePath(const QString &path)
{
    // Sets both indexes without emitting fileSelected, and leaves the clicked flag as it is.
    const int i = qMax(0, indexOf(path));
    d->list->hoverIndex = d->list->selectedIndex = i;
    d->list->update();
    ensureVisible();
}

void CoImageListWidget::clearSelection()
{
    d->list->hoverIndex = d->list->selectedIndex = -1;
    // With the flag down, hovering previews entries again.
    d->list->clicked = false;
    d->list->update();
}

int CoImageListWidget::indexOf(const QString &path) const
{
    for (int i = 0; i < d->list->cells.size(); ++i)
        if (d->list->cells.at(i).filePath == path)
            return i;
    return -1;
}

void CoImageListWidget::repaintIndex(int index)
{
    if (index == -1)
        d->list->update();
    else if (index >= 0 && index < d->list->cells.size())
        d->list->update(d->list->cells.at(index).imageRect);
}

int CoImageListWidget::offsetOfGroup(const QString &name) const
{
    // The first group of that name counts. An unknown name gives 0, and so do hidden headers,
    // whose rectangles are null.
    for (const ImageListCell &cell : qAsConst(d->list->cells))
        if (cell.group == name)
            return cell.headerRect.top();
    return 0;
}

QString CoImageListWidget::groupOfOffset(int y) const
{
    QString last;
    for (const ImageListCell &cell : qAsConst(d->list->cells)) {
        if (cell.group.isEmpty())
            continue;
        // Headers run from top to bottom, so the search ends at the first one below y. With
        // headers at 0 and 240, y 100 gives the first group and 240 the second.
        if (cell.headerRect.top() > y)
            break;
        last = cell.group;
    }
    return last;
}

void CoImageListWidget::animateTo(int value)
{
    QScrollBar *bar = d->scroll->verticalScrollBar();
    if (!d->animation) {
        d->animation = new QPropertyAnimation(bar, "value", this);
        d->animation->setDuration(300);
        d->animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(d->animation, &QPropertyAnimation::finished, this, &CoImageListWidget::onAnimationFinished);
    }
    // Stopping a run before its end does not emit finished, so a new target replaces the old one
    // without a report for the abandoned position.
    d->animation->stop();
    d->animation->setStartValue(bar->value());
    d->animation->setEndValue(value);
    d->animation->start();
}

void CoImageListWidget::onScrollChanged(int value)
{
    // The steps of an animation are held back; onAnimationFinished reports the final position
    // once.
    if (d->animation && d->animation->state() == QAbstractAnimation::Running)
        return;
    Q_EMIT scrollChanged(value);
}

void CoImageListWidget::onAnimationFinished()
{
    Q_EMIT scrollChanged(d->scroll->verticalScrollBar()->value());
}

void CoImageListWidget::ensureVisible()
{
    const ListWidget *list = d->list;
    const int sel = list->selectedIndex;
    const bool valid = sel >= 0 && sel < list->cells.size();
    // Without a valid selection the centre stays at the origin and both edges below are 0, so the
    // view returns to the top.
    QPoint centre;
    if (valid) {
        const QRect r = list->cells.at(sel).imageRect;
        centre = QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    }
    QScrollBar *bar = d->scroll->verticalScrollBar();
    const QSize viewport = d->scroll->viewport()->size();
    if (QRect(QPoint(0, bar->value()), viewport).contains(centre))
        return;
    QString name;
    // Walks back to the entry that starts the selected cell's group, the only one holding its
    // name.
    for (int i = qMin(sel, list->cells.size() - 1); i >= 0; --i) {
        if (!list->cells.at(i).group.isEmpty()) {
            name = list->cells.at(i).group;
            break;
        }
    }
    int top = 0;
    for (const ImageListCell &cell : list->cells) {
        if (cell.group == name && !name.isEmpty()) {
            top = cell.headerRect.top();
            break;
        }
    }
    const int bottom = valid ? list->cells.at(sel).imageRect.bottom() : 0;
    // Prefers to show the group's header with the picture. Header at 500, picture ending at 700
    // and a viewport of 300 scroll to 500; a picture from 801 to 900 does not fit with it, so its
    // centre 850 is put mid-view at 700.
    bar->setValue(bottom - top < viewport.height() ? top : centre.y() - viewport.height() / 2);
}

void CoImageListWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
}

void CoImageListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can move the rows, so the selected picture is brought back into view.
    ensureVisible();
}

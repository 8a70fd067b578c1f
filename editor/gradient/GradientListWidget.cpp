/*
 * Lays out, paints and reports the presets of the popup's grid. The constructor fills items from a
 * file or from the store, updateRect gives each cell its rectangles, and painting and hit testing
 * both rely on those. Mouse events move hoverIndex and selectedIndex and send the cell's stop
 * lists through gradientSelected. Any change to items must be followed by updateRect, because the
 * widget's fixed height and its size hint come from the layout.
 */
#include "GradientListWidget.h"

#include "CoResource.h"
#include "CoSettings.h"
#include "FilterGradient.h"
#include "GradientButton_P.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace GradientButtonPrivate {

namespace {

constexpr int kListColumns = 8;
constexpr int kListCell = 47;
// A cell of 47 plus a gap of 6. Eight pitches and the left margin make 430, the width updateRect
// gives the content.
constexpr int kListPitch = 53;
constexpr int kListMargin = 6;
constexpr int kListSeparator = 12;

} // namespace

ListWidget::ListWidget(const QString &source, GradientButton_P *store, QWidget *parent)
    : QWidget(parent)
    , font(QWidget::font())
{
    // The names' line height sets the pitch in testing mode, so the font comes first.
    font.setPixelSize(10);
    // A file starts with its first preset selected. The indexes become 0 even if nothing was read,
    // so code that looks up a cell by them checks the range first.
    if (!source.isEmpty()) {
        load(source, 0);
        hoverIndex = selectedIndex = 0;
    } else if (store) {
        for (const GradientItemData &data : store->items) {
            GradientItem item;
            // Copies just the record part; the rectangles and the swatch stay null until layout
            // and first paint. Later recolouring of the store does not reach these copies.
            static_cast<GradientItemData &>(item) = data;
            items.append(item);
        }
    }
    updateRect();
    updateGeometry();
    update();
    setStyleSheet(QStringLiteral("background: transparent;"));
    // Without this, move events would arrive only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
}

int ListWidget::load(const QString &path, int row)
{
    // Appends without laying out; the new cells have null rectangles until updateRect runs.
    return appendGrdFile(path, row, items);
}

void ListWidget::updateRect()
{
    const bool testing = CoSettings::isTesting();
    const int lineHeight = QFontMetrics(font).height();
    const int pitch = testing ? kListPitch + 2 * lineHeight : kListPitch;
    int y = kListMargin;
    int previousRow = 0;
    QRect all(QPoint(0, 0), QPoint(429, 5));
    for (int i = 0; i < items.size(); ++i) {
        GradientItem &item = items[i];
        // One pitch is added whenever the row number changes, however large the step, so y depends
        // on the order of the items.
        if (item.row != previousRow)
            y += pitch;
        const int x = kListPitch * item.column + kListMargin;
        item.thumbRect = QRect(x, y, kListCell, kListCell);
        item.rect = item.thumbRect;
        if (testing)
            item.rect.setHeight(item.rect.height() + 2 * lineHeight);
        item.lineRect = QRect();
        // The last cell of the list gets no separator. For a first row at y 6 the band covers 56
        // to 67, and the next row starts at 6 + 12 + 53 = 71.
        if (i + 1 < items.size() && item.lastInFile) {
            const int h = item.rect.height();
            item.lineRect = QRect(QPoint(kListMargin, y + h + 3), QPoint(width() - 7, y + h + 14));
            y += kListSeparator;
        }
        all |= item.rect;
        previousRow = item.row;
    }
    if (items.isEmpty())
        contentRect = QRect(QPoint(0, 0), QPoint(429, 11));
    else
        contentRect = all.adjusted(0, 0, 0, kListMargin);
    // sizeHint reads contentRect, so that is set first. A height change can bring resizeEvent back
    // here, but the height does not depend on the width, so the second pass finds the same value
    // and the recursion ends.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

void ListWidget::remove()
{
    if (selectedIndex < 0 || selectedIndex >= items.size())
        return;
    items.removeAt(selectedIndex);
    // If the last cell went, the selection moves to the new last one, or to -1 when the list is
    // now empty. Otherwise the index stays and the following cell slides into it.
    if (selectedIndex >= items.size())
        selectedIndex = hoverIndex = items.size() - 1;
    for (int i = 0; i < items.size(); ++i) {
        items[i].row = i / kListColumns;
        items[i].column = i % kListColumns;
    }
    updateRect();
    update();
    // _emitCell does not check its index, so an empty list must not get there.
    if (!items.isEmpty())
        _emitCell(0, false);
}

int ListWidget::calcScroll()
{
    if (selectedIndex < 0 || selectedIndex >= items.size())
        return 0;
    // Scrolling to this value leaves the usual margin above the cell; the first row gives 0.
    return items.at(selectedIndex).rect.top() - kListMargin;
}

QRect ListWidget::thumbnailRect() const
{
    if (hoverIndex < 0 || hoverIndex >= items.size())
        return QRect();
    return items.at(hoverIndex).thumbRect;
}

QSize ListWidget::sizeHint() const
{
    const QMargins m = contentsMargins();
    return contentRect.size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QImage ListWidget::_renderSwatch(const GradientItem &item, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    GradientEngine::FilterLinearGradient colors(item.colorGradient);
    GradientEngine::FilterLinearGradient opacities(item.opacityGradient);
    // Both renderers get the same geometry, so the rate computed by one also serves the other in
    // the pixel loop.
    for (GradientEngine::FilterLinearGradient *r : {&colors, &opacities}) {
        r->setPosition(QPointF(0, 0), QPointF(size.width() - 1, size.height() - 1));
        r->setAngle(45);
        r->init();
    }
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double t = colors.calcRate(x, y);
            const QColor c = colors.valueForColor(t);
            // The format is not premultiplied, so colour and alpha are stored as they are.
            line[x] = qRgba(c.red(), c.green(), c.blue(), opacities.valueForAlpha(t));
        }
    }
    return image;
}

void ListWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setFont(font);
    QTextOption textOption(Qt::AlignCenter);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QRect exposed = event->rect();
    const bool testing = CoSettings::isTesting();
    const QBrush pattern(*CoResource::backgroundPattern());

    for (int i = 0; i < items.size(); ++i) {
        GradientItem &item = items[i];
        // Tested apart from the cell, since the line lies below it and can be exposed while the
        // cell is not.
        if (item.lineRect.isValid() && item.lineRect.intersects(exposed)) {
            QPen pen(QColor(255, 255, 255), 0);
            // The default square cap would lengthen each dash at both ends and close the gaps.
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern({2, 2});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const int y = (item.lineRect.top() + item.lineRect.bottom()) / 2;
            painter.drawLine(item.lineRect.left(), y, item.lineRect.right(), y);
        }
        if (!item.rect.intersects(exposed))
            continue;
        painter.fillRect(item.rect, QColor(224, 224, 224));
        painter.fillRect(item.thumbRect, pattern);
        // Rendered once for each cell that becomes visible; the swatch size is fixed, so a new
        // layout leaves the image usable.
        if (item.image.isNull())
            item.image = _renderSwatch(item, item.thumbRect.size());
        painter.drawImage(item.thumbRect.topLeft(), item.image);
        if (i == hoverIndex || i == selectedIndex) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(0, 204, 255), 2));
            painter.drawRect(item.rect);
        }
        if (testing) {
            painter.setPen(QColor(0, 0, 0, 128));
            painter.setBrush(Qt::NoBrush);
            const QRect text(QPoint(item.thumbRect.left(), item.thumbRect.bottom()),
                             QPoint(item.thumbRect.right(), item.rect.bottom()));
            painter.drawText(text, item.name, textOption);
        }
    }
}

int ListWidget::_cellAt(const QPointF &pos) const
{
    // Rounds to the nearest pixel, halves upwards: the first cell spans 6 to 52, so 52.4 hits it
    // and 52.5 falls into the gap.
    const QPoint p(int(std::floor(pos.x() + 0.5)), int(std::floor(pos.y() + 0.5)));
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).rect.contains(p))
            return i;
    }
    return -1;
}

void ListWidget::_emitCell(int index, bool dblclk)
{
    Q_EMIT gradientSelected(items.at(index).colorStops, items.at(index).opacityStops, dblclk);
}

bool ListWidget::_pressCell(QMouseEvent *event, bool dblclk)
{
    const int cell = _cellAt(event->localPos());
    if (cell < 0)
        return false;
    event->accept();
    // Set before the signal goes out, so that a slot reading selectedIndex sees the new cell.
    hoverIndex = selectedIndex = cell;
    update();
    _emitCell(cell, dblclk);
    return true;
}

void ListWidget::mousePressEvent(QMouseEvent *event)
{
    // The base handler marks the event as ignored, so it has to run before _pressCell accepts it.
    QWidget::mousePressEvent(event);
    _pressCell(event, false);
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base passes the event on as a press first, which reports the cell too.
    QWidget::mouseDoubleClickEvent(event);
    _pressCell(event, true);
}

void ListWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const int cell = _cellAt(event->localPos());
    // In a gap between cells the last hovered cell stays current, and coming back to it reports
    // nothing.
    if (cell < 0)
        return;
    event->accept();
    if (cell == hoverIndex)
        return;
    hoverIndex = cell;
    update();
    if (tracking)
        _emitCell(cell, false);
}

void ListWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
}

void ListWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (hoverIndex == selectedIndex)
        return;
    // Hover falls back to the selection, and with tracking on the selected preset is reported
    // again to replace the hovered one. The range check is needed because the popup can set
    // selectedIndex to any value.
    hoverIndex = selectedIndex;
    update();
    if (tracking && selectedIndex >= 0 && selectedIndex < items.size())
        _emitCell(selectedIndex, false);
}

void ListWidget::showEvent(QShowEvent *) {}

void ListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The right end of the separators follows the widget's width.
    updateRect();
}

} // namespace GradientButtonPrivate

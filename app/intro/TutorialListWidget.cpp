/*
 * Shows one display group as a grid of thumbnails and handles its highlight and clicks.
 * makeImageList() builds a map for each kept row and adjustList() adds the cell rectangles, which
 * painting, partial repaints and the release test then read. The mouse handlers share a pressed
 * and a highlighted index, where -1 means none. Pictures come from an image loader, whose loaded
 * signal triggers a repaint of the matching item.
 */
#include "TutorialListWidget.h"

#include "CoImageLoader.h"
#include "CoSys.h"
#include "TutorialResource.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {
const QString kRect = QStringLiteral("rect");
const QString kImageRect = QStringLiteral("imageRect");
const QString kPath = QStringLiteral("path");
const QString kFontSize = QStringLiteral("fontsize");
const QString kNameKey = QStringLiteral("name");
const QColor kHighlight(72, 204, 255);
} // namespace

TutorialListWidget::TutorialListWidget(const QString &name, QWidget *parent)
    : QWidget(parent)
    , mName(name)
{
    if (!name.isEmpty())
        makeImageList(name);
    mImageLoader = new CoImageLoader(this);
    connect(mImageLoader, &CoImageLoader::loaded, this, &TutorialListWidget::onImageLoaded);
    setMouseTracking(true);
    // The captions' face: a plain sans that the system ships (DejaVu), whatever the
    // interface font is.
    mFont.setFamily(QStringLiteral("DejaVu Sans"));
    // Also covers an empty name, for which makeImageList() has not run; the widget then gets
    // height 0.
    adjustList();
}

void TutorialListWidget::setName(const QString &name)
{
    mName = name;
    mItems.clear();
    // Both indexes refer to the items just cleared.
    mPressedIndex = -1;
    mHighlightIndex = -1;
    if (!name.isEmpty())
        makeImageList(name);
    adjustList();
}

void TutorialListWidget::setSpacing(int spacing)
{
    mSpacing = spacing;
    adjustList();
}

void TutorialListWidget::setColumn(int column)
{
    // adjustList() divides by the column count, so it must not be 0.
    mColumn = qMax(1, column);
    adjustList();
}

void TutorialListWidget::setImageSize(const QSize &size)
{
    mImageSize = size;
    // The extra 6 leaves a border of 3 on each side, the same 3 that adjustList() takes off for
    // the image rectangle. The highlight shows in that border.
    mCellSize = size + QSize(6, 6);
    adjustList();
}

void TutorialListWidget::makeImageList(const QString &name)
{
    TutorialResource *resource = TutorialResource::instance();
    QVariantList rows;
    for (const QVariant &group : resource->resourceMap().value(QStringLiteral("display")).toList()) {
        const QVariantMap map = group.toMap();
        if (map.value(QStringLiteral("name")).toString() == name) {
            rows = map.value(QStringLiteral("list")).toList();
            break;
        }
    }
    for (const QVariant &row : qAsConst(rows)) {
        // A row is read by position: caption, thumbnail, font size, a caption that replaces the
        // first, and platform. A row with fewer than two values still becomes an item, without
        // caption or picture.
        const QVariantList v = row.toList();
        QVariantMap item;
        item.insert(kFontSize, 10);
        QString caption;
        if (v.size() > 1) {
            // Each space becomes a line break, so a caption of two words takes two lines. The
            // replacing caption keeps its spaces and breaks only at its own line feeds.
            caption = v.at(0).toString().replace(QLatin1Char(' '), QStringLiteral("\r\n"));
            const QString thumb = v.at(1).toString();
            const QString jpg = resource->filePath(thumb, QStringLiteral(".jpg"));
            // The jpg is preferred; the png path is stored without a check that the file exists.
            if (!jpg.isEmpty())
                item.insert(kPath, QFileInfo::exists(jpg) ? jpg : resource->filePath(thumb, QStringLiteral(".png")));
        }
        if (v.size() > 2)
            item.insert(kFontSize, v.at(2).toInt());
        if (v.size() > 3)
            caption = v.at(3).toString().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // A skipped row takes no index, so count() and selected() refer to the kept rows only.
        if (v.size() > 4 && v.at(4).toString() != QLatin1String("mac"))
            continue;
        item.insert(kNameKey, caption);
        mItems.append(item);
    }
    adjustList();
}

void TutorialListWidget::adjustList()
{
    const int w = mCellSize.width();
    const int h = mCellSize.height();
    for (int i = 0; i < mItems.size(); ++i) {
        QVariantMap item = mItems.at(i).toMap();
        // With four columns, cells of 66 and no spacing, item 5 lands in column 1 of row 1, at
        // (66, 66).
        const QRect rect((i % mColumn) * (w + mSpacing), (i / mColumn) * (h + mSpacing), w, h);
        item.insert(kRect, rect);
        item.insert(kImageRect, rect.adjusted(3, 3, -3, -3));
        // The map is a copy taken out of the list, so it has to be written back.
        mItems[i] = item;
    }
    // Rounds up so that a partly filled last row counts: 9 items in 4 columns make 3 rows, 198
    // high without spacing.
    const int rows = (mItems.size() + mColumn - 1) / mColumn;
    const int height = rows > 0 ? rows * h + (rows - 1) * mSpacing : 0;
    setFixedSize(mColumn * w + (mColumn - 1) * mSpacing, height);
}

int TutorialListWidget::posToIndex(const QPoint &pos) const
{
    // The gap to the right of a cell and below it counts as part of that cell: with cells of 66
    // and a spacing of 4, x 68 is still column 0.
    const int column = pos.x() / (mCellSize.width() + mSpacing);
    const int row = pos.y() / (mCellSize.height() + mSpacing);
    if (column < 0 || column >= mColumn || row < 0)
        return -1;
    const int index = row * mColumn + column;
    return index < mItems.size() ? index : -1;
}

void TutorialListWidget::repaintItem(int index)
{
    // Lets callers pass -1, or an index from before the list changed, without a check.
    if (index < 0 || index >= mItems.size())
        return;
    repaint(mItems.at(index).toMap().value(kRect).toRect());
}

void TutorialListWidget::_setHighlight(int index)
{
    if (index == mHighlightIndex)
        return;
    const int old = mHighlightIndex;
    // Set before the repaints, because repaint() paints at once and paintEvent() reads this index.
    mHighlightIndex = index;
    repaintItem(old);
    repaintItem(index);
}

void TutorialListWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = posToIndex(event->pos());
    mPressedIndex = index;
    mHighlightIndex = index;
    repaintItem(index);
}

void TutorialListWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int index = posToIndex(event->pos());
    // While a thumbnail is pressed only that one can be highlighted: a press on 2 dragged to 3
    // shows no highlight, and going back to 2 restores it.
    _setHighlight(mPressedIndex == -1 || index == mPressedIndex ? index : -1);
}

void TutorialListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    int found = -1;
    // Unlike posToIndex(), this tests the cell rectangles themselves, so a release in a gap
    // between cells selects nothing.
    for (int i = 0; i < mItems.size(); ++i) {
        if (mItems.at(i).toMap().value(kRect).toRect().contains(event->pos())) {
            found = i;
            break;
        }
    }
    if (found != -1 && found == mPressedIndex)
        Q_EMIT selected(found);
    mPressedIndex = -1;
    _setHighlight(found);
}

void TutorialListWidget::enterEvent(QEvent *)
{
}

void TutorialListWidget::leaveEvent(QEvent *)
{
    if (mHighlightIndex == -1)
        return;
    const int old = mHighlightIndex;
    mHighlightIndex = -1;
    repaintItem(old);
}

void TutorialListWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QStyleOption option;
    option.initFrom(this);
    // A direct QWidget subclass with its own paintEvent() has to draw this primitive, or a style
    // sheet background would not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    painter.setClipRect(event->rect());
    const qreal scale = CoSys::scaleFactor(this);
    painter.setPen(Qt::white);
    for (int i = 0; i < mItems.size(); ++i) {
        const QVariantMap item = mItems.at(i).toMap();
        const QRect rect = item.value(kRect).toRect();
        if (!rect.intersects(event->rect()))
            continue;
        if (i == mHighlightIndex)
            painter.fillRect(rect, kHighlight);
        const QRect imageRect = item.value(kImageRect).toRect();
        const QString path = item.value(kPath).toString();
        if (!path.isEmpty()) {
            QImage image = mImageLoader->image(path, QSize(120, 120), Qt::KeepAspectRatio, true);
            // Without an image the caption is painted alone; onImageLoaded() repaints the item
            // once the loader reports its path.
            if (!image.isNull()) {
                image.setDevicePixelRatio(scale);
                painter.drawImage(QRectF(imageRect), image);
            }
        }
        QFont font = mFont;
        // Qt rejects pixel sizes of 0 or less, and a font size that is not a number reads as 0.
        font.setPixelSize(qMax(1, item.value(kFontSize).toInt()));
        painter.setFont(font);
        // Text layout turns a carriage return into a space; the line feed alone
        // breaks the line, so the lines stay centred.
        QString caption = item.value(kNameKey).toString();
        caption.remove(QLatin1Char('\r'));
        painter.drawText(imageRect, Qt::AlignCenter, caption);
        painter.resetTransform();
    }
}

void TutorialListWidget::onImageLoaded(QString path)
{
    for (int i = 0; i < mItems.size(); ++i) {
        // The path must equal the stored string exactly. One that belongs to no current item, as
        // can happen after setName(), is ignored.
        if (mItems.at(i).toMap().value(kPath).toString() == path) {
            repaintItem(i);
            return;
        }
    }
}

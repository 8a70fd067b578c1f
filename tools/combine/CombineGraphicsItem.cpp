/*
 * Lays out the rows of a list model as one strip or grid, paints the result on the canvas and
 * renders it to an image for output. Model changes and the layout setters go through updateRect,
 * which recomputes the cell rectangles, stores them in the model, centres the whole on the item's
 * origin and emits itemChanged with a code for the cause. Setters that alter only the look repaint
 * and emit lookChanged instead. paintRect serves both screen and output, working in layout
 * coordinates that start at 0,0, while mRect places that layout in the item. Changed settings are
 * written to CoConfig and read back on construction.
 */
#include "CombineGraphicsItem.h"

#include "CoConfig.h"
#include "CoFix.h"
#include "CombineListModel.h"
#include "GraphicsView.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QPainterPath>
#include <QVector>
#include <cmath>
#include <limits>

namespace {

const char kCombineTypeKey[] = "Combine/CombineType";
const char kColumnCountKey[] = "Combine/ColumnCount";
const char kSizeTypeKey[] = "Combine/SizeType";
const char kVerticalWidthKey[] = "Combine/VerticalWidth";
const char kHorizontalHeightKey[] = "Combine/HorizontalHeight";
const char kCheckerSizeKey[] = "Combine/CheckerSize";
const char kMarginKey[] = "Combine/Margin";
const char kSpacingKey[] = "Combine/Spacing";
const char kRoundKey[] = "Combine/Round";
const char kBackgroundBrushKey[] = "Combine/BackgroundBrush";
const char kTitleTextEnabledKey[] = "Combine/TitleTextEnabled";
const char kTitleTextFontKey[] = "Combine/TitleTextFont";
const char kTitleTextSizeKey[] = "Combine/TitleTextSize";
const char kTitleTextColorKey[] = "Combine/TitleTextColor";

// The setters index these tables with the type's value, and _readSettings stores the found
// position as the type, so the order here must match the order of the type constants.
const char *const kCombineTypeNames[] = {"vertical", "horizontal", "checker"};
const char *const kSizeTypeNames[] = {"custom", "original", "first"};

// Text that matches no name gives 0, so an unknown stored value falls back to the first entry:
// "vertical" or "custom".
int nameIndex(const QString &text, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i)
        if (text == QLatin1String(names[i]))
            return i;
    return 0;
}

// The stored number is clamped on reading, so a hand-edited setting cannot bring an out-of-range
// value into the layout.
int boundedInt(const char *key, int defaultValue, int minimum, int maximum)
{
    return qBound(minimum, CoConfig::intValue(QLatin1String(key), defaultValue), maximum);
}

CoBrush defaultBackground()
{
    return CoBrush(QColor(Qt::white), QString(), 255);
}

// A row's picture and cell, as the layout sees them.
struct CombineCell
{
    // The size is the picture's own; the fields below are the placed cell. They are 64-bit because
    // a product such as height times width can exceed an int before the division brings it back
    // down.
    QSize size;
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
};

} // namespace

CombineGraphicsItem::CombineGraphicsItem(GraphicsView *view, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mView(view)
{
    mBackgroundBrush = defaultBackground();
    _readSettings();
}

// Fills the members directly rather than through the setters, so loading neither lays out, emits
// signals nor writes the settings back.
void CombineGraphicsItem::_readSettings()
{
    mCombineType = nameIndex(CoConfig::stringValue(QLatin1String(kCombineTypeKey), QStringLiteral("vertical")),
                             kCombineTypeNames, 3);
    mColumnCount = boundedInt(kColumnCountKey, 2, kMinColumns, kMaxColumns);
    mSizeType =
        nameIndex(CoConfig::stringValue(QLatin1String(kSizeTypeKey), QStringLiteral("custom")), kSizeTypeNames, 3);
    mVerticalWidth = boundedInt(kVerticalWidthKey, 500, kMinCustomSize, kMaxCustomSize);
    mHorizontalHeight = boundedInt(kHorizontalHeightKey, 500, kMinCustomSize, kMaxCustomSize);
    // The two sides are stored as "width,height". A part that is not a number becomes 0 in toInt
    // and is then raised to kMinCustomSize; fewer than two parts give 500 by 500.
    const QStringList parts =
        CoConfig::stringValue(QLatin1String(kCheckerSizeKey), QStringLiteral("500,500")).split(QLatin1Char(','));
    if (parts.size() < 2)
        mCheckerSize = QSize(500, 500);
    else
        mCheckerSize = QSize(qBound(kMinCustomSize, parts.at(0).trimmed().toInt(), kMaxCustomSize),
                             qBound(kMinCustomSize, parts.at(1).trimmed().toInt(), kMaxCustomSize));
    mMargin = boundedInt(kMarginKey, 0, 0, kMaxSpacing);
    mSpacing = boundedInt(kSpacingKey, 0, 0, kMaxSpacing);
    mRound = boundedInt(kRoundKey, 0, 0, 100);
    // An empty string means no brush was stored, and the white default set on the next line stays.
    const QString brush = CoConfig::stringValue(QLatin1String(kBackgroundBrushKey), QString());
    mBackgroundBrush = defaultBackground();
    if (!brush.isEmpty())
        mBackgroundBrush.restore(brush);
    mTitleTextEnabled = CoConfig::value(QLatin1String(kTitleTextEnabledKey), false).toBool();
    mTitleTextFont = QFont(CoConfig::stringValue(QLatin1String(kTitleTextFontKey), QStringLiteral("Helvetica")));
    mTitleTextSize = boundedInt(kTitleTextSizeKey, 16, 1, kMaxTitleSize);
    mTitleTextColor = QColor::fromRgba(CoConfig::uintValue(QLatin1String(kTitleTextColorKey), 0xff000000u));
}

// The old model is disconnected first, so its later changes no longer trigger a layout here.
// Attaching does not lay out the new model; the next updateRect does.
void CombineGraphicsItem::setListModel(CombineListModel *model)
{
    if (mModel)
        disconnect(mModel, nullptr, this, nullptr);
    mModel = model;
    if (model) {
        connect(model, &CombineListModel::orderChanged, this, &CombineGraphicsItem::onFileOrderChanged);
        connect(model, &CombineListModel::rowCountChanged, this, &CombineGraphicsItem::onFileRowCountChanged);
    }
}

void CombineGraphicsItem::setSelectionModel(QItemSelectionModel *selectionModel)
{
    if (mSelectionModel)
        disconnect(mSelectionModel, nullptr, this, nullptr);
    mSelectionModel = selectionModel;
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this,
                &CombineGraphicsItem::onSelectionChanged);
}

QRectF CombineGraphicsItem::boundingRect() const
{
    // For a QRect, right minus left plus 1 is the width, so a null mRect gives a 0 by 0 bounding
    // rectangle.
    return QRectF(mRect.left(), mRect.top(), mRect.right() - mRect.left() + 1, mRect.bottom() - mRect.top() + 1);
}

// ---- layout ----

bool CombineGraphicsItem::recalculateRect(QRect &rect)
{
    // Cleared first, so each early return leaves a null rect, which is what updateRect tests
    // instead of the return value.
    rect = QRect();
    const int n = mModel ? mModel->rowCount() : 0;
    if (n < 1)
        return false;

    QVector<CombineCell> cells(n);
    // The first picture's sides serve the "first" size rule and the largest sides serve
    // "original", so both are gathered before any cell can be placed.
    qint64 w1 = 0, h1 = 0, wMax = 0, hMax = 0;
    for (int row = 0; row < n; ++row) {
        const CombineListItem *item = mModel->item(row);
        const QSize size = item->size();
        cells[row].size = size;
        if (row == 0) {
            w1 = size.width();
            h1 = size.height();
        }
        wMax = qMax<qint64>(wMax, size.width());
        hMax = qMax<qint64>(hMax, size.height());
    }

    const qint64 m = mMargin;
    const qint64 s = mSpacing;
    const qint64 t = _titleHeight();
    qint64 outW = 0, outH = 0;
    if (mCombineType == Horizontal) {
        // c is the height shared by the whole strip, inside which each cell is centred vertically.
        const qint64 c = mSizeType == CustomSize ? mHorizontalHeight : mSizeType == OriginalSize ? hMax : h1;
        qint64 x = m;
        for (CombineCell &cell : cells) {
            // A side below 1 counts as 1, which keeps the divisions below from dividing by zero.
            const qint64 w = qMax(1, cell.size.width()), h = qMax(1, cell.size.height());
            if (mSizeType == CustomSize) {
                // The width follows the picture's proportions, rounded down: a 1600 by 900 picture
                // at height 500 becomes 500 * 1600 / 900 = 888 wide.
                cell.width = mHorizontalHeight * w / h;
                cell.height = mHorizontalHeight;
            } else if (mSizeType == OriginalSize) {
                cell.width = w;
                cell.height = h;
            } else {
                cell.width = h1 * w / h;
                cell.height = h1;
            }
            cell.left = x;
            cell.top = m + (c - cell.height) / 2;
            x += cell.width + s;
        }
        // The loop leaves one spacing too many after the last cell. With margin 10, spacing 5 and
        // two cells 100 wide, x ends at 220, and 220 - 5 + 10 = 225.
        outW = qMax<qint64>(1, x - s + m);
        // All cells share one row, so the title height is added once; the other two layouts add it
        // for each row.
        outH = c + t + 2 * m;
    } else if (mCombineType == Checker) {
        const qint64 tw = mSizeType == CustomSize ? mCheckerSize.width() : mSizeType == OriginalSize ? wMax : w1;
        const qint64 th = mSizeType == CustomSize ? mCheckerSize.height() : mSizeType == OriginalSize ? hMax : h1;
        // Never more columns than pictures, so 3 pictures with a column count of 5 make a grid 3
        // wide without empty slots at the right.
        const int k = qMin(qMax(1, mColumnCount), n);
        // Division rounded up: 7 pictures in 3 columns give (7 + 2) / 3 = 3 rows.
        const int r = (n + k - 1) / k;
        for (int i = 0; i < n; ++i) {
            CombineCell &cell = cells[i];
            if (mSizeType == CustomSize) {
                cell.width = tw;
                cell.height = th;
            } else if (mSizeType == OriginalSize) {
                cell.width = cell.size.width();
                cell.height = cell.size.height();
            } else {
                cell.width = w1;
                cell.height = h1;
            }
            const int column = i % k;
            const int gridRow = i / k;
            // Slots are tw by th and a smaller cell is centred in its slot. With 3 columns,
            // picture 4 (counting from 0) lands in column 1, row 1. Each grid row also reserves
            // the title height under its slots.
            cell.left = m + (tw - cell.width) / 2 + column * (tw + s);
            cell.top = m + (th - cell.height) / 2 + gridRow * (th + t + s);
        }
        const qint64 gridW = k * (tw + s) - s;
        const qint64 gridH = r * (th + t + s) - s;
        outW = 2 * m + (gridW > 0 ? gridW : 1);
        outH = 2 * m + (gridH > 0 ? gridH : 1);
    } else {
        const qint64 c = mSizeType == CustomSize ? mVerticalWidth : mSizeType == OriginalSize ? wMax : w1;
        qint64 y = m;
        for (CombineCell &cell : cells) {
            const qint64 w = qMax(1, cell.size.width()), h = qMax(1, cell.size.height());
            if (mSizeType == CustomSize) {
                cell.width = mVerticalWidth;
                // The same proportion rule turned round: 1600 by 900 at width 500 becomes 900 *
                // 500 / 1600 = 281 high.
                cell.height = h * mVerticalWidth / w;
            } else if (mSizeType == OriginalSize) {
                cell.width = w;
                cell.height = h;
            } else {
                cell.width = w1;
                cell.height = h * w1 / w;
            }
            cell.left = m + (c - cell.width) / 2;
            cell.top = y;
            // Each picture has its own title below it, so the title height is added at every step
            // down.
            y += cell.height + t + s;
        }
        outW = c + 2 * m;
        outH = qMax<qint64>(1, y - s + m);
    }

    // Sides an int cannot hold (nor QRect, whose right is left + width - 1) are laid
    // out as nothing.
    const qint64 limit = std::numeric_limits<int>::max();
    if (outW > limit || outH > limit)
        return false;
    // Cells reach the model only after both sides have passed the limit, so a failed layout leaves
    // the stored rectangles as they were. They are relative to the layout's top left, not to the
    // item's origin.
    for (int row = 0; row < n; ++row) {
        const CombineCell &cell = cells.at(row);
        mModel->setData(mModel->index(row, 0), QRect(int(cell.left), int(cell.top), int(cell.width), int(cell.height)),
                        CombineListModel::RectRole);
    }
    rect = QRect(0, 0, int(outW), int(outH));
    return true;
}

void CombineGraphicsItem::updateRect(int code)
{
    QRect rect;
    recalculateRect(rect);
    if (!rect.isNull()) {
        const int w = rect.right() - rect.left() + 1;
        const int h = rect.bottom() - rect.top() + 1;
        // Puts the item's origin at the middle of the picture: a width of 1001 runs from -500 to
        // 500.
        rect.translate(-(w / 2), -(h / 2));
    }
    if (rect != mRect) {
        // QGraphicsItem requires this call before boundingRect changes, and boundingRect is
        // computed from mRect; the other way round the scene's index would go stale.
        prepareGeometryChange();
        mRect = rect;
    }
    // Needed even when the outer rectangle is unchanged, since swapping two pictures of equal size
    // alters only the content. itemChanged is likewise emitted every time.
    update();
    Q_EMIT itemChanged(mRect, code);
}

// ---- painting ----

void CombineGraphicsItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    // Shifts the exposed part into layout coordinates. toAlignedRect rounds outwards, so partly
    // exposed pixels are painted too.
    const QRect area = exposedRect.toAlignedRect().translated(-mRect.topLeft());
    painter->save();
    painter->translate(mRect.topLeft());
    paintRect(painter, area, true);
    painter->restore();
}

// The painter must already have its origin at the layout's top left. frames is true for the
// screen, where selection frames are drawn and scaled pictures are kept, and false for rendered
// output.
void CombineGraphicsItem::paintRect(QPainter *painter, const QRectF &area, bool frames)
{
    const int t = _titleHeight();
    QFont font = CoFix::fixFontStretch(mTitleTextFont);
    // QFont needs a pixel size above 0, so the height is raised to 1 when there is no title strip.
    font.setPixelSize(qMax(1, t));

    const int outW = mRect.right() - mRect.left() + 1;
    const int outH = mRect.bottom() - mRect.top() + 1;
    painter->setOpacity(mBackgroundBrush.opacity() / 255.0);
    QBrush brush = mBackgroundBrush.qBrush(QSizeF(outW, outH), QSizeF(-1, -1));
    // The translation is applied after the brush's own transform, so the brush's origin falls at
    // the middle of the output.
    brush.setTransform(brush.transform() * QTransform::fromTranslate(outW / 2, outH / 2));
    painter->fillRect(area, brush);
    // The opacity belongs to the background alone; without this reset the pictures and titles
    // would be drawn translucent as well.
    painter->setOpacity(1.0);

    if (!mModel)
        return;
    const int n = mModel->rowCount();
    for (int row = 0; row < n; ++row) {
        const CombineListItem *item = mModel->item(row);
        const QRect cell = item->rect;
        const int cw = cell.width();
        const int ch = cell.height();
        // Rounding down can leave a cell without height: a 2000 by 1 picture at width 500 gets 500
        // / 2000 = 0. It is skipped here, though the layout still counts its spacing.
        if (cw < 1 || ch < 1)
            continue;
        // The test includes the title strip, so a row is repainted even if only its title is
        // exposed.
        const QRectF withTitle(cell.left(), cell.top(), cw, ch + t);
        if (!withTitle.intersects(area))
            continue;

        QImage image;
        const QModelIndex index = mModel->index(row, 0);
        // The cached copy counts only while its recorded size equals the cell, so a layout that
        // resizes the cell makes the old copy miss without an explicit reset.
        if (item->cacheSize == QSize(cw, ch) && !item->cacheImage.isNull()) {
            image = item->cacheImage;
        } else {
            image = item->cellPicture(QSize(cw, ch));
            // Only the screen keeps the scaled copies: a picture rendered whole holds
            // one cell's copy at a time.
            if (frames) {
                mModel->setData(index, image, CombineListModel::CacheImageRole);
                mModel->setData(index, QSize(cw, ch), CombineListModel::CacheSizeRole);
            }
        }

        painter->save();
        if (mRound > 0) {
            // mRound is a percentage of half the shorter side: in a 200 by 100 cell, 100 gives
            // radius 50 and 50 gives radius 25.
            const float radius = float(mRound) * float(qMin(cw, ch)) / 200.0f;
            QPainterPath clip;
            clip.addRoundedRect(QRectF(cell.left(), cell.top(), cw, ch), radius, radius, Qt::AbsoluteSize);
            painter->setClipPath(clip, Qt::ReplaceClip);
        }
        QRect source(0, 0, image.width(), image.height());
        if (mCombineType == Checker) {
            // Grid cells may differ in proportion from the picture, so the largest centred part
            // with the cell's shape is drawn. For a 1600 by 900 image and a square cell that is
            // 900 by 900 starting at x = 350. In the strips the cell already follows the picture,
            // and the whole image is used.
            const QSize fit = QSize(cw, ch).scaled(image.size(), Qt::KeepAspectRatio);
            source = QRect((image.width() - fit.width()) / 2, (image.height() - fit.height()) / 2, fit.width(),
                           fit.height());
        }
        painter->drawImage(QRectF(cell.left(), cell.top(), cw, ch), image, source);

        if (t > 0) {
            // A tenth of the strip's height separates picture and text: a height of 20 leaves a
            // gap of 2 and 18 for the title.
            const float gap = 0.1f * float(t);
            const qreal h = qreal(float(t) - gap);
            const QRectF titleRect(cell.left(), cell.top() + ch - 1 + gap, cw, h);
            // Replaces the rounded clip of the picture, which would otherwise hide the title, as
            // it lies below the cell.
            painter->setClipRect(titleRect, Qt::ReplaceClip);
            painter->translate(titleRect.topLeft());
            // Scales the font's full line height to the space left: a line of 24 in a space of 18
            // gives 0.75. From here on lengths are in unscaled font units, hence cw / k and h / k
            // below.
            const qreal k = qreal(float(h / QFontMetricsF(font).height()));
            painter->scale(k, k);
            QPainterPath path;
            path.addText(0, 0, font, item->title);
            const QRectF box = path.boundingRect();
            // addText puts the baseline at 0, so the box's own offset is taken off before
            // centring. A title wider than the cell sticks out equally on both sides and is cut by
            // the clip.
            painter->translate((cw / k - box.width()) / 2 - box.x(), (h / k - box.height()) / 2 - box.y());
            painter->setPen(Qt::NoPen);
            painter->fillPath(path, mTitleTextColor);
        }
        // Drops the clip, translation and title scale, so the selection frame is drawn in layout
        // coordinates again.
        painter->restore();

        if (frames && mSelectionModel && mSelectionModel->isSelected(index)) {
            painter->save();
            const double zoom = mView && mView->zoom() > 0 ? mView->zoom() : 1.0;
            // Dividing by the zoom keeps the line the same width on screen: at zoom 2 the pen is 3
            // units wide.
            QPen pen(QColor(0, 204, 255), 6.0 / zoom);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->setRenderHint(QPainter::Antialiasing, false);
            // The pen is centred on the cell's edge; the clip cuts off nearly all of its outer
            // half, so the frame does not spread over neighbouring cells.
            painter->setClipRect(QRectF(cell.left() - 0.5, cell.top() - 0.5, cw + 1, ch + t + 1), Qt::ReplaceClip);
            painter->drawRect(QRect(cell.left(), cell.top(), cw, ch + t));
            painter->restore();
        }
    }
}

// Shrinks a size, keeping its proportions as far as whole pixels allow, until both the side limit
// and the byte limit at 4 bytes per pixel hold. A size within both limits comes back unchanged, an
// empty one as an invalid QSize.
QSize CombineGraphicsItem::outputSize(const QSize &size)
{
    if (size.width() < 1 || size.height() < 1)
        return QSize();
    QSize out = size;
    if (out.width() > kMaxOutputSide || out.height() > kMaxOutputSide)
        out = out.scaled(kMaxOutputSide, kMaxOutputSide, Qt::KeepAspectRatio);
    if (qint64(out.width()) * out.height() * 4 > kMaxOutputBytes) {
        // Area grows with the square of the scale, hence the root: a picture with four times the
        // allowed pixels gets f = 0.5 on each side.
        const double f = std::sqrt(double(kMaxOutputBytes / 4) / (double(out.width()) * out.height()));
        out = QSize(qMax(1, int(out.width() * f)), qMax(1, int(out.height() * f)));
        // Catches what rounding or the minimum of 1 may leave above the byte limit.
        while (qint64(out.width()) * out.height() * 4 > kMaxOutputBytes)
            out = QSize(qMax(1, out.width() - 1), qMax(1, out.height() - 1));
    }
    return out;
}

// Returns a null image when there is no layout or when the image cannot be allocated, so callers
// have to test for it.
QImage CombineGraphicsItem::renderImage()
{
    const QRectF bounds = boundingRect();
    const int w = qRound(bounds.width());
    const int h = qRound(bounds.height());
    const QSize size = outputSize(QSize(w, h));
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    // A new QImage holds uninitialised pixels, and a translucent background would let them show
    // through.
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (size != QSize(w, h)) {
        // The smaller ratio makes both sides fit after rounding. Only the painter is scaled;
        // paintRect still works with the full w by h layout.
        const double scale = qMin(double(size.width()) / w, double(size.height()) / h);
        painter.scale(scale, scale);
    }
    paintRect(&painter, QRectF(0, 0, w, h), false);
    painter.end();
    return image;
}

// ---- geometry of rows and presses ----

QRectF CombineGraphicsItem::rectOfIndex(const QModelIndex &index) const
{
    // An index that is invalid or belongs to another model gives an empty rectangle. Otherwise the
    // result is in item coordinates and includes the title strip.
    const CombineListItem *item = mModel && index.isValid() && index.model() == mModel ? mModel->item(index.row()) : nullptr;
    if (!item)
        return QRectF(0, 0, 0, 0);
    return QRectF(mRect.left() + item->rect.left(), mRect.top() + item->rect.top(), item->rect.width(),
                  item->rect.height() + _titleHeight());
}

QRectF CombineGraphicsItem::titleRectOfIndex(const QModelIndex &index) const
{
    const CombineListItem *item = mModel && index.isValid() && index.model() == mModel ? mModel->item(index.row()) : nullptr;
    if (!item)
        return QRectF(0, 0, 0, 0);
    // QRect's bottom is top + height - 1, so the strip starts on the cell's last pixel row, the
    // same base line paintRect uses before adding its gap.
    return QRectF(mRect.left() + item->rect.left(), mRect.top() + item->rect.bottom(), item->rect.width(),
                  _titleHeight());
}

// Handles only left and right presses. A press on a cell or its title emits the row and returns
// true; one elsewhere emits an invalid index and returns false, so listeners still learn of a
// press on empty canvas.
bool CombineGraphicsItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mSelectionModel || !mModel || event->type() != QEvent::GraphicsSceneMousePress ||
        (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return false;
    // From the scene to the item, then to layout coordinates, in which the model's rectangles are
    // kept.
    const QPointF local = mapFromScene(event->scenePos()) - QPointF(mRect.topLeft());
    const QPoint p(qRound(local.x()), qRound(local.y()));
    const int t = _titleHeight();
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QRect cell = mModel->item(row)->rect;
        if (QRect(cell.left(), cell.top(), cell.width(), cell.height() + t).contains(p)) {
            Q_EMIT itemClicked(mModel->index(row, 0), event->button(), event->scenePos());
            return true;
        }
    }
    Q_EMIT itemClicked(QModelIndex(), event->button(), event->scenePos());
    return false;
}

// ---- settings ----

void CombineGraphicsItem::setCombineType(int combineType)
{
    // The range test also protects the name table, which is indexed with this value below.
    if (combineType < Vertical || combineType > Checker || combineType == mCombineType)
        return;
    mCombineType = combineType;
    updateRect(CombineTypeChanged);
    CoConfig::setValue(QLatin1String(kCombineTypeKey), QLatin1String(kCombineTypeNames[combineType]));
}

void CombineGraphicsItem::setColumnCount(int columnCount)
{
    // The layout divides by the column count: what is not a column count never reaches it.
    columnCount = qBound(kMinColumns, columnCount, kMaxColumns);
    // Compared after clamping, so a value beyond the limit causes no new layout when the limit is
    // already set.
    if (columnCount == mColumnCount)
        return;
    mColumnCount = columnCount;
    updateRect(ColumnCountChanged);
    CoConfig::setValue(QLatin1String(kColumnCountKey), columnCount);
}

void CombineGraphicsItem::setSizeType(int sizeType)
{
    if (sizeType < CustomSize || sizeType > FirstSize || sizeType == mSizeType)
        return;
    mSizeType = sizeType;
    updateRect(SizeTypeChanged);
    CoConfig::setValue(QLatin1String(kSizeTypeKey), QLatin1String(kSizeTypeNames[sizeType]));
}

void CombineGraphicsItem::setVerticalWidth(int width)
{
    if (width < 1 || width == mVerticalWidth)
        return;
    mVerticalWidth = width;
    updateRect(CustomSizeChanged);
    CoConfig::setValue(QLatin1String(kVerticalWidthKey), width);
}

void CombineGraphicsItem::setHorizontalHeight(int height)
{
    if (height < 1 || height == mHorizontalHeight)
        return;
    mHorizontalHeight = height;
    updateRect(CustomSizeChanged);
    CoConfig::setValue(QLatin1String(kHorizontalHeightKey), height);
}

void CombineGraphicsItem::setCheckerSize(QSize size)
{
    if (size.width() < 1 || size.height() < 1 || size == mCheckerSize)
        return;
    mCheckerSize = size;
    updateRect(CustomSizeChanged);
    // This form must stay in step with _readSettings, which splits the text at the comma.
    CoConfig::setValue(QLatin1String(kCheckerSizeKey), QStringLiteral("%1,%2").arg(size.width()).arg(size.height()));
}

void CombineGraphicsItem::setMargin(int margin)
{
    if (margin < 0 || margin == mMargin)
        return;
    mMargin = margin;
    updateRect(MarginChanged);
    CoConfig::setValue(QLatin1String(kMarginKey), margin);
}

void CombineGraphicsItem::setSpacing(int spacing)
{
    if (spacing < 0 || spacing == mSpacing)
        return;
    mSpacing = spacing;
    updateRect(SpacingChanged);
    CoConfig::setValue(QLatin1String(kSpacingKey), spacing);
}

void CombineGraphicsItem::setRound(int round)
{
    round = qBound(0, round, 100);
    if (round == mRound)
        return;
    mRound = round;
    // Rounding only clips the pictures and moves no cell, so a repaint is enough and itemChanged
    // is not emitted.
    update();
    CoConfig::setValue(QLatin1String(kRoundKey), round);
    Q_EMIT lookChanged();
}

void CombineGraphicsItem::setBackgroundBrush(CoBrush brush)
{
    if (!(brush != mBackgroundBrush))
        return;
    mBackgroundBrush = brush;
    update();
    CoConfig::setValue(QLatin1String(kBackgroundBrushKey), brush.save());
    Q_EMIT lookChanged();
}

void CombineGraphicsItem::setTitleTextEnabled(bool enabled)
{
    if (enabled == mTitleTextEnabled)
        return;
    mTitleTextEnabled = enabled;
    // The title height is part of the cell positions and of the total size, so switching titles
    // needs a new layout, not just a repaint.
    updateRect(TitleChanged);
    CoConfig::setValue(QLatin1String(kTitleTextEnabledKey), enabled);
}

void CombineGraphicsItem::setTitleTextFont(QFont font)
{
    if (font.family() == mTitleTextFont.family())
        return;
    // Only the family is taken over; size, weight and style of the given font are dropped, and the
    // height comes from the title size. That is why the test above compares families alone.
    mTitleTextFont = QFont(font.family());
    update();
    CoConfig::setValue(QLatin1String(kTitleTextFontKey), font.family());
    Q_EMIT lookChanged();
}

void CombineGraphicsItem::setTitleTextSize(int size)
{
    size = qMax(1, size);
    if (size == mTitleTextSize)
        return;
    mTitleTextSize = size;
    updateRect(TitleChanged);
    CoConfig::setValue(QLatin1String(kTitleTextSizeKey), size);
}

void CombineGraphicsItem::setTitleTextColor(QColor color)
{
    if (color == mTitleTextColor)
        return;
    mTitleTextColor = color;
    update();
    // rgba keeps the alpha value, which fromRgba restores on reading.
    CoConfig::setValue(QLatin1String(kTitleTextColorKey), color.rgba());
    Q_EMIT lookChanged();
}

// Repaints without a new layout or a signal; cached pictures whose size still fits are used again.
void CombineGraphicsItem::invalidate()
{
    update();
}

void CombineGraphicsItem::onFileOrderChanged()
{
    updateRect(OrderChanged);
}

// The count passed by the signal is ignored, as recalculateRect asks the model for its row count.
void CombineGraphicsItem::onFileRowCountChanged(int)
{
    updateRect(RowCountChanged);
}

void CombineGraphicsItem::onSelectionChanged()
{
    // Selection shows only in the frames drawn by paintRect, so no cell has to move.
    update();
}

/*
 * Lays photos out in a grid of cells on pages, shows those pages stacked on the canvas and draws
 * the same pages on a printer. Setters change the layout record mL, store the option and call
 * updateRect() when the grid may change, or invalidate() when only the look does. updateRect()
 * recomputes the grid in millimetres and then the item's rectangle in preview pixels. Painting,
 * mouse hits and printing turn the millimetres into pixels at their own resolution. A print job
 * runs between preparePrint() and printFinished() on a snapshot of layout and photos, so changes
 * made meanwhile do not reach it.
 */
#include "PrintGraphicsItem.h"

#include "CoConfig.h"
#include "CoFix.h"
#include "CoParallel.h"
#include "GraphicsView.h"
#include "PrintListModel.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QPainterPath>
#include <QThread>
#include <cmath>

namespace {

const char kLayoutModeKey[] = "Print/LayoutMode";
const char kPresetWidthKey[] = "Print/PortraitPresetWidth";
const char kPresetHeightKey[] = "Print/PortraitPresetHeight";
const char kCustomWidthKey[] = "Print/PortraitCustomWidth";
const char kCustomHeightKey[] = "Print/PortraitCustomHeight";
const char kSizeKey[] = "Print/PortraitSize";
const char kOrientationKey[] = "Print/PortraitOrientation";
const char kTileWidthKey[] = "Print/ThumbnailWidth";
const char kTileHeightKey[] = "Print/ThumbnailHeight";
const char kSpacingKey[] = "Print/Spacing";
const char kScaleModeKey[] = "Print/ScaleMode";
const char kScaleDpiKey[] = "Print/ScaleDpi";
const char kAutoRotateKey[] = "Print/AutoRotate";
const char kCellBorderKey[] = "Print/CellBorder";
const char kTitleEnabledKey[] = "Print/TitleTextEnabled";
const char kTitleFontKey[] = "Print/TitleTextFont";
const char kTitleSizeKey[] = "Print/TitleTextSize";
const char kTitleColorKey[] = "Print/TitleTextColor";

// The stored names, indexed by enum value. Their order has to match LayoutMode and ScaleMode,
// because the code converts between name and mode by position.
const char *const kLayoutModeNames[] = {"size", "tile", "1x1"};
const char *const kScaleModeNames[] = {"Fill", "Fit", "Stretch", "Dpi"};

const QSizeF kDefaultCell(40, 50);

// itemClicked carries the button through queued connections too.
const int kMouseButtonType = qRegisterMetaType<Qt::MouseButton>("Qt::MouseButton");

QString key(const char *name)
{
    return QLatin1String(name);
}

// A whole tenth of a millimetre, cut towards zero.
double cutToTenth(double mm)
{
    // 62.66 becomes 62.6. Cutting instead of rounding keeps the cells of a tile grid from adding
    // up to more than the printable area.
    return std::trunc(mm * 10.0) / 10.0;
}

QSizeF readCell(const char *widthKey, const char *heightKey)
{
    const QSizeF size(CoConfig::doubleValue(key(widthKey), kDefaultCell.width()),
                      CoConfig::doubleValue(key(heightKey), kDefaultCell.height()));
    // One bad side discards both, so a cell is not made of one stored and one default side. A NaN
    // fails the comparison and is refused too.
    const auto valid = [](double side) {
        return side > 0 && side <= PrintGraphicsItem::kMaxCellSide;
    };
    return valid(size.width()) && valid(size.height()) ? size : kDefaultCell;
}

// A stored number outside its bounds (another version, or edited) reads as the default.
int boundedInt(const char *name, int defaultValue, int minimum, int maximum)
{
    const int value = CoConfig::intValue(key(name), defaultValue);
    return value >= minimum && value <= maximum ? value : defaultValue;
}

bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    // qFuzzyCompare is relative and matches 0 only with 0 itself, so one is added to each value to
    // let an edge at 0 equal one that is off by a rounding error.
    return qFuzzyCompare(a.x() + 1, b.x() + 1) && qFuzzyCompare(a.y() + 1, b.y() + 1) &&
           qFuzzyCompare(a.width() + 1, b.width() + 1) && qFuzzyCompare(a.height() + 1, b.height() + 1);
}

QPen cosmeticPen(const QColor &color)
{
    QPen pen(color);
    // A cosmetic pen ignores the painter's scaling, so lines drawn with it stay one device pixel
    // wide at any zoom.
    pen.setCosmetic(true);
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

PrintGraphicsItem::PrintGraphicsItem(GraphicsView *view, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mView(view)
{
    Q_UNUSED(kMouseButtonType);
    setOffScreenBufferEnabled(true);
    mPageLayout.setUnits(QPageLayout::Millimeter);
    _readSettings();
    mPreviewDpi = 72;
}

PrintGraphicsItem::~PrintGraphicsItem() = default;

void PrintGraphicsItem::_readSettings()
{
    const QString layout = CoConfig::stringValue(key(kLayoutModeKey), QStringLiteral("size"));
    // Both names are read as the tile layout, though setLayoutMode() writes only the first. An
    // unknown name ends in the size layout.
    if (layout == QLatin1String("tile") || layout == QLatin1String("thumbnail"))
        mL.layoutMode = TileLayout;
    else if (layout == QLatin1String("1x1"))
        mL.layoutMode = OneLayout;
    else
        mL.layoutMode = SizeLayout;
    mL.presetCell = readCell(kPresetWidthKey, kPresetHeightKey);
    mL.customCell = readCell(kCustomWidthKey, kCustomHeightKey);
    mL.customSize = CoConfig::stringValue(key(kSizeKey), QStringLiteral("preset")) == QLatin1String("custom");
    mL.orientation = CoConfig::stringValue(key(kOrientationKey), QStringLiteral("portrait")) ==
                             QLatin1String("landscape")
                         ? Landscape
                         : Portrait;
    mL.tiles = QSize(boundedInt(kTileWidthKey, 2, 1, kMaxTiles), boundedInt(kTileHeightKey, 2, 1, kMaxTiles));
    mL.spacing = boundedInt(kSpacingKey, 1, 0, kMaxSpacing);
    const QString scale = CoConfig::stringValue(key(kScaleModeKey), QStringLiteral("Fill"));
    // Fill stands unless a name matches: ImageFull is read as Fit, and the loop finds the regular
    // names by position.
    mL.scaleMode = FillScale;
    if (scale == QLatin1String("ImageFull"))
        mL.scaleMode = FitScale;
    for (int i = 0; i < 4; ++i)
        if (scale == QLatin1String(kScaleModeNames[i]))
            mL.scaleMode = ScaleMode(i);
    mL.scaleDpi = boundedInt(kScaleDpiKey, 72, kMinScaleDpi, kMaxScaleDpi);
    mL.autoRotate = CoConfig::value(key(kAutoRotateKey), false).toBool();
    mL.cellBorder = CoConfig::value(key(kCellBorderKey), false).toBool();
    mL.titleEnabled = CoConfig::value(key(kTitleEnabledKey), false).toBool();
    mL.titleFont = QFont(CoConfig::stringValue(key(kTitleFontKey), QStringLiteral("Helvetica")));
    mL.titleSize = boundedInt(kTitleSizeKey, 12, 1, kMaxTitleTextSize);
    mL.titleColor = QColor::fromRgba(CoConfig::uintValue(key(kTitleColorKey), 0xff000000u));
    // The title height is derived, not stored, so it has to be worked out after the title switch
    // and size are read.
    updateTitleHeight();
}

void PrintGraphicsItem::setListModel(PrintListModel *model)
{
    // The old model is cut off first, so that its later changes no longer move the grid. The grid
    // is not recomputed here; it follows with the next updateRect().
    if (mModel)
        disconnect(mModel, nullptr, this, nullptr);
    mModel = model;
    if (model) {
        connect(model, &PrintListModel::orderChanged, this, &PrintGraphicsItem::onFileOrderChanged);
        connect(model, &PrintListModel::rowCountChanged, this, &PrintGraphicsItem::onFileRowCountChanged);
    }
}

void PrintGraphicsItem::setSelectionModel(QItemSelectionModel *selectionModel)
{
    if (mSelection)
        disconnect(mSelection, nullptr, this, nullptr);
    mSelection = selectionModel;
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &PrintGraphicsItem::onSelectionChanged);
}

void PrintGraphicsItem::setPageLayout(const QPageLayout &layout, int dpi)
{
    mPageLayout = layout;
    mPageLayout.setUnits(QPageLayout::Millimeter);
    // Held to at least 1, so that the page size in pixels does not collapse to 0.
    mPreviewDpi = qMax(1, dpi);
    updateRect(PageLayoutChanged);
}

int PrintGraphicsItem::_pageGap() const
{
    // A twentieth of the page height: an A4 page at 72 dpi is 842 pixels high and gets a gap of
    // 42, so pages follow each other every 884 pixels.
    return qRound(0.05 * mPageLayout.fullRectPixels(mPreviewDpi).height());
}

QSize PrintGraphicsItem::pagePixelSize(bool withGap) const
{
    const QRect full = mPageLayout.fullRectPixels(mPreviewDpi);
    return QSize(full.width(), full.height() + (withGap ? _pageGap() : 0));
}

// ---- Setters

void PrintGraphicsItem::setLayoutMode(LayoutMode mode)
{
    // The range check also guards the name table, which is indexed with mode below.
    if (mode == mL.layoutMode || mode < SizeLayout || mode > OneLayout)
        return;
    mL.layoutMode = mode;
    CoConfig::setValue(key(kLayoutModeKey), QLatin1String(kLayoutModeNames[mode]));
    updateRect(CellChanged);
}

void PrintGraphicsItem::setCellSize(const QSizeF &size, bool custom)
{
    // Written as not greater than 0 so that a NaN side is refused as well.
    if (!(size.width() > 0) || !(size.height() > 0) || size.width() > kMaxCellSide || size.height() > kMaxCellSide)
        return;
    bool changed = false;
    if (custom != mL.customSize) {
        mL.customSize = custom;
        CoConfig::setValue(key(kSizeKey), custom ? QStringLiteral("custom") : QStringLiteral("preset"));
        changed = true;
    }
    // Preset and custom sizes are kept apart, so choosing one does not overwrite the other.
    QSizeF &stored = custom ? mL.customCell : mL.presetCell;
    if (!qFuzzyCompare(stored.width(), size.width()) || !qFuzzyCompare(stored.height(), size.height())) {
        stored = size;
        CoConfig::setValue(key(custom ? kCustomWidthKey : kPresetWidthKey), size.width());
        CoConfig::setValue(key(custom ? kCustomHeightKey : kPresetHeightKey), size.height());
        changed = true;
    }
    if (changed)
        updateRect(CellChanged);
}

void PrintGraphicsItem::setCellOrientation(Orientation orientation)
{
    if (orientation == mL.orientation)
        return;
    // The stored cell size is left alone; _computeGrid() swaps its sides when they do not fit the
    // orientation.
    mL.orientation = orientation;
    CoConfig::setValue(key(kOrientationKey),
                       orientation == Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    updateRect(CellChanged);
}

void PrintGraphicsItem::setTileSize(const QSize &size)
{
    const QSize bounded(qBound(1, size.width(), kMaxTiles), qBound(1, size.height(), kMaxTiles));
    if (bounded == mL.tiles)
        return;
    mL.tiles = bounded;
    CoConfig::setValue(key(kTileWidthKey), bounded.width());
    CoConfig::setValue(key(kTileHeightKey), bounded.height());
    updateRect(CellChanged);
}

void PrintGraphicsItem::setSpacing(int spacing)
{
    spacing = qBound(0, spacing, kMaxSpacing);
    if (spacing == mL.spacing)
        return;
    mL.spacing = spacing;
    CoConfig::setValue(key(kSpacingKey), spacing);
    updateRect(SpacingChanged);
}

void PrintGraphicsItem::setScaleMode(ScaleMode mode, int dpi)
{
    if (mode < FillScale || mode > DpiScale)
        return;
    // The resolution is bounded and stored in each mode, though only DpiScale uses it.
    dpi = qBound(int(kMinScaleDpi), dpi, int(kMaxScaleDpi));
    if (mode == mL.scaleMode && dpi == mL.scaleDpi)
        return;
    mL.scaleMode = mode;
    mL.scaleDpi = dpi;
    CoConfig::setValue(key(kScaleModeKey), QLatin1String(kScaleModeNames[mode]));
    CoConfig::setValue(key(kScaleDpiKey), dpi);
    updateRect(ScaleModeChanged);
}

void PrintGraphicsItem::setAutoRotate(bool on)
{
    if (on == mL.autoRotate)
        return;
    mL.autoRotate = on;
    CoConfig::setValue(key(kAutoRotateKey), on);
    // Turning photos inside their cells leaves the grid as it is, so a repaint is enough and no
    // itemChanged is emitted.
    invalidate();
}

void PrintGraphicsItem::setCellBorder(bool on)
{
    if (on == mL.cellBorder)
        return;
    mL.cellBorder = on;
    CoConfig::setValue(key(kCellBorderKey), on);
    invalidate();
}

void PrintGraphicsItem::setTitleTextEnabled(bool on)
{
    if (on == mL.titleEnabled)
        return;
    mL.titleEnabled = on;
    CoConfig::setValue(key(kTitleEnabledKey), on);
    // The height must be renewed before updateRect(), since the size layout adds it to each cell.
    updateTitleHeight();
    updateRect(TitleChanged);
}

void PrintGraphicsItem::setTitleTextFont(const QFont &font)
{
    if (font.family() == mL.titleFont.family())
        return;
    // Only the family is taken over; the size comes from mL.titleSize, and other attributes of the
    // given font are dropped.
    mL.titleFont = QFont(font.family());
    CoConfig::setValue(key(kTitleFontKey), font.family());
    invalidate();
}

void PrintGraphicsItem::setTitleTextSize(int size)
{
    size = qBound(1, size, int(kMaxTitleTextSize));
    if (size == mL.titleSize)
        return;
    mL.titleSize = size;
    CoConfig::setValue(key(kTitleSizeKey), size);
    updateTitleHeight();
    updateRect(TitleChanged);
}

void PrintGraphicsItem::setTitleTextColor(const QColor &color)
{
    // Compared as rgba values because QColor's own comparison also looks at the colour model.
    if (color.rgba() == mL.titleColor.rgba())
        return;
    mL.titleColor = color;
    CoConfig::setValue(key(kTitleColorKey), uint(color.rgba()));
    invalidate();
}

double PrintGraphicsItem::updateTitleHeight()
{
    // Points to millimetres: 12 points give 12 * 25.4 / 72 = 4.23 mm. It is 0 while titles are
    // off, so no room is taken.
    mL.titleHeight = mL.titleEnabled ? mL.titleSize * 25.4 / 72.0 : 0.0;
    return mL.titleHeight;
}

// ---- Layout

void PrintGraphicsItem::_computeGrid()
{
    // Lengths here are millimetres, which makes the grid the same for preview and print; a
    // resolution comes in only when cells are placed.
    const QRectF printable = mPageLayout.paintRect(QPageLayout::Millimeter);
    const double pw = printable.width();
    const double ph = printable.height();
    const int s = mL.spacing;
    mL.photos = mModel ? mModel->rowCount() : 0;
    switch (mL.layoutMode) {
    case OneLayout:
        mL.cell = QSizeF(cutToTenth(qMax(0.0, pw)), cutToTenth(qMax(0.0, ph)));
        mL.rows = mL.columns = 1;
        break;
    case TileLayout: {
        const int c = mL.tiles.width();
        const int r = mL.tiles.height();
        // What the gaps leave is shared evenly: 2 columns on 190 mm with 1 mm spacing get (190 -
        // 1) / 2 = 94.5 mm each. If the gaps alone exceed the page, the side becomes 0.
        const double w = (pw - (c - 1) * s) / c;
        const double h = (ph - (r - 1) * s) / r;
        mL.cell = QSizeF(cutToTenth(qMax(0.0, w)), cutToTenth(qMax(0.0, h)));
        mL.columns = qMax(1, c);
        mL.rows = qMax(1, r);
        break;
    }
    case SizeLayout: {
        QSizeF size = mL.customSize ? mL.customCell : mL.presetCell;
        // The longer side runs across for landscape cells, down for portrait ones.
        const bool wide = size.width() > size.height();
        if ((mL.orientation == Landscape) != wide)
            size.transpose();
        const double t = mL.titleHeight;
        // Only this layout adds room for the caption below the photo; in the others the caption is
        // taken out of the cell when painting.
        mL.cell = QSizeF(size.width(), size.height() + t);
        // n cells need n - 1 gaps, hence the spacing added to both sides of the division. On 190 x
        // 277 mm, 40 x 50 mm cells with 1 mm spacing and no title give 191 / 41 = 4 columns and
        // 278 / 51 = 5 rows. A cell larger than the paper still gets one column and one row.
        mL.columns = qMax(1, int(std::trunc((pw + s) / (size.width() + s))));
        mL.rows = qMax(1, int(std::trunc((ph + s) / (size.height() + t + s))));
        break;
    }
    }
    const int perPage = mL.rows * mL.columns;
    // Rounded up: 45 photos at 20 per page take (45 + 19) / 20 = 3 pages. Without photos there are
    // no pages.
    mL.pages = perPage > 0 ? (mL.photos + perPage - 1) / perPage : 0;
}

// The code only tells receivers of itemChanged what changed; the work done here is the same for
// each reason.
void PrintGraphicsItem::updateRect(int code)
{
    _computeGrid();
    QRectF rect;
    double margin = mMargin;
    if (mL.pages > 0) {
        const QRect full = mPageLayout.fullRectPixels(mPreviewDpi);
        const int gap = _pageGap();
        // Room for the corner marks of paintPage(), which reach out from the printable area by at
        // most this much.
        margin = 0.3 * gap;
        const double total = double(full.height() + gap) * mL.pages;
        // The stack is centred on the item's origin: three A4 pages at 72 dpi take 3 * 884 = 2652
        // pixels and run from -1326 to 1326.
        rect = QRectF(-full.width() / 2.0, -total / 2.0, full.width(), total);
    }
    if (!fuzzyEqual(rect, mRect) || margin != mMargin) {
        // Must come before mRect and mMargin change, because the scene has to learn of the change
        // while boundingRect() still gives the old area.
        prepareGeometryChange();
        mRect = rect;
        mMargin = margin;
    }
    // Repainted even when the rectangle is the same, because the cells inside may have changed.
    update(boundingRect());
    Q_EMIT itemChanged(mRect, code);
}

QRectF PrintGraphicsItem::boundingRect() const
{
    return mRect.adjusted(-mMargin, -mMargin, mMargin, mMargin);
}

// k counts cells along the rows from 0: with 4 columns, cell 5 is the second cell of the second
// row. The layout is passed in so that the live one and a snapshot are placed alike.
QRectF PrintGraphicsItem::_cellRect(const Layout &layout, int k, double dpi, const QRectF &area) const
{
    const double cw = layout.cell.width() * dpi / 25.4;
    const double ch = layout.cell.height() * dpi / 25.4;
    const double sp = double(qRound64(double(layout.spacing) * dpi)) / 25.4;
    const int columns = qMax(1, layout.columns);
    const int rows = qMax(1, layout.rows);
    const double lx = area.width() - ((columns - 1) * sp + columns * cw);
    const double ly = area.height() - ((rows - 1) * sp + rows * ch);
    // Leftover space is split evenly: 4 cells of 40 mm with 1 mm gaps take 163 of 190 mm and start
    // 13.5 mm in. A grid larger than the area starts at its edge and runs over on the right or at
    // the bottom.
    const double ox = qMax(0.0, lx) * 0.5;
    const double oy = qMax(0.0, ly) * 0.5;
    return QRectF(area.x() + ox + (k % columns) * (cw + sp), area.y() + oy + (k / columns) * (ch + sp), cw, ch);
}

QRectF PrintGraphicsItem::rectOfIndex(const QModelIndex &index) const
{
    // A row that the last grid did not count has no cell yet and yields an empty rectangle.
    if (!index.isValid() || index.row() < 0 || index.row() >= mL.photos || cellPerPage() <= 0)
        return QRectF();
    const QRect full = mPageLayout.fullRectPixels(mPreviewDpi);
    const QRect paintRect = mPageLayout.paintRectPixels(mPreviewDpi);
    const int gap = _pageGap();
    // With 20 cells per page, row 45 lies on page 2, counted from 0, in cell 5.
    const int page = index.row() / cellPerPage();
    const int k = index.row() % cellPerPage();
    // The printable area relative to its page's corner; the shifts below add the page's place in
    // the stack and the stack's place in the item.
    const QRectF area(paintRect.left() - full.left(), paintRect.top() - full.top(), paintRect.width(),
                      paintRect.height());
    return _cellRect(mL, k, mPreviewDpi, area)
        .translated(0, double(page) * (full.height() + gap))
        .translated(mRect.topLeft());
}

// ---- Painting

PrintGraphicsItem::Photo PrintGraphicsItem::_photo(int row) const
{
    if (!mModel)
        return Photo();
    const PrintListItem item =
        mModel->data(mModel->index(row, 0), PrintListModel::ItemRole).value<PrintListItem>();
    // A row that holds a frame of a GIF gives the frame, composed only when drawn.
    if (item.editedImage.isNull() && item.image.isNull())
        return Photo{QImage(), item.gifFrame, item.title};
    return Photo{item.qImage(), IMG::GifFrame(), item.title};
}

void PrintGraphicsItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    if (mL.pages <= 0)
        return;
    // Moved to coordinates that start at the first page's top left corner, matching the painter
    // after the next line.
    const QRectF exposed = QRectF(exposedRect.toAlignedRect()).translated(-mRect.topLeft());
    painter->translate(mRect.topLeft());
    const QRect full = mPageLayout.fullRectPixels(mPreviewDpi);
    const QRect printable = mPageLayout.paintRectPixels(mPreviewDpi);
    const int height = full.height();
    const int gap = _pageGap();
    QFont font = painter->font();
    // Text of 0.4 gaps fits into the label strip of 0.5 gaps below each page.
    font.setPixelSize(int(qMax(1.0, 0.4 * gap)));
    painter->setFont(font);
    for (int p = 0; p < mL.pages; ++p) {
        const QRectF page(0, double(p) * (height + gap), full.width(), height);
        if (!page.intersects(exposed))
            continue;
        painter->save();
        painter->fillRect(page, Qt::white);
        const QRectF area(page.x() + (printable.left() - full.left()), page.y() + (printable.top() - full.top()),
                          printable.width(), printable.height());
        paintPage(painter, false, p, mPreviewDpi, area, exposed, true);
        painter->restore();
        painter->setPen(QColor(192, 192, 192, mHovered ? 255 : 64));
        painter->drawText(QRectF(0, page.y() + height, full.width(), 0.5 * gap), Qt::AlignCenter,
                          tr("print/page").arg(p + 1));
    }
}

void PrintGraphicsItem::paintPage(QPainter *painter, bool printing, int page, int dpi, const QRectF &area,
                                  const QRectF &exposed, bool preview)
{
    // A prepared job takes layout and photos from the snapshot, so the print thread does not need
    // mL or the model while the user works on.
    const bool fromCopy = printing && mSnapshot;
    const Layout &layout = fromCopy ? mSnapshot->layout : mL;
    const int perPage = layout.rows * layout.columns;
    if (perPage <= 0)
        return;

    QFont titleFont = CoFix::fixFontStretch(layout.titleFont);
    // 12 points at 600 dpi give 12 * 600 / 72 = 100 pixels. QFont refuses a pixel size of 0, hence
    // the floor of 1.
    titleFont.setPixelSize(layout.titleEnabled ? qMax(1, int((qint64(layout.titleSize) * dpi) / 72)) : 1);

    const int alphaWeak = mHovered ? 32 : 16;
    if (preview) {
        painter->setPen(cosmeticPen(QColor(0, 0, 0, alphaWeak)));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(area);
    }
    // The caption strip is held to the cell's height, so the photo box above it does not get a
    // negative height.
    const double tp = layout.titleEnabled ? qMin(layout.titleHeight, layout.cell.height()) * dpi / 25.4 : 0.0;
    // A printed page's photos are scaled down to their drawn size on every core first.
    QVector<Photo> printed;
    if (printing) {
        printed.resize(perPage);
        // Photos are collected in the calling thread before the bands start, so the model is not
        // read from several threads.
        for (int k = 0; k < perPage; ++k) {
            const int row = page * perPage + k;
            if (row < layout.photos)
                printed[k] = fromCopy ? mSnapshot->photos.value(row) : _photo(row);
        }
        // Taken once, before the work is split: QVector is implicitly shared and may detach on
        // writable access. Each band then writes only to its own cells.
        Photo *cells = printed.data();
        CoParallel::inBands(perPage, qMax(1, CoParallel::usableCores()), [&](int first, int end) {
            for (int k = first; k < end; ++k) {
                const QRectF cell = _cellRect(layout, k, dpi, area);
                cells[k].image = _printImage(layout, cells[k].picture(),
                                             QRectF(cell.x(), cell.y(), cell.width(), cell.height() - tp), dpi);
                cells[k].gifFrame = IMG::GifFrame();
            }
        });
    }
    for (int k = 0; k < perPage; ++k) {
        const QRectF cell = _cellRect(layout, k, dpi, area);
        // printPage() passes the printable area as exposed, so on paper only cells wholly outside
        // it are skipped.
        if (!cell.intersects(exposed))
            continue;
        const int row = page * perPage + k;
        // Cells after the last photo stay empty but still get their border, and in the preview
        // their guide and number.
        if (row < layout.photos) {
            const Photo photo = printing ? printed.at(k) : _photo(row);
            const QRectF imageBox(cell.x(), cell.y(), cell.width(), cell.height() - tp);
            _drawPhoto(painter, layout, printing, photo.picture(), imageBox, dpi);
            if (tp > 0) {
                // The caption takes the lower nine tenths of its strip, which leaves a small gap
                // under the photo.
                const double th = 0.9 * tp;
                _drawCaption(painter, layout, photo.caption,
                             QRectF(cell.x(), cell.y() + cell.height() - th, cell.width(), th), titleFont);
            }
            if (!printing && mSelection && mModel && mSelection->isRowSelected(row, QModelIndex())) {
                painter->save();
                const double zoom = mView && mView->zoom() > 0 ? mView->zoom() : 1.0;
                // Divided by the zoom, so that the frame looks equally thick at any zoom: at zoom
                // 2 the pen is 3 units wide.
                QPen pen(QColor(0, 204, 255, 255), 6.0 / zoom, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                painter->setRenderHint(QPainter::Antialiasing, false);
                // The pen runs along the cell's edge; the clip cuts off nearly all of its outer
                // half, which would otherwise cover neighbouring cells.
                painter->setClipRect(cell.adjusted(-0.5, -0.5, 0.5, 0.5), Qt::IntersectClip);
                painter->setPen(pen);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(cell);
                painter->restore();
            }
        }
        // The border option shows on paper too, while the dashed guide belongs to the preview and
        // gives way to the border.
        if (layout.cellBorder) {
            painter->setPen(cosmeticPen(QColor(192, 192, 192, 255)));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(cell);
        } else if (preview) {
            QPen dash = cosmeticPen(QColor(0, 0, 0, mHovered ? 64 : 16));
            dash.setDashPattern({2, 2});
            painter->setPen(dash);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(cell.x() + 0.5, cell.y() + 0.5, cell.width() - 1, cell.height() - 1));
        }
        if (preview) {
            painter->setPen(QColor(0, 0, 0, alphaWeak));
            painter->drawText(cell, Qt::AlignCenter, QStringLiteral("%1").arg(k + 1));
        }
    }
    if (preview) {
        // Arm length of the crosses marking the printable area's corners: an area 785 pixels high
        // gives 0.3 * 39 = 11.7 pixels to each side.
        const double m = 0.3 * qRound(0.05 * area.height());
        painter->setPen(cosmeticPen(QColor(66, 162, 227, mHovered ? 255 : 48)));
        for (const QPointF &corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            painter->drawLine(QPointF(corner.x() - m, corner.y()), QPointF(corner.x() + m, corner.y()));
            painter->drawLine(QPointF(corner.x(), corner.y() - m), QPointF(corner.x(), corner.y() + m));
        }
    }
}

// Decides whether a photo is turned, how large its box is seen in the photo's own direction
// (target) and how large the whole photo would be drawn (scaled). Where scaled exceeds target the
// photo is cropped; where it falls short, bands stay empty.
PrintGraphicsItem::PhotoPlan PrintGraphicsItem::_photoPlan(const Layout &layout, const QSize &photo,
                                                           const QRectF &box, int dpi)
{
    PhotoPlan plan;
    const int bw = qRound(box.width());
    const int bh = qRound(box.height());
    const bool upright = bw <= bh;
    // A square box counts as upright, so a wide photo is turned in it; a square photo is not
    // turned in any box.
    plan.turned = layout.autoRotate &&
                  ((upright && photo.width() > photo.height()) || (!upright && photo.height() > photo.width()));
    // A 4000 x 3000 photo turned into a 400 x 500 box gets the target 500 x 400; Fill then gives
    // 533 x 400 and Fit 500 x 375.
    plan.target = plan.turned ? QSize(bh, bw) : QSize(bw, bh);
    switch (layout.scaleMode) {
    case FillScale:
        plan.scaled = photo.scaled(plan.target, Qt::KeepAspectRatioByExpanding);
        break;
    case FitScale:
        plan.scaled = photo.scaled(plan.target, Qt::KeepAspectRatio);
        break;
    case StretchScale:
        plan.scaled = plan.target;
        break;
    case DpiScale: {
        // The photo is taken to have scaleDpi pixels per inch: at 300, a photo 1200 pixels wide
        // becomes 2400 dots on a 600 dpi printer, which is 4 inches.
        const double r = double(dpi) / qMax(1, layout.scaleDpi);
        plan.scaled = QSize(int(std::trunc(photo.width() * r)), int(std::trunc(photo.height() * r)));
        break;
    }
    }
    return plan;
}

QImage PrintGraphicsItem::_printImage(const Layout &layout, const QImage &image, const QRectF &box, int dpi)
{
    if (image.isNull())
        return image;
    const PhotoPlan plan = _photoPlan(layout, image.size(), box, dpi);
    // Only reductions are done here; an image that would grow is returned as it is and enlarged by
    // the painter.
    if (plan.scaled.width() < image.width() && plan.scaled.width() > 0 && plan.scaled.height() > 0)
        return image.scaled(plan.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void PrintGraphicsItem::_drawPhoto(QPainter *painter, const Layout &layout, bool printing, QImage image,
                                   const QRectF &box, int dpi) const
{
    if (image.isNull())
        return;
    const PhotoPlan plan = _photoPlan(layout, image.size(), box, dpi);
    const QSize target = plan.target;
    const QSize scaled = plan.scaled;
    const bool turned = plan.turned;
    // Printed photos larger than their cell go to the printer at the size they are drawn.
    if (printing)
        image = _printImage(layout, image, box, dpi);
    const qint64 iw = image.width();
    const qint64 ih = image.height();
    // Also keeps the divisions below from dividing by 0.
    if (scaled.width() <= 0 || scaled.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    // The part of the image that covers the target, in image pixels. For 4000 x 3000 pixels and a
    // 500 x 400 target, Fill (533 x 400) takes 3752 x 3000 from x = 124. Fit (500 x 375) takes
    // 4000 x 3200 from y = -100; QPainter draws only what lies inside the image, so bands stay
    // empty above and below.
    const qint64 sw = (qint64(target.width()) * iw) / scaled.width();
    const qint64 sh = (qint64(target.height()) * ih) / scaled.height();
    const QRectF source((iw - sw) * 0.5, (ih - sh) * 0.5, sw, sh);
    if (!turned) {
        painter->drawImage(box, image, source);
        return;
    }
    const QPointF centre = box.center();
    painter->save();
    painter->translate(centre);
    painter->rotate(-90);
    painter->translate(-centre);
    // Sides swapped around the same centre: after the quarter turn counterclockwise this rectangle
    // covers box exactly.
    QRectF turnedBox(0, 0, box.height(), box.width());
    turnedBox.moveCenter(centre);
    painter->drawImage(turnedBox, image, source);
    painter->restore();
}

void PrintGraphicsItem::_drawCaption(QPainter *painter, const Layout &layout, const QString &caption,
                                     const QRectF &box, const QFont &font) const
{
    const double lineHeight = QFontMetricsF(font).height();
    if (caption.isEmpty() || box.height() <= 0 || lineHeight <= 0)
        return;
    painter->save();
    painter->setClipRect(box, Qt::ReplaceClip);
    painter->translate(box.topLeft());
    // Makes one text line fill the box height: a 90 pixel box and a 120 pixel line give 0.75. The
    // width uses the same factor, so a caption wider than the box is cut by the clip at both ends.
    const float f = float(box.height() / lineHeight);
    painter->scale(f, f);
    QPainterPath path;
    path.addText(0, 0, font, caption);
    const QRectF bounds = path.boundingRect();
    // The painter is scaled, so the box is divided by f to compare it with the path. The path's
    // own left and top are subtracted because text added at (0, 0) sits on its baseline and
    // reaches above 0.
    path.translate((box.width() / f - bounds.width()) * 0.5 - bounds.left(),
                   (box.height() / f - bounds.height()) * 0.5 - bounds.top());
    painter->setPen(Qt::NoPen);
    painter->fillPath(path, layout.titleColor);
    painter->restore();
}

// ---- Printing

void PrintGraphicsItem::preparePrint(int dpi, const QRect &paintRect)
{
    // The snapshot's lengths are in millimetres, so resolution and area are not needed before
    // printPage().
    Q_UNUSED(dpi);
    Q_UNUSED(paintRect);
    auto snapshot = std::make_unique<Snapshot>();
    snapshot->layout = mL;
    snapshot->photos.reserve(mL.photos);
    // Uses the row count of the last grid, the same number the page count was derived from.
    for (int row = 0; row < mL.photos; ++row)
        snapshot->photos << _photo(row);
    mSnapshot = std::move(snapshot);
}

void PrintGraphicsItem::printPage(QPainter *painter, int page, int dpi, const QRect &paintRect)
{
    const QRectF area(paintRect);
    // Pages count from 1 for the caller and from 0 in paintPage().
    paintPage(painter, true, page - 1, dpi, area, area, false);
}

void PrintGraphicsItem::printFinished()
{
    // Only for when the job has ended: without a snapshot, paintPage() goes back to the live
    // layout and model.
    mSnapshot.reset();
}

// ---- Events

void PrintGraphicsItem::enterEvent()
{
    // Hovering only strengthens guides, corner marks and page labels; the geometry stays as it is.
    mHovered = true;
    update();
}

void PrintGraphicsItem::leaveEvent()
{
    mHovered = false;
    update();
}

bool PrintGraphicsItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event || event->type() != QEvent::GraphicsSceneMousePress ||
        (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) || !mSelection)
        return false;
    const QPointF point = mapFromScene(event->scenePos()) - mRect.topLeft();
    const QRect full = mPageLayout.fullRectPixels(mPreviewDpi);
    const QRect printable = mPageLayout.paintRectPixels(mPreviewDpi);
    const int step = full.height() + _pageGap();
    const int perPage = cellPerPage();
    int hit = -1;
    // A negative y has to be refused before the conversion to int, which cuts towards zero and
    // would place a press just above the stack on page 0.
    if (step > 0 && perPage > 0 && point.y() >= 0) {
        const int page = int(point.y() / step);
        // With pages 884 pixels apart, a press at 1000 lies on page 1, counted from 0, at y = 116.
        const double y = point.y() - double(page) * step;
        const int firstRow = page * perPage;
        if (page >= 0 && page < mL.pages && firstRow < mL.photos) {
            const int d = mPreviewDpi;
            const int cw = int(mL.cell.width() * d / 25.4);
            const int ch = int(mL.cell.height() * d / 25.4);
            const int sp = int((mL.spacing * d) / 25.4);
            const int columns = qMax(1, mL.columns);
            const int rows = qMax(1, mL.rows);
            const int ox = qMax(0, printable.width() - (columns * cw + (columns - 1) * sp)) / 2;
            const int oy = qMax(0, printable.height() - (rows * ch + (rows - 1) * sp)) / 2;
            // On the last page only cells that hold a photo are tried, so an empty cell counts as
            // background.
            const int lastRow = qMin(firstRow + perPage, mL.photos);
            for (int row = firstRow; row < lastRow && hit < 0; ++row) {
                const int k = row - firstRow;
                const int left = printable.left() - full.left() + ox + (k % columns) * (cw + sp);
                const int top = printable.top() - full.top() + oy + (k / columns) * (ch + sp);
                // All four edges belong to the cell; where two cells touch, the earlier one wins
                // because the loop stops at the first hit.
                if (point.x() >= left && point.x() <= left + cw && y >= top && y <= top + ch)
                    hit = row;
            }
        }
    }
    if (hit >= 0 && mModel) {
        Q_EMIT itemClicked(mModel->index(hit, 0), event->button(), event->scenePos());
        return true;
    }
    // A press beside the photos is still reported, with an invalid index, but counts as not
    // handled.
    Q_EMIT itemClicked(QModelIndex(), event->button(), event->scenePos());
    return false;
}

// ---- Slots

void PrintGraphicsItem::invalidate()
{
    update(boundingRect());
}

void PrintGraphicsItem::onFileOrderChanged()
{
    updateRect(OrderChanged);
}

void PrintGraphicsItem::onFileRowCountChanged(int rowCount)
{
    // _computeGrid() asks the model for its row count itself.
    Q_UNUSED(rowCount);
    updateRect(RowCountChanged);
}

void PrintGraphicsItem::onSelectionChanged()
{
    // paintPage() looks up the selection for each row, so a repaint is enough to move the frames.
    invalidate();
}

/*
 * Fills the picker once from the sticker folder, then passes choices along by signals. Loading
 * builds one sorted cell list per category, hands the icons to the left column and selects the
 * first category. A category choice swaps the backdrop, relays the grid and scrolls it to the top;
 * accepting sends the highlighted path to the popup, which stores it and closes. The grid's
 * categories, cells and highlights are parallel lists sharing one index, and cell rectangles are
 * valid only after updateLayout() has run for the current category.
 */
#include "EditorObjectStickerListPopup.h"

#include "CoIconButton.h"
#include "CoImageLoader.h"
#include "CoResource.h"
#include "CoScrollArea.h"
#include "CoSettings.h"
#include "CoSys.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace EditorObjectStickerListPopupPrivate
{

namespace
{

const char *const kPickerStickersFolder = ":/res/stickers";
// Five steps of 84 plus one more margin: 5 * 84 + 4 = 424. A change to the column count or the
// step has to be carried over here.
constexpr int kPickerGridWidth = 424;
constexpr int kPickerGridMargin = 4;
constexpr int kPickerStickerSide = 80;
constexpr int kPickerImageInset = 8;
constexpr int kPickerThumbnailCache = 120;
constexpr int kPickerAcceptDelayMs = 300;
constexpr int kPickerIconInset = 4;
constexpr int kPickerIconSide = 64;
constexpr int kPickerCategoryColumns = 2;
// Six untitled rows fit without scrolling: 6 * 84 + 4 = 508.
constexpr int kPickerListHeight = 508;

// The rank of a name among the prefixes: the first prefix it starts with (without
// case), or one past the last.
int stickerPrefixRank(const QString &name, const QStringList &prefixes)
{
    // The order of the prefixes matters: with "a" before "ab", the name "abc" gets rank 0 and
    // never reaches "ab".
    for (int i = 0; i < prefixes.size(); ++i)
        if (name.startsWith(prefixes.at(i), Qt::CaseInsensitive))
            return i;
    // Larger than every real rank, so unmatched names sort behind all matched ones.
    return prefixes.size();
}

} // namespace

// ---- CategoryWidget ----

CategoryWidget::CategoryWidget(QWidget *parent)
    : QFrame(parent)
{
}

// Drops the selection because an old index could now mean another entry. No signal goes out, so
// the caller has to select and emit afterwards, as loadStickers() does.
void CategoryWidget::setEntries(const QList<CategoryEntry> &entries)
{
    mEntries = entries;
    mSelected = -1;
    setFixedHeight(sizeHint().height());
    update();
}

// Turns an index out of range into -1. It only repaints; emitCurrentCategory() is the separate
// step that tells the popup.
void CategoryWidget::setSelectedIndex(int index)
{
    mSelected = index >= 0 && index < mEntries.size() ? index : -1;
    update();
}

QRect CategoryWidget::cellRect(int index) const
{
    // Cells fill row by row: index 5 is column 1, row 2, so its corner is at (72, 144).
    return QRect((index % kPickerCategoryColumns) * kCellSide, (index / kPickerCategoryColumns) * kCellSide, kCellSide,
        kCellSide);
}

QSize CategoryWidget::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Rounds up so that an odd last entry still gets a row: 5 entries give (5 + 1) / 2 = 3 rows,
    // 216 pixels.
    const int rows = (mEntries.size() + kPickerCategoryColumns - 1) / kPickerCategoryColumns;
    return QSize(kPickerCategoryColumns * kCellSide + m.left() + m.right(), rows * kCellSide + m.top() + m.bottom());
}

void CategoryWidget::emitCurrentCategory()
{
    // Silent without a selection, which covers a bundle with no categories.
    if (mSelected >= 0 && mSelected < mEntries.size())
        Q_EMIT categorySelected(mEntries.at(mSelected).id, mEntries.at(mSelected).background);
}

void CategoryWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    for (int i = 0; i < mEntries.size(); ++i) {
        if (!cellRect(i).contains(event->pos()))
            continue;
        // Pressing the selected category again emits nothing, so the grid keeps its scroll
        // position and the backdrop is not loaded anew.
        if (i != mSelected) {
            mSelected = i;
            update();
            emitCurrentCategory();
        }
        return;
    }
}

void CategoryWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (int i = 0; i < mEntries.size(); ++i) {
        const QRect cell = cellRect(i);
        if (!cell.intersects(event->rect()))
            continue;
        if (i == mSelected)
            painter.fillRect(cell, QColor(0, 204, 255));
        const QPixmap &icon = mEntries.at(i).icon;
        if (!icon.isNull())
            painter.drawPixmap(QRect(cell.x() + kPickerIconInset, cell.y() + kPickerIconInset,
                                   kPickerIconSide, kPickerIconSide),
                icon);
    }
}

// ---- ListWidget ----

ListWidget::ListWidget(QWidget *parent)
    : QWidget(parent)
    , mLoader(new CoImageLoader(this))
{
    // The same font measures the name band in updateLayout() and draws it in paintEvent(), so the
    // two must not diverge.
    mFont = font();
    mFont.setPixelSize(10);
    mLoader->setCacheSize(kPickerThumbnailCache);
    connect(mLoader, &CoImageLoader::loaded, this, &ListWidget::onImageLoaded);
}

// Leaves the cells with rows and columns but no rectangles; those come from updateLayout(), which
// setCategory() calls.
void ListWidget::load()
{
    mCategories.clear();
    mCells.clear();
    mSelected.clear();
    mCurrent = 0;
    mCategories = CategoryInfo::load(QLatin1String(kPickerStickersFolder));
    for (const CategoryInfo &category : qAsConst(mCategories)) {
        QList<StickerCell> list;
        for (const QString &folder : category.folders) {
            QList<StickerCell> files;
            const QFileInfoList entries = CoResource::filesBelow(folder, {QStringLiteral("*.svg")});
            for (const QFileInfo &info : entries) {
                StickerCell cell;
                // Lower case makes the plain "<" below order names without regard to case.
                cell.name = info.completeBaseName().toLower();
                cell.path = info.filePath();
                files << cell;
            }
            // Sorts within one folder only; the folders themselves stay in the order the category
            // lists them.
            std::sort(files.begin(), files.end(),
                [](const StickerCell &a, const StickerCell &b) { return a.name < b.name; });
            list << files;
        }
        if (!category.prefixes.isEmpty()) {
            const QStringList &prefixes = category.prefixes;
            // The sort must be stable to keep folder and name order within a rank. With prefixes
            // "cat", "dog", the list ant, cat1, cat2, dog1 becomes cat1, cat2, dog1, ant.
            std::stable_sort(list.begin(), list.end(), [&prefixes](const StickerCell &a, const StickerCell &b) {
                return stickerPrefixRank(a.name, prefixes) < stickerPrefixRank(b.name, prefixes);
            });
        }
        int row = 0;
        int column = 0;
        // Positions are given out after the last sort, so rows never decrease along the list;
        // updateLayout() depends on that. The seventh sticker lands in row 1, column 1.
        for (StickerCell &cell : list) {
            cell.row = row;
            cell.column = column;
            if (++column == kColumns) {
                column = 0;
                ++row;
            }
        }
        mCells << list;
        // Added even for a category without stickers, to keep the index shared with mCategories
        // and mCells.
        mSelected << -1;
    }
}

QList<StickerCell> ListWidget::cells() const
{
    // The check matters before loading and with no categories, when mCurrent is 0 but the list is
    // empty. The result is a copy, so changes to it do not reach mCells.
    return mCurrent >= 0 && mCurrent < mCells.size() ? mCells.at(mCurrent) : QList<StickerCell>();
}

int ListWidget::selectedIndex() const
{
    return mCurrent >= 0 && mCurrent < mSelected.size() ? mSelected.at(mCurrent) : -1;
}

// Recomputes the rectangles of the current category only and fits the widget's height to them.
// Other categories are laid out when setCategory() switches to them.
void ListWidget::updateLayout()
{
    const int h = QFontMetrics(mFont).height();
    const bool testing = CoSettings::isTesting();
    // Testing mode adds room for the name under each sticker. With a font height of 12 the step is
    // 108 and the cell 104, so the gap between rows stays 4.
    const int step = testing ? kCellStep + 2 * h : kCellStep;
    const int cellHeight = testing ? kPickerStickerSide + 2 * h : kPickerStickerSide;
    // Starting from a full-width strip keeps the width and the top margin even when there are no
    // cells.
    mContentRect = QRect(0, 0, kPickerGridWidth, kPickerGridMargin);
    if (mCurrent >= 0 && mCurrent < mCells.size()) {
        int y = kPickerGridMargin;
        int lastRow = 0;
        for (StickerCell &cell : mCells[mCurrent]) {
            // Moves down only when the row changes, so the cells must be in row order.
            if (cell.row != lastRow) {
                y += step;
                lastRow = cell.row;
            }
            cell.cellRect = QRect(cell.column * kCellStep + kPickerGridMargin, y, kPickerStickerSide, cellHeight);
            cell.imageRect = QRect(cell.column * kCellStep + kPickerGridMargin + kPickerImageInset, y + kPickerImageInset,
                kThumbnailSide, kThumbnailSide);
            mContentRect |= cell.cellRect;
        }
    }
    // Adds the bottom margin: one untitled row reaches 84 and becomes 88, while an empty category
    // gets 4 + 4 = 8.
    mContentRect.setHeight(mContentRect.height() + kPickerGridMargin);
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize ListWidget::sizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(kPickerGridWidth + m.left() + m.right(), mContentRect.height() + m.top() + m.bottom());
}

// An unknown id leaves the current category and its layout as they are.
void ListWidget::setCategory(QString categoryId)
{
    for (int i = 0; i < mCategories.size(); ++i) {
        if (mCategories.at(i).id == categoryId) {
            mCurrent = i;
            updateLayout();
            return;
        }
    }
}

void ListWidget::accept()
{
    const int index = selectedIndex();
    const QList<StickerCell> current = cells();
    // Emits even without a highlight, with an empty path, so "ok" still closes the popup.
    Q_EMIT stickerSelected(index >= 0 && index < current.size() ? current.at(index).path : QString());
}

void ListWidget::reject()
{
    if (mCurrent >= 0 && mCurrent < mSelected.size())
        mSelected[mCurrent] = -1;
}

void ListWidget::onImageLoaded(QString path)
{
    // Only cells on display need a repaint; a picture for another category is picked up when that
    // category is painted.
    for (const StickerCell &cell : cells())
        if (cell.path == path)
            update(cell.imageRect);
}

// The gaps between cells hit nothing and leave the old highlight. Writing to mSelected is within
// range because a hit means mCurrent names a loaded category.
bool ListWidget::_selectAt(const QPoint &pos)
{
    const QList<StickerCell> current = cells();
    for (int i = 0; i < current.size(); ++i) {
        if (current.at(i).cellRect.contains(pos)) {
            mSelected[mCurrent] = i;
            return true;
        }
    }
    return false;
}

void ListWidget::mousePressEvent(QMouseEvent *event)
{
    // Qt's default handler ignores the event, so it has to run before accept(). A press that
    // misses every cell stays ignored and goes on to the parent.
    QWidget::mousePressEvent(event);
    if (_selectAt(event->pos())) {
        event->accept();
        update();
    }
}

void ListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (_selectAt(event->pos())) {
        update();
        // The path is read when the timer fires, not now, so a press on another cell during the
        // pause changes what is accepted. The timer lapses if this widget is destroyed first.
        QTimer::singleShot(kPickerAcceptDelayMs, this, &ListWidget::accept);
    }
}

void ListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fixed height set by updateLayout() can cause another resize, but the height does not
    // depend on the widget's size, so the second pass changes nothing and the recursion ends.
    updateLayout();
}

void ListWidget::paintEvent(QPaintEvent *event)
{
    // Asks for thumbnails in scaled pixels: a factor of 2 requests 128 pixels, drawn into the
    // 64-pixel rectangle.
    const int side = int(CoSys::scaleFactor(this) * kThumbnailSide);
    const QSize thumbnail(side, side);
    const int selected = selectedIndex();
    const bool testing = CoSettings::isTesting();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setFont(mFont);
    const QList<StickerCell> current = cells();
    for (int i = 0; i < current.size(); ++i) {
        const StickerCell &cell = current.at(i);
        // Skipping cells outside the exposed area also means that no thumbnails are requested for
        // them.
        if (!cell.cellRect.intersects(event->rect()))
            continue;
        if (i == selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(210, 210, 210));
            painter.drawRoundedRect(cell.cellRect, 4, 4);
        }
        // While the picture is null the cell stays without one; onImageLoaded() repaints it later.
        const QImage image = mLoader->image(cell.path, thumbnail, Qt::KeepAspectRatio, true);
        if (!image.isNull()) {
            // Keeps the proportions and centres the result: a 128 x 64 image becomes 64 x 32,
            // placed 16 pixels down.
            const QSize fitted = image.size().scaled(cell.imageRect.size(), Qt::KeepAspectRatio);
            const QRect target(cell.imageRect.x() + (cell.imageRect.width() - fitted.width()) / 2,
                cell.imageRect.y() + (cell.imageRect.height() - fitted.height()) / 2, fitted.width(),
                fitted.height());
            painter.drawImage(target, image);
        }
        if (testing) {
            // Set for each cell because drawing a highlight leaves the painter without a pen.
            painter.setPen(QColor(0, 0, 0, 128));
            const QRect band(cell.cellRect.x(), cell.imageRect.bottom() + 1, cell.cellRect.width(),
                cell.cellRect.bottom() - cell.imageRect.bottom());
            painter.drawText(band, Qt::AlignCenter, cell.name);
        }
    }
}

// ---- WrapperFrame ----

void WrapperFrame::setBackground(const QPixmap &background, const QBrush &pattern)
{
    mBackground = background;
    mPattern = pattern;
    update();
}

void WrapperFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // Guards the division below; without a picture the pattern is not drawn either.
    if (mBackground.isNull() || mBackground.width() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double w = width();
    const double d = w * mBackground.height() / double(mBackground.width());
    // Centred vertically, so a picture taller than the frame loses its top and bottom. In a 424 x
    // 508 frame an 848 x 600 picture is drawn 300 high, starting at 253 - 150 = 103.
    painter.drawPixmap(QRectF(0, (height() - 1) / 2 - d / 2, w, d), mBackground, QRectF(mBackground.rect()));
    painter.fillRect(rect(), mPattern);
}

} // namespace EditorObjectStickerListPopupPrivate

using namespace EditorObjectStickerListPopupPrivate;

EditorObjectStickerListPopup::EditorObjectStickerListPopup(QWidget *parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonEnabled(false);
    auto *content = new QFrame;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    layout->addLayout(columns);

    mCategoryWidget = new CategoryWidget;
    // A style sheet names a class inside a namespace with "--" in place of "::"; otherwise the
    // selector would not match.
    mCategoryWidget->setStyleSheet(
        QStringLiteral("EditorObjectStickerListPopupPrivate--CategoryWidget { background-color: #d2d2d2; }"));
    mCategoryWidget->setFixedWidth(kPickerCategoryColumns * CategoryWidget::kCellSide);
    auto *categoryArea = new CoScrollArea(Qt::Vertical, content);
    categoryArea->setWidget(mCategoryWidget);
    columns->addWidget(categoryArea);

    mWrapperFrame = new WrapperFrame(content);
    auto *wrapperLayout = new QVBoxLayout(mWrapperFrame);
    wrapperLayout->setContentsMargins(0, 0, 0, 0);
    mListWidget = new ListWidget;
    QPalette palette = mListWidget->palette();
    // Lets the backdrop painted by the wrapper frame show through between the stickers.
    palette.setBrush(QPalette::Window, Qt::transparent);
    mListWidget->setPalette(palette);
    mListWidget->setAutoFillBackground(true);
    mListScrollArea = new CoScrollArea(Qt::Vertical, mWrapperFrame);
    mListScrollArea->setFixedHeight(kPickerListHeight);
    mListScrollArea->setWidget(mListWidget);
    wrapperLayout->addWidget(mListScrollArea);
    columns->addWidget(mWrapperFrame);

    auto *bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto *cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setIconModeBox();
    cancel->setText(tr("cancel"));
    // Bypasses the grid, so the highlight stays and no sticker is stored here.
    connect(cancel, &CoIconButton::clicked, this, &CoPopup::reject);
    row->addWidget(cancel);
    auto *apply = new CoIconButton(QStringLiteral("common_apply"), bottom);
    apply->setObjectName(QStringLiteral("okButton"));
    apply->setIconModeApply();
    apply->setText(tr("ok"));
    connect(apply, &CoIconButton::clicked, mListWidget, &ListWidget::accept);
    row->addWidget(apply);
    layout->addWidget(bottom);
    setContentWidget(content);

    // Both connections must exist before loadStickers(), whose first categorySelected signal sets
    // the backdrop and lays out the grid.
    connect(mCategoryWidget, &CategoryWidget::categorySelected, this,
        &EditorObjectStickerListPopup::onCategoryChanged);
    connect(mListWidget, &ListWidget::stickerSelected, this, &EditorObjectStickerListPopup::onStickerSelected);
    loadStickers();
}

QString EditorObjectStickerListPopup::contentPath(const QString &stickersFolder, const QString &value)
{
    return value.isEmpty() ? QString() : CategoryInfo::entryPath(stickersFolder, value);
}

void EditorObjectStickerListPopup::loadStickers()
{
    if (mLoaded)
        return;
    // Set before the work, so a load that finds nothing is not repeated at the next opening.
    mLoaded = true;
    mListWidget->load();
    const QString folder = CoResource::path(QLatin1String(kPickerStickersFolder));
    QList<CategoryEntry> entries;
    for (const CategoryInfo &category : mListWidget->categories()) {
        CategoryEntry entry;
        entry.id = category.id;
        entry.background = contentPath(folder, category.settings.value(QStringLiteral("background")));
        const QString icon = contentPath(folder, category.settings.value(QStringLiteral("icon")));
        if (!icon.isEmpty())
            entry.icon = QPixmap(icon);
        entries << entry;
    }
    mCategoryWidget->setEntries(entries);
    mCategoryWidget->setFixedHeight(mCategoryWidget->sizeHint().height());
    mCategoryWidget->update();
    // Must follow setEntries(), which clears the selection. With no entries, -1 keeps the next
    // call from emitting.
    mCategoryWidget->setSelectedIndex(entries.isEmpty() ? -1 : 0);
    mCategoryWidget->emitCurrentCategory();
}

void EditorObjectStickerListPopup::showEvent(QShowEvent *event)
{
    CoPopup::showEvent(event);
    loadStickers();
}

void EditorObjectStickerListPopup::onStickerSelected(QString sticker)
{
    // Stored before closing, so that whoever reacts to closed() already finds the choice.
    mSelectedSticker = sticker;
    close();
}

void EditorObjectStickerListPopup::onCategoryChanged(QString category, QString background)
{
    QBrush pattern(QPixmap(CoResource::themePath(QStringLiteral("store_bg_pattern.png"))));
    // Undoes the display scale for the texture: at a factor of 2 its tiles are drawn at half size.
    pattern.setTransform(QTransform::fromScale(1.0 / CoSys::scaleFactor(this), 1.0 / CoSys::scaleFactor(this)));
    mWrapperFrame->setBackground(background.isEmpty() ? QPixmap() : QPixmap(background), pattern);
    // Comes before the scrolling, so the grid already has the new category's height when the view
    // returns to the top.
    mListWidget->setCategory(category);
    mListScrollArea->ensureVisible(0, 0, 50, 50);
}

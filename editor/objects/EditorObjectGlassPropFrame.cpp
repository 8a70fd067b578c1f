/*
 * Builds the settings page of a magnifier object and carries values both ways between its controls
 * and the bound item. setItem() copies the item's style into the controls with mUpdating raised,
 * so the edit slots return early. A later edit goes through a slot to the item, and updateState()
 * then reads the item back into mLastState. That map seeds createNewItem() and is stored under the
 * category's key by saveLastState(), which the destructor also calls. The shape list is filled by
 * load() from what libraryItems() finds.
 */
#include "EditorObjectGlassPropFrame.h"

#include "CategoryInfo.h"
#include "CoColorButton.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectGlassItem.h"
#include "GraphicsView.h"
#include "WheelEventEater.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace
{

const char kGlassPageLibrary[] = ":/res/object/magnifier";
const char kGlassPageRing[] = "basic-01";
const char kGlassPageSoftEdge[] = "basic-02";

// Runs during static initialisation; the bool only gives the lambda a place to run, and nothing
// reads it.
[[maybe_unused]] const bool registeredGlassPage = [] {
    EditorObjectPropFrameRegistry::setFactory(EditorObjectItem::GlassItemType,
        [](const QString &name, QWidget *parent) -> EditorObjectPropFrame * {
            return new EditorObjectGlassPropFrame(name, parent);
        });
    return true;
}();

// The range is set before any connection exists, so narrowing it cannot send a value to a slider
// or the item.
QSpinBox *glassPageSpinBox(QWidget *parent, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    WheelEventEater::instance()->addSpinBox(box);
    return box;
}

} // namespace

EditorObjectGlassPropFrame::ListItemDelegate::ListItemDelegate()
    : CoImageListFileItemDelegate(QList<QString>())
{
}

// The path argument is the item's shape, a bare name such as "basic-01" or an SVG file, so the
// base class gets the data string in its place: libraryItems() keeps the thumbnail's path there.
void EditorObjectGlassPropFrame::ListItemDelegate::drawImage(QPainter *painter, const QString &, const QVariant &data,
    const QSize &size, const QRect &rect, bool selected)
{
    CoImageListFileItemDelegate::drawImage(painter, data.toString(), data, size, rect, selected);
}

EditorObjectGlassPropFrame::EditorObjectGlassPropFrame(const QString &category, QWidget *parent)
    : EditorObjectPropFrame(parent)
    , mCategory(category)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);

    mShapeList = new CoImageListWidget(this);
    mShapeList->setObjectName(QStringLiteral("shapeList"));
    mShapeList->setImageSize(QSize(64, 64));
    mShapeList->setImageMargin(QSize(12, 12));
    mShapeList->setColumnCount(4);
    mShapeList->setRowCount(3.5f);
    mShapeList->setClickedEnabled(false);
    mShapeList->setItemDelegate(new ListItemDelegate);
    connect(mShapeList, &CoImageListWidget::fileSelected, this, &EditorObjectGlassPropFrame::onFileSelected);
    grid->addWidget(mShapeList, 1, 0, 1, 3);

    auto *rows = new QFrame(this);
    auto *rowGrid = new QGridLayout(rows);
    rowGrid->setContentsMargins(0, 0, 0, 0);
    rowGrid->setSpacing(6);
    rowGrid->setColumnStretch(1, 1);
    // Couples a slider and its spin box both ways. Only the slider reports to
    // onSliderValueChanged(), so a number typed in the box reaches the item through the slider.
    // The round trip ends because QSpinBox emits valueChanged only when its value really changes.
    auto sliderRow = [this, rowGrid](int row, QLabel *label, CoSlider *slider, QSpinBox *box) {
        rowGrid->addWidget(label, row, 0);
        rowGrid->addWidget(slider, row, 1);
        rowGrid->addWidget(box, row, 2);
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectGlassPropFrame::onSliderValueChanged);
    };
    mAngleSlider = new CoSlider(rows);
    mAngleSlider->setObjectName(QStringLiteral("angleSlider"));
    mAngleSlider->setRange(-180, { -90, 0, 90 }, 180);
    mAngleSpinBox = glassPageSpinBox(rows, -180, 180);
    sliderRow(2, new QLabel(tr("angle"), rows), mAngleSlider, mAngleSpinBox);
    // Asked for on release rather than on valueChanged, so one drag of the slider requests one
    // commit.
    connect(mAngleSlider, &CoSlider::sliderReleased, this, &EditorObjectGlassPropFrame::requestCommitStateChange);

    mScaleSlider = new CoSlider(rows);
    mScaleSlider->setObjectName(QStringLiteral("scaleSlider"));
    mScaleSlider->setRange(EditorObjectGlassItem::kMinZoom, { 100, 200, 300, 400 }, EditorObjectGlassItem::kMaxZoom);
    mScaleSpinBox = glassPageSpinBox(rows, EditorObjectGlassItem::kMinZoom, EditorObjectGlassItem::kMaxZoom);
    sliderRow(3, new QLabel(tr("scale") + QStringLiteral(" (%)"), rows), mScaleSlider, mScaleSpinBox);

    mHardnessLabel = new QLabel(tr("hardness"), rows);
    mHardnessSlider = new CoSlider(rows);
    mHardnessSlider->setObjectName(QStringLiteral("hardnessSlider"));
    mHardnessSlider->setRange(0, EditorObjectGlassItem::kMaxStrokeWidth);
    mHardnessSpinBox = glassPageSpinBox(rows, 0, EditorObjectGlassItem::kMaxStrokeWidth);
    sliderRow(4, mHardnessLabel, mHardnessSlider, mHardnessSpinBox);
    rowGrid->setAlignment(mHardnessSlider, Qt::AlignVCenter);
    for (CoSlider *slider : { mScaleSlider, mHardnessSlider }) {
        connect(slider, &CoSlider::sliderPressed, this, &EditorObjectGlassPropFrame::requestEnterFastMode);
        connect(slider, &CoSlider::sliderReleased, this, &EditorObjectGlassPropFrame::requestLeaveFastMode);
    }

    mColorLabel = new QLabel(tr("color/title"), rows);
    mColorButton = new CoColorButton(rows);
    mColorButton->setObjectName(QStringLiteral("colorButton"));
    mColorButton->setTracking(true);
    connect(mColorButton, &CoColorButton::colorChanged, this, &EditorObjectGlassPropFrame::onColorChanged);
    rowGrid->addWidget(mColorLabel, 5, 0);
    rowGrid->addWidget(mColorButton, 5, 2);
    rowGrid->setRowStretch(6, 1);
    // Measured while no row is hidden yet, so the block keeps its height when
    // updateWidgetVisibility() hides the hardness and colour rows; the stretch on row 6 takes up
    // the space they leave.
    rows->setFixedHeight(rows->sizeHint().height());
    grid->addWidget(rows, 2, 0, 1, 3);

    if (!mCategory.isEmpty()) {
        // Read before any item is bound, so the first createNewItem() already uses the stored
        // style.
        const QVariantMap stored = storedState(settingsKey(mCategory));
        if (!stored.isEmpty())
            mLastState = stored;
    }
    load();
}

EditorObjectGlassPropFrame::~EditorObjectGlassPropFrame()
{
    // Stores the page's own map without reading the item, so it also works after the item is gone.
    saveLastState();
    if (mItem)
        disconnect(mItem, nullptr, this, nullptr);
}

QString EditorObjectGlassPropFrame::settingsKey(const QString &category)
{
    return category + QStringLiteral("/Object.LastState.Glass");
}

QList<CoImageListItem> EditorObjectGlassPropFrame::libraryItems(
    const QString &folder, const QList<CategoryInfo> &categories)
{
    // Thumbnails are grouped by the lower-case text before their first dash, so "Star-01-t.png"
    // falls under "star". Category prefixes are looked up as they stand and match only in lower
    // case.
    QHash<QString, QList<CoImageListItem>> byPrefix;
    for (const QString &sub : { QStringLiteral("/free"), QStringLiteral("/pro") }) {
        const QFileInfoList files = CoResource::filesBelow(folder + sub, {QStringLiteral("*-t.png")});
        for (const QFileInfo &file : files) {
            const QString thumbnail = file.filePath();
            // For "basic-01-t.png" the base is "basic-01-t", and without its last two characters
            // it is "basic-01", the name updateWidgetVisibility() compares with. For
            // "star-01-t.png" the last six characters, "-t.png", make way for ".svg". The file
            // path keeps its case; the key and the prefix do not.
            const QString base = file.completeBaseName().toLower();
            const QString prefix = base.section(QLatin1Char('-'), 0, 0);
            // The built-in circles are drawn by the magnifier itself: the shape is
            // their name; every other thumbnail has its frame beside it.
            const QString shape = prefix == QLatin1String("basic")
                ? base.left(base.size() - 2)
                : thumbnail.left(thumbnail.size() - 6) + QStringLiteral(".svg");
            // The frame beside the thumbnail is read when the glass is drawn: one that
            // leads out of the folder is no frame of it.
            if (prefix != QLatin1String("basic") && CoResource::fileBelow(shape, folder + sub).isEmpty())
                continue;
            byPrefix[prefix].append(CoImageListItem(base, base, shape, QColor(Qt::gray), thumbnail));
        }
    }
    QList<CoImageListItem> items;
    for (const CategoryInfo &category : categories) {
        for (const QString &prefix : category.prefixes) {
            // A prefix without files gives an empty list, and one named by two categories lists
            // its items twice. Keys are compared as text, so "star-10-t" comes before "star-2-t".
            QList<CoImageListItem> ofPrefix = byPrefix.value(prefix);
            std::sort(ofPrefix.begin(), ofPrefix.end(),
                [](const CoImageListItem &a, const CoImageListItem &b) { return a.key < b.key; });
            items += ofPrefix;
        }
    }
    return items;
}

void EditorObjectGlassPropFrame::load()
{
    const QString folder = CoResource::path(QLatin1String(kGlassPageLibrary));
    const QList<CategoryInfo> categories = CategoryInfo::load(QLatin1String(kGlassPageLibrary));
    mShapeList->setData({ CoImageListGroup(QString(), libraryItems(folder, categories)) });
}

EditorObjectGlassItem *EditorObjectGlassPropFrame::createNewItem(EditorObjectControlItem *layer)
{
    if (!layer || !layer->baseImageHolder())
        return nullptr;
    GraphicsView *view = layer->graphicsView();
    const QRectF visible = view ? view->visualRect() : layer->imageRect();
    // A visible area of 801 by 901 gives min(400.5, 450.5), cut to 400, and the rectangle below
    // then runs from -200 to 200 both ways.
    const int side = int(std::trunc(std::min(visible.width() / 2, visible.height() / 2)));
    auto *item = new EditorObjectGlassItem(layer->baseImageHolder(), nullptr);
    // The style is restored before the centre and size are set, so the placing below has the last
    // word over the map.
    item->restoreState(mLastState, EditorObjectItem::StateType::Full);
    item->setReferenceSize(layer->imageRect().size());
    item->setCenter(visible.center());
    item->setRect(QRectF(-(side / 2), -(side / 2), side, side), Qt::Alignment());
    // A refused item still belongs to this method, so it is deleted here.
    if (!layer->addItem(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

void EditorObjectGlassPropFrame::setItem(EditorObjectItem *item)
{
    // The type is tested first because static_cast itself checks nothing.
    setItem(item && item->type() == EditorObjectItem::GlassItemType ? static_cast<EditorObjectGlassItem *>(item)
                                                                     : nullptr);
}

void EditorObjectGlassPropFrame::setItem(EditorObjectGlassItem *item)
{
    // The old item is let go first, so binding the same item twice does not double the destroyed()
    // connection, and a former item cannot clear mItem later.
    if (mItem)
        disconnect(mItem, nullptr, this, nullptr);
    mItem = item;
    if (!mItem)
        return;
    connect(mItem, &QObject::destroyed, this, &EditorObjectGlassPropFrame::onItemDestroyed);
    // Showing a magnifier is enough to make its style the remembered one, even without an edit.
    mLastState = mItem->state(EditorObjectItem::StateType::Style);

    // The signals are left unblocked because the sliders' valueChanged carries each value on to
    // its spin box. mUpdating makes the edit slots ignore those same signals, so nothing is
    // written back to the item.
    mUpdating = true;
    mAngleSlider->setValue(int(EditorObjectItem::fixAngle(mItem->angle())));
    mScaleSlider->setValue(mItem->zoom());
    mShapeList->setFilePath(mItem->shapeFile());
    // Hardness is the stroke width counted from the other end: a width of 10 shows as 90, and
    // onSliderValueChanged() turns 90 back into 10.
    mHardnessSlider->setValue(EditorObjectGlassItem::kMaxStrokeWidth - mItem->strokeWidth());
    mColorButton->setColor(mItem->strokeColor());
    updateWidgetVisibility(mItem->shapeFile());
    mUpdating = false;
}

void EditorObjectGlassPropFrame::updateWidgetVisibility(const QString &shapeFile)
{
    const bool circle = shapeFile == QLatin1String(kGlassPageRing);
    const bool hardness = circle || shapeFile == QLatin1String(kGlassPageSoftEdge);
    mHardnessLabel->setVisible(hardness);
    mHardnessSlider->setVisible(hardness);
    mHardnessSpinBox->setVisible(hardness);
    mColorLabel->setVisible(circle);
    mColorButton->setVisible(circle);
}

void EditorObjectGlassPropFrame::saveLastState()
{
    if (mCategory.isEmpty())
        return;
    storeState(settingsKey(mCategory), mLastState);
}

void EditorObjectGlassPropFrame::updateState()
{
    if (mItem)
        mLastState = mItem->state(EditorObjectItem::StateType::Style);
}

void EditorObjectGlassPropFrame::onAngleChanged(double angle)
{
    // Both controls are blocked so that an angle coming from outside does not go out again as
    // requestChangeAngle. Blocked controls cannot update each other either, hence both are set.
    const QSignalBlocker blockSlider(mAngleSlider);
    const QSignalBlocker blockBox(mAngleSpinBox);
    const int value = int(EditorObjectItem::fixAngle(angle));
    mAngleSlider->setValue(value);
    mAngleSpinBox->setValue(value);
}

void EditorObjectGlassPropFrame::onItemDestroyed()
{
    // QObject emits destroyed() from its own destructor, when the magnifier part is already gone,
    // so only the pointer may be touched here. mLastState keeps the style.
    mItem = nullptr;
}

void EditorObjectGlassPropFrame::onFileSelected(QString filePath, bool)
{
    // The list reports no path when the pointer leaves it with nothing selected.
    if (mUpdating || !mItem || filePath.isEmpty())
        return;
    mItem->setShapeFile(filePath);
    updateState();
    updateWidgetVisibility(filePath);
}

void EditorObjectGlassPropFrame::onSliderValueChanged(int value)
{
    if (mUpdating || !mItem)
        return;
    // sender() is null when the slot is called directly, and then no value would be applied. The
    // angle is requested by signal instead of being set on the item, unlike zoom and stroke width.
    QObject *slider = sender();
    if (slider == mAngleSlider)
        Q_EMIT requestChangeAngle(value);
    else if (slider == mScaleSlider)
        mItem->setZoom(value);
    else if (slider == mHardnessSlider)
        mItem->setStrokeWidth(EditorObjectGlassItem::kMaxStrokeWidth - value);
    updateState();
}

void EditorObjectGlassPropFrame::onColorChanged(QColor color)
{
    if (mUpdating || !mItem)
        return;
    mItem->setStrokeColor(color);
    updateState();
}

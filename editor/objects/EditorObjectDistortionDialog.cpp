/*
 * Edits an object's perspective quad, angle and text warp with a live preview. Changes go straight
 * to the real item and to mCopy, a clone shown at the origin without rotation; only the angle
 * leaves by a signal for the caller to apply. The constructor saves the item's state before
 * touching it, and exec() uses that state to undo everything on cancel. Dragging in the view
 * reaches mCanvasItem through sceneMouseEvent(), whose signals come back to the rubber band slots.
 * The warp controls store values in both distortions and then call _updateDistortions().
 */
#include "EditorObjectDistortionDialog.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "CoSys.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectDistortion.h"
#include "EditorObjectDistortionItem.h"
#include "EditorObjectFilterItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HelpUtil.h"
#include "TextWarpFilter.h"
#include "WheelEventEater.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Normalised corners in the order top left, top right, bottom right, bottom left. The first row is
// the undistorted rectangle and so works as a reset; the others shorten the top, bottom, left and
// right edge to 60 percent, in that order.
constexpr QPointF kDistortionPresets[EditorObjectDistortionDialog::kPresetCount][4] = {
    { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } },
    { { 0.2, 0 }, { 0.8, 0 }, { 1, 1 }, { 0, 1 } },
    { { 0, 0 }, { 1, 0 }, { 0.8, 1 }, { 0.2, 1 } },
    { { 0, 0.2 }, { 1, 0 }, { 1, 1 }, { 0, 0.8 } },
    { { 0, 0 }, { 1, 0.2 }, { 1, 0.8 }, { 0, 1 } },
};

const QSize kDistortionViewSize(600, 400);
const QSize kDistortionPresetIconSize(18, 18);

// The lambda runs while static objects are being initialised, so the registry can open this dialog
// without its callers including the class. The bool exists only to trigger that call, hence the
// attribute.
[[maybe_unused]] const bool registeredDistortionDialog = [] {
    EditorObjectDialogRegistry::setDistortionDialog(
        [](EditorObjectItem *item, QWidget *parent, const std::function<void()> &enterFastMode,
            const std::function<void()> &leaveFastMode, const std::function<void(double)> &changeAngle) {
            // exec() runs a nested event loop in which the parent, and the dialog with it, can be
            // destroyed. QPointer then turns null and the deleteLater() below is skipped.
            QPointer<EditorObjectDistortionDialog> dialog = new EditorObjectDistortionDialog(item, parent);
            // The inner lambdas hold copies of the callbacks, since the parameters are references.
            // Using the dialog as context ends the connections with it. A callback may be empty,
            // so each is tested before the call.
            QObject::connect(dialog, &EditorObjectDistortionDialog::requestEnterFastMode, dialog,
                [enterFastMode] {
                    if (enterFastMode)
                        enterFastMode();
                });
            QObject::connect(dialog, &EditorObjectDistortionDialog::requestLeaveFastMode, dialog,
                [leaveFastMode] {
                    if (leaveFastMode)
                        leaveFastMode();
                });
            QObject::connect(dialog, &EditorObjectDistortionDialog::requestChangeAngle, dialog,
                [changeAngle](double angle) {
                    if (changeAngle)
                        changeAngle(angle);
                });
            const int result = dialog->exec();
            if (dialog)
                dialog->deleteLater();
            return result;
        });
    return true;
}();

} // namespace

// A row outside the table gives an empty polygon, which onPresetButtonClicked() and
// EditorObjectDistortion::setPerspectiveQuad() ignore because it has fewer than four points.
QPolygonF EditorObjectDistortionDialog::presetQuad(int row)
{
    if (row < 0 || row >= kPresetCount)
        return QPolygonF();
    const QPointF *q = kDistortionPresets[row];
    return QPolygonF({ q[0], q[1], q[2], q[3] });
}

double EditorObjectDistortionDialog::foldAngle(double degrees)
{
    return EditorObjectItem::fixAngle(degrees);
}

// Builds the controls from the item's current values. Each control is filled before its change
// signal is connected, so that opening the dialog does not itself edit the item.
EditorObjectDistortionDialog::EditorObjectDistortionDialog(EditorObjectItem *item, QWidget *parent)
    : QDialog(parent)
    , mItem(item)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("filter/transform"));

    // Taken before the shadow is switched off, so the snapshot shows the item as the dialog found
    // it. The shadow mode is also kept separately, because accepting keeps the edits and has to
    // put back only that.
    mSavedState = item->state(EditorObjectItem::StateType::Full);
    mSavedShadowMode = item->shadowMode();
    item->setShadowMode(EditorObjectItem::NoShadow);

    auto *layout = new QGridLayout(this);
    layout->setColumnStretch(1, 1);

    // The presets, top to bottom.
    auto *presets = new QWidget(this);
    auto *presetLayout = new QGridLayout(presets);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < kPresetCount; ++row) {
        const QPolygonF quad = presetQuad(row);
        auto *button = new CoIconButton(presets);
        button->setIconPixmap(createPresetPixmap(quad, kDistortionPresetIconSize), QPixmap(), kDistortionPresetIconSize);
        // Each button carries its own quad, so one slot serves all of them without knowing the
        // row.
        button->setProperty("_quad", QVariant::fromValue(quad));
        button->setStyleSheet(QStringLiteral("padding: 4px;"));
        connect(button, &CoIconButton::clicked, this, &EditorObjectDistortionDialog::onPresetButtonClicked);
        presetLayout->addWidget(button, row, 0);
        mPresetButtons.append(button);
    }
    // An expanding spacer in the row after the last button takes up the spare height and keeps the
    // buttons together at the top.
    presetLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), kPresetCount, 0);
    layout->addWidget(presets, 0, 0);

    // The preview.
    mView = new GraphicsView(this);
    mView->setDragScrollingEnabled(false);
    // Makes the view report zoom changes and scene mouse events to this dialog. Such a call can
    // come before mCanvasItem exists, which is why viewZoomChanged() and sceneMouseEvent() test
    // it.
    mView->setEventListener(this);
    mView->installEventFilter(this);
    // Qt sends wheel events to the viewport of a scroll area, whereas eventFilter() looks for the
    // resize on the view itself, so both are watched.
    mView->viewport()->installEventFilter(this);
    mView->setFixedSize(kDistortionViewSize);
    layout->addWidget(mView, 0, 1);

    // The preview works on a clone so that it can sit centred and upright whatever the item's
    // place and rotation in the document.
    mCopy = item->clone();
    // The copy is about to be moved to the origin and turned to 0, so a filter item gets the real
    // position and angle separately.
    if (mCopy->type() == EditorObjectItem::FilterItemType)
        static_cast<EditorObjectFilterItem *>(mCopy)->setCenterOffset(item->pos(), item->angle());
    mCopy->setCenter(0, 0);
    mCopy->setAngle(0);
    mCopy->setShadowMode(EditorObjectItem::NoShadow);
    mView->graphicsScene()->addItem(mCopy);

    mCanvasItem = new EditorObjectDistortionItem;
    mCanvasItem->setGraphicsView(mView);
    mCanvasItem->setItemRect(mCopy->rect());
    mCanvasItem->setPos(0, 0);
    // A QGraphicsScene owns the items added to it, so the destructor deletes neither this item nor
    // mCopy.
    mView->graphicsScene()->addItem(mCanvasItem);
    mCanvasItem->setPerspectiveQuad(item->perspectiveQuad());

    // The angle.
    mAngleSlider = new CoSliderBox(CoSliderBox::Integer, this);
    mAngleSlider->setPrefix(tr("angle"));
    mAngleSlider->setRange(-180, { -90, 0, 90 }, 180);
    // The slider runs from -180 to 180, so the item's angle is brought into shape by foldAngle()
    // before it is shown.
    mAngleSlider->setValue(foldAngle(item->angle()));
    connect(mAngleSlider, &CoSliderBox::sliderPressed, this, &EditorObjectDistortionDialog::requestEnterFastMode);
    connect(mAngleSlider, &CoSliderBox::sliderReleased, this, &EditorObjectDistortionDialog::requestLeaveFastMode);
    connect(mAngleSlider, &CoSliderBox::valueChanged, this, &EditorObjectDistortionDialog::onSliderBoxChanged);
    layout->addWidget(mAngleSlider, 1, 1);

    // The text warp.
    mWarpFrame = new QFrame(this);
    auto *warpLayout = new QVBoxLayout(mWarpFrame);
    warpLayout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("filter/warp"), mWarpFrame);
    warpLayout->addWidget(group);
    auto *grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);

    const EditorObjectDistortion *distortion = item->distortion();
    mStyleCombo = new QComboBox(group);
    // The entry for no style carries an empty id, which setTextWarpFilter() takes as an order to
    // clear the style.
    mStyleCombo->addItem(tr("none"), QString());
    mStyleCombo->insertSeparator(mStyleCombo->count());
    const QList<TextWarpFilter *> styles = TextWarpFilterFactory::instance()->list();
    for (const TextWarpFilter *style : styles) {
        // The id travels as item data. Separators take up indexes of their own, so a row number
        // does not match a position in the style list; lookups go through findData() and
        // currentData().
        mStyleCombo->addItem(style->displayName(), style->id());
        if (style->id() == QLatin1String("Circular") || style->id() == QLatin1String("Squeeze"))
            mStyleCombo->insertSeparator(mStyleCombo->count());
    }
    mStyleCombo->setMaxVisibleItems(mStyleCombo->count());
    WheelEventEater::instance()->addComboBox(mStyleCombo);
    const TextWarpFilter *style = distortion->textWarpFilter();
    if (style) {
        const int index = mStyleCombo->findData(style->id());
        if (index >= 0)
            mStyleCombo->setCurrentIndex(index);
    }
    const bool warpOn = style != nullptr;
    // A style without an option name has no second parameter, and its option slider stays hidden.
    const bool hasOption = style && !style->optionName().isEmpty();
    grid->addWidget(mStyleCombo, 0, 0);

    mHelpButton = new CoIconButton(QStringLiteral("editor_help"), group);
    mHelpButton->setProperty("_style", QStringLiteral("minIcon"));
    grid->setColumnMinimumWidth(2, 20);
    connect(mHelpButton, &CoIconButton::clicked, this, &EditorObjectDistortionDialog::onHelpButtonClicked);
    grid->addWidget(mHelpButton, 0, 3);

    mOrientationCombo = new QComboBox(group);
    mOrientationCombo->addItem(tr("orientation/horizontal"), int(Qt::Horizontal));
    mOrientationCombo->addItem(tr("orientation/vertical"), int(Qt::Vertical));
    mOrientationCombo->setCurrentIndex(distortion->textWarpOrientation() == Qt::Vertical ? 1 : 0);
    WheelEventEater::instance()->addComboBox(mOrientationCombo);
    grid->addWidget(mOrientationCombo, 1, 0);

    mAmountSlider = new CoSliderBox(CoSliderBox::Integer, group);
    mAmountSlider->setPrefix(style ? style->amountName() : QString());
    // The same limits to which EditorObjectDistortion::restore() clamps. setTextWarpAmount()
    // stores what it is given, so the slider is what keeps edited values in range; the option
    // slider below does the same with 0 to 100.
    mAmountSlider->setRange(-100, { -50, 0, 50 }, 100);
    mAmountSlider->setValue(distortion->textWarpAmount());
    mAmountSlider->setTracking(false);
    grid->addWidget(mAmountSlider, 0, 1);

    mOptionSlider = new CoSliderBox(CoSliderBox::Integer, group);
    if (hasOption)
        mOptionSlider->setPrefix(style->optionName());
    mOptionSlider->setRange(0, { 25, 50, 75 }, 100);
    mOptionSlider->setValue(distortion->textWarpOption());
    mOptionSlider->setTracking(false);
    grid->addWidget(mOptionSlider, 1, 1);

    // Connected only now, because selecting the stored style above would otherwise run
    // onComboBoxChanged(), which loads that style's defaults over the item's stored amount and
    // option.
    connect(mStyleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectDistortionDialog::onComboBoxChanged);
    connect(mOrientationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &EditorObjectDistortionDialog::onComboBoxChanged);
    connect(mAmountSlider, &CoSliderBox::valueChanged, this, &EditorObjectDistortionDialog::onSliderBoxChanged);
    connect(mOptionSlider, &CoSliderBox::valueChanged, this, &EditorObjectDistortionDialog::onSliderBoxChanged);

    mOrientationCombo->setVisible(warpOn);
    mAmountSlider->setVisible(warpOn);
    mOptionSlider->setVisible(hasOption);
    // The warp applies to text, so for other item types the whole frame is hidden.
    mWarpFrame->setVisible(item->type() == EditorObjectItem::TextItemType);
    layout->addWidget(mWarpFrame, 2, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 3, 1);

    // The canvas item got its rectangle and quad earlier, before these connections, so that
    // filling it in does not write back to the real item.
    connect(mCanvasItem, &EditorObjectDistortionItem::changed, this, &EditorObjectDistortionDialog::onRubberBandChanged);
    connect(mCanvasItem, &EditorObjectDistortionItem::itemRectChanged, this,
        &EditorObjectDistortionDialog::onRubberBandItemRectChanged);
}

EditorObjectDistortionDialog::~EditorObjectDistortionDialog()
{
    // The scene goes with the view; it must not call back into a half-destroyed dialog.
    mView->setEventListener(nullptr);
}

// The item has been edited all along, so accepting only has to bring its shadow back. If mItem has
// become null by the time the loop ends, nothing is restored.
int EditorObjectDistortionDialog::exec()
{
    const int result = QDialog::exec();
    if (!mItem)
        return result;
    if (result == QDialog::Accepted) {
        mItem->setShadowMode(mSavedShadowMode);
    } else {
        mItem->restoreState(mSavedState, EditorObjectItem::StateType::Full);
        // Angle changes were sent out by signal during the dialog, so the listener is told the
        // restored angle in the same way.
        Q_EMIT requestChangeAngle(mItem->angle());
    }
    return result;
}

QPolygonF EditorObjectDistortionDialog::perspetiveQuad() const
{
    return mCanvasItem->perspetiveQuad();
}

QPixmap EditorObjectDistortionDialog::createPresetPixmap(const QPolygonF &quad, const QSize &size) const
{
    const double ratio = std::max(1.0, double(CoSys::scaleFactor(this)));
    // The pixmap is sized in device pixels: 18 by 18 at a ratio of 2 becomes 36 by 36, and a
    // corner at 0.2 is drawn at 7.2.
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed further. The ratio is set
        // only after drawing, because the painter would otherwise scale coordinates that are
        // already in device pixels.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::blue);
        painter.setBrush(Qt::NoBrush);
        QPolygonF scaled;
        for (const QPointF &p : quad)
            scaled << QPointF(p.x() * pixmap.width(), p.y() * pixmap.height());
        painter.drawPolygon(scaled);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

bool EditorObjectDistortionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (mView && watched == mView && event->type() == QEvent::Resize) {
        fitScale(static_cast<QResizeEvent *>(event)->size());
    } else if (mView && watched == mView->viewport() && event->type() == QEvent::Wheel) {
        // The preview neither zooms nor scrolls.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EditorObjectDistortionDialog::fitScale(const QSize &size)
{
    const QRectF r = mCopy->rect().normalized();
    // An empty rectangle would divide by zero in the zoom below, so the view is left as it is.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    mView->setSceneRectWithMargin(r);
    // The tighter axis decides, and the factor 0.8 leaves room around the item for dragging. A
    // rect of 300 by 100 in a view of 600 by 400 allows 2 and 4, so the zoom is 1.6 and the item
    // appears 480 by 160.
    const double zoom = 0.8 * std::min(size.width() / r.width(), size.height() / r.height());
    // A range of a single value pins the zoom.
    mView->setZoomRange(zoom, zoom);
    mView->setZoom(zoom);
    mView->centerOn(mCopy);
    // Has to come after zooming and centring, as mapToScene() answers for the view's current
    // position and scale.
    mCanvasItem->setItemMaxRect(mView->mapToScene(mView->rect()).boundingRect());
}

void EditorObjectDistortionDialog::viewZoomChanged(double zoom)
{
    if (mCanvasItem)
        mCanvasItem->setZoom(zoom);
}

void EditorObjectDistortionDialog::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // The canvas item's answer becomes the accepted flag; without a canvas item the event is
    // marked as not accepted.
    event->setAccepted(mCanvasItem && mCanvasItem->mouseEvent(event));
}

// The warp setters of EditorObjectDistortion only store values, so each slot that uses them must
// end here for the change to reach the items. Quad changes go through the items' own setters and
// do not need it.
void EditorObjectDistortionDialog::_updateDistortions()
{
    if (mItem)
        mItem->updateDistortion();
    mCopy->updateDistortion();
}

void EditorObjectDistortionDialog::onRubberBandChanged()
{
    const QPolygonF quad = mCanvasItem->perspetiveQuad();
    if (mItem)
        mItem->setPerspectiveQuad(quad);
    mCopy->setPerspectiveQuad(quad);
}

void EditorObjectDistortionDialog::onRubberBandItemRectChanged(const QRectF &rect)
{
    mCopy->setRect(rect, Qt::Alignment());
    // The preview is centred on the origin while the item's rectangle may lie elsewhere, so its
    // centre is added. With a centre of (100, 50), a preview rect of (-60, -20, 120, 40) becomes
    // (40, 30, 120, 40).
    if (mItem)
        mItem->setRect(rect.translated(mItem->rect().center()), Qt::Alignment());
}

// Serves both combo boxes and tells them apart by sender(), so it does nothing useful when called
// directly rather than through a signal.
void EditorObjectDistortionDialog::onComboBoxChanged()
{
    if (!mItem)
        return;
    EditorObjectDistortion *distortions[] = { mItem->distortion(), mCopy->distortion() };
    if (sender() == mOrientationCombo) {
        const auto orientation = Qt::Orientation(mOrientationCombo->currentData().toInt());
        for (EditorObjectDistortion *distortion : distortions)
            distortion->setTextWarpOrientation(orientation);
        _updateDistortions();
        return;
    }
    if (sender() != mStyleCombo)
        return;
    const QString id = mStyleCombo->currentData().toString();
    // Also resets amount and option to the style's defaults, while the orientation is kept; that
    // is why only the two sliders are reloaded below.
    for (EditorObjectDistortion *distortion : distortions)
        distortion->setTextWarpFilter(id);
    _updateDistortions();
    // Read back from the item rather than from the combo box, so that the controls show what was
    // really set, including no style at all.
    const TextWarpFilter *style = mItem->distortion()->textWarpFilter();
    const bool hasOption = style && !style->optionName().isEmpty();
    mAmountSlider->setVisible(style != nullptr);
    mOrientationCombo->setVisible(style != nullptr);
    mOptionSlider->setVisible(hasOption);
    if (style) {
        // The distortions already hold these values. Without the blockers setValue() would run
        // onSliderBoxChanged() and rebuild both items again.
        const QSignalBlocker amountBlocker(mAmountSlider);
        mAmountSlider->setPrefix(style->amountName());
        mAmountSlider->setValue(mItem->distortion()->textWarpAmount());
        if (hasOption) {
            const QSignalBlocker optionBlocker(mOptionSlider);
            mOptionSlider->setPrefix(style->optionName());
            mOptionSlider->setValue(mItem->distortion()->textWarpOption());
        }
    }
}

void EditorObjectDistortionDialog::onSliderBoxChanged(double value)
{
    if (!mItem)
        return;
    QObject *slider = sender();
    if (slider == mAngleSlider) {
        // The item is not turned here: the signal's receiver does that. The preview stays upright,
        // and only a filter copy needs to learn the new angle.
        Q_EMIT requestChangeAngle(value);
        if (mCopy->type() == EditorObjectItem::FilterItemType)
            static_cast<EditorObjectFilterItem *>(mCopy)->setCenterOffset(mItem->pos(), int(value));
        return;
    }
    EditorObjectDistortion *distortions[] = { mItem->distortion(), mCopy->distortion() };
    if (slider == mAmountSlider) {
        for (EditorObjectDistortion *distortion : distortions)
            distortion->setTextWarpAmount(int(value));
    } else if (slider == mOptionSlider) {
        for (EditorObjectDistortion *distortion : distortions)
            distortion->setTextWarpOption(int(value));
    } else {
        return;
    }
    _updateDistortions();
}

void EditorObjectDistortionDialog::onPresetButtonClicked()
{
    // A sender without the property yields an empty polygon, which the size check drops.
    const QPolygonF quad = sender()->property("_quad").value<QPolygonF>();
    if (quad.size() < 4)
        return;
    if (mItem)
        mItem->setPerspectiveQuad(quad);
    mCopy->setPerspectiveQuad(quad);
    // The canvas item is set as well, so its frame matches the preset and the next drag starts
    // from there.
    mCanvasItem->setPerspectiveQuad(quad);
}

void EditorObjectDistortionDialog::onHelpButtonClicked()
{
    CoFix::fixHover(mHelpButton);
    // The topic is fixed and does not depend on the style chosen in mStyleCombo.
    HelpUtil::showHelp(QStringLiteral("editor_textwarp"));
}

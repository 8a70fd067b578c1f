/*
 * Ties the brush layer to the editor's frame: it enters and leaves the layer together with the
 * mode and hands it the picture, the zoom, keys and mouse events. A stroke comes in through
 * onBrushChanged and is stored in the history with its state; historyAction later gives that state
 * back to the layer, whose restored signal ends the replay in onRestored. The layer comes from the
 * area and may be null, which the methods check before they use it. The dialog is built on the
 * first enter and then reused.
 */
#include "EditorBrushMode.h"

#include "ActionProperty.h"
#include "CoIconButton.h"
#include "EditorArea.h"
#include "EditorBrush.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace {
// Every brush step counts as this long a replay for the history's freeing rules.
constexpr qint64 kBrushStepWeight = 500;
} // namespace

void EditorBrushMode::registerModule()
{
    EditorBrushControlItem::registerLayer();
    EditorTopFrame::setModeFactory(EditorTopFrame::BrushMode, [](EditorArea *area, QWidget *parent) -> EditorModeFrame * {
        // Without a brush layer there is nothing to paint on.
        if (!area->brushControlItem())
            return nullptr;
        return new EditorBrushMode(area, parent);
    });
}

EditorBrushMode::EditorBrushMode(EditorArea *area, QWidget *parent) : EditorModeFrame(area, parent)
{
    mBrushLayer = area->brushControlItem();
    if (mBrushLayer) {
        connect(mBrushLayer, &EditorBrushLayer::brushChanged, this, &EditorBrushMode::onBrushChanged);
        connect(mBrushLayer, &EditorBrushLayer::restored, this, &EditorBrushMode::onRestored);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mModeButton = new CoIconButton(QStringLiteral("editor_brush"), this);
    mModeButton->setText(tr("tools/title").toUpper());
    mModeButton->setProperty("_style", QStringLiteral("menu"));
    mModeButton->setCheckable(true);
    connect(mModeButton, &CoIconButton::clicked, this, &EditorBrushMode::onModeButtonClicked);
    layout->addWidget(mModeButton);
}

EditorBrushMode::~EditorBrushMode()
{
    // The dialog is a child of the window, not of this frame, so it would outlive the mode if it
    // were not deleted here. The QPointer is null when the window has already destroyed it.
    if (mPropertyDialog)
        delete mPropertyDialog.data();
}

EditorBrushPropertyDialog *EditorBrushMode::existingPropertyDialog() const
{
    return mPropertyDialog;
}

EditorBrushPropertyDialog *EditorBrushMode::propertyDialog()
{
    if (!mPropertyDialog && mBrushLayer) {
        mPropertyDialog = new EditorBrushPropertyDialog(mBrushLayer, QStringLiteral("Editor"), window());
        mPropertyDialog->setDockFrame(editorArea()->dockFrame());
        mPropertyDialog->hide();
        connect(mPropertyDialog, &EditorBrushPropertyDialog::closed, this, &EditorModeFrame::collapseRequested);
    }
    return mPropertyDialog;
}

void EditorBrushMode::refreshPropertyDialog()
{
    if (!isActiveMode() || !mPropertyDialog)
        return;
    // The lower edge of this frame in the area's coordinates, so the dialog hangs below the bar: a
    // frame that starts 10 below the area's top and is 40 high gives 50. mapTo needs the area to
    // be an ancestor of this frame.
    const int y = mapTo(editorArea(), QPoint(0, height())).y();
    mPropertyDialog->setAnchor(editorArea(), Qt::AlignRight | Qt::AlignTop, QPointF(0.3, 0), QPoint(0, y));
    mPropertyDialog->refresh();
}

// ---- life ----

void EditorBrushMode::enter()
{
    EditorModeFrame::enter();
    setImageItemVisible(false);
    mModeButton->setChecked(true);
    setDragScrollingEnabled(false);
    if (!mBrushLayer)
        return;
    mBrushLayer->enter();
    mBrushLayer->setImage(qImage());
    if (EditorBrushPropertyDialog *dialog = propertyDialog()) {
        dialog->setDockEnabled(true);
        // The overlay may have come or gone while another mode was current (a
        // stroke left by Escape filters on after the mode has gone).
        dialog->setEnabled(!isWaiting());
    }
    refreshPropertyDialog();
}

void EditorBrushMode::leave()
{
    if (mBrushLayer)
        mBrushLayer->leave();
    if (mPropertyDialog) {
        mPropertyDialog->setDockEnabled(false);
        mPropertyDialog->saveLastStates();
        // hide() sends no close event, so the dialog does not emit closed here and leaving does
        // not ask for another collapse.
        mPropertyDialog->hide();
    }
    mModeButton->setChecked(false);
    setImageItemVisible(true);
    EditorModeFrame::leave();
}

void EditorBrushMode::imageLoaded()
{
    if (mBrushLayer) {
        mBrushLayer->reset();
        mBrushLayer->setImage(qImage());
    }
    EditorModeFrame::imageLoaded();
}

bool EditorBrushMode::hasPopup() const
{
    return mPropertyDialog && mPropertyDialog->isVisible();
}

bool EditorBrushMode::processShortcut(const QKeySequence &sequence)
{
    return mPropertyDialog && mPropertyDialog->processShortcut(sequence);
}

void EditorBrushMode::visibilityChanged(bool visible)
{
    // The dialog belongs to the window and does not vanish with this frame, so it is hidden by
    // hand. On the way back refreshPropertyDialog also checks that the mode is current.
    if (!mPropertyDialog)
        return;
    if (visible)
        refreshPropertyDialog();
    else
        mPropertyDialog->hide();
}

void EditorBrushMode::windowMinimized()
{
    emit collapseRequested();
}

void EditorBrushMode::processWaitingVisibilityChanged(bool visible)
{
    if (mPropertyDialog)
        mPropertyDialog->setEnabled(!visible);
}

void EditorBrushMode::processWaitingCancelRequested()
{
    if (mBrushLayer)
        mBrushLayer->waitingCancelRequested();
}

void EditorBrushMode::setSourceEnabled(bool enabled)
{
    mModeButton->setEnabled(enabled);
}

// ---- canvas ----

void EditorBrushMode::viewEnterEvent(QEvent *)
{
    if (mBrushLayer)
        mBrushLayer->mouseEnter(true);
}

void EditorBrushMode::viewLeaveEvent(QEvent *)
{
    if (mBrushLayer)
        mBrushLayer->mouseEnter(false);
}

void EditorBrushMode::viewZoomChanged(double zoom)
{
    if (mBrushLayer && !mComparing)
        mBrushLayer->setZoom(zoom);
}

void EditorBrushMode::sceneKeyEvent(QKeyEvent *event)
{
    if (event->isAccepted() || !mBrushLayer)
        return;
    // Only a key the layer used is accepted; others stay open to further handling.
    if (mBrushLayer->keyEvent(event))
        event->accept();
}

void EditorBrushMode::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class sees the event first, and what it accepts does not reach the layer.
    EditorModeFrame::sceneMouseEvent(event);
    if (!event->isAccepted() && mBrushLayer)
        mBrushLayer->mouseEvent(event);
    // No mouse event passes the brush layer.
    event->accept();
}

bool EditorBrushMode::compareImage(bool on, bool original)
{
    EditorModeFrame::compareImage(on, original);
    // Cleared at the release whichever way the comparison went, so zoom changes
    // reach the layer again.
    mComparing = on;
    // With original false the layer gets the chance to show the comparison itself, and the result
    // true says that it did. Otherwise the two pictures swap: on true shows the image item and
    // hides the layer, on false reverses both.
    if (!original && mBrushLayer && mBrushLayer->compareImage(on))
        return true;
    setImageItemVisible(on);
    if (mBrushLayer)
        mBrushLayer->setVisible(!on);
    return false;
}

// ---- history ----

void EditorBrushMode::onBrushChanged(QImage image, QVariantMap state)
{
    setImage(image, 0);
    EditorBrush *brush = mBrushLayer ? mBrushLayer->brush() : nullptr;
    // The key "state" is the one historyAction reads; a mismatch would replay with an empty map.
    ActionProperty property(QStringLiteral("Brush"), {{QStringLiteral("state"), state}});
    property.setActionName(tr("tools/title") + QStringLiteral(" > ") + (brush ? brush->name() : QString()));
    historyAdd(image, property, kBrushStepWeight, true);
}

void EditorBrushMode::historyImageChanged(const QImage &image, const ActionProperty &, const QVariantMap &, int)
{
    invalidateShadow();
    setImage(image, 0);
}

void EditorBrushMode::historyAction(const QImage &image, const ActionProperty &property)
{
    if (!mBrushLayer) {
        // Without a layer no restored signal can come, so the action is finished at once with a
        // null image.
        historyActionFinished(QImage());
        return;
    }
    mBrushLayer->restore(image, property.value(QStringLiteral("state")).toMap());
}

void EditorBrushMode::onRestored(QImage image)
{
    historyActionFinished(image);
}

void EditorBrushMode::onModeButtonClicked()
{
    // The click has already toggled the button, so checked means the user wants the mode open. The
    // setChecked calls in enter() and leave() emit no clicked and so do not come back here.
    if (mModeButton->isChecked())
        emit expandRequested();
    else
        emit collapseRequested();
}

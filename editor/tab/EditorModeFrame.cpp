/*
 * Gives the editing modes a common base that passes most of its calls on to one editing area. On
 * enter, a mode takes over the canvas view as its event listener and saves the view's cursor and
 * drag scrolling; leave puts these two back. That saved state and the active flag are all it keeps
 * itself, so enter and leave have to alternate. History entries go out through the area's history
 * manager, and replayed pictures come back through the same area.
 */
#include "EditorModeFrame.h"

#include "EditorArea.h"
#include "EditorImageItem.h"
#include "EditorObjectLayer.h"
#include "EditorPropertyBox.h"
#include "EditorTopFrame.h"
#include "CoToast.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include <QGraphicsSceneMouseEvent>
#include <cmath>

EditorModeFrame::EditorModeFrame(EditorArea *area, QWidget *parent)
    : QFrame(parent)
    , mEditorArea(area)
{
    ActionProperty::registerMetaType();
}

EditorModeFrame::~EditorModeFrame() = default;

void EditorModeFrame::enter()
{
    GraphicsView *view = graphicsView();
    // Saved before the derived mode changes them. A second enter without a leave would overwrite
    // the originals with the mode's own settings.
    mSavedCursor = view->cursor();
    mSavedDragScrolling = view->dragScrollingEnabled();
    view->setEventListener(this);
    view->setFocus(Qt::OtherFocusReason);
    mActive = true;
}

void EditorModeFrame::leave()
{
    GraphicsView *view = graphicsView();
    view->setDragScrollingEnabled(mSavedDragScrolling);
    view->setCursor(mSavedCursor);
    mActive = false;
    // Without this, the last position would stay in the read-out, since a mode that has been left
    // reports no more moves.
    Q_EMIT infoUpdated(QStringLiteral("pos"), QVariant());
}

void EditorModeFrame::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // Presses, releases and other events pass without a signal. The event is not accepted here, so
    // a derived mode can still use it after calling this.
    if (event->type() != QEvent::GraphicsSceneMouseMove)
        return;
    Q_EMIT infoUpdated(QStringLiteral("pos"), mEditorArea->imagePosition(event->scenePos()));
}

QImage EditorModeFrame::historyCurrentImage()
{
    return mEditorArea->qImage();
}

void EditorModeFrame::historyImageChanged(const QImage &image, const ActionProperty &, const QVariantMap &,
                                          int direction)
{
    // The shadow belongs to the old picture, so it is dropped before the new one is set.
    mEditorArea->invalidateShadow();
    mEditorArea->setImage(image, direction);
}

void EditorModeFrame::historyActionFinished(const QImage &image)
{
    // Ends a replay: a mode's historyAction works out the picture and hands it to the manager
    // through here.
    mEditorArea->historyManager()->actionFinished(image);
}

void EditorModeFrame::historyAdd(const QImage &image, const ActionProperty &property, qint64 time, bool imageChanged)
{
    // Passing this ties the entry to the mode that made it and that can replay it. The area's
    // properties are read now, so the entry describes the state at recording time.
    mEditorArea->historyManager()->add(this, property, image, time, imageChanged, mEditorArea->historyProperties(),
                                       0);
}

GraphicsView *EditorModeFrame::graphicsView() const
{
    return mEditorArea->graphicsView();
}

GraphicsScene *EditorModeFrame::graphicsScene() const
{
    return mEditorArea->graphicsScene();
}

EditorImageItem *EditorModeFrame::imageItem() const
{
    return mEditorArea->imageItem();
}

CoColorMagnifier *EditorModeFrame::colorMagnifier() const
{
    return mEditorArea->colorMagnifier();
}

QImage EditorModeFrame::qImage() const
{
    return mEditorArea->qImage();
}

void EditorModeFrame::setImage(const QImage &image, int direction)
{
    mEditorArea->setImage(image, direction);
}

void EditorModeFrame::invalidateShadow()
{
    mEditorArea->invalidateShadow();
}

QString EditorModeFrame::imagePath() const
{
    return mEditorArea->imagePath();
}

QString EditorModeFrame::imageName() const
{
    return mEditorArea->imageName();
}

QSize EditorModeFrame::imageSize() const
{
    return mEditorArea->imageSize();
}

void EditorModeFrame::setImageItemVisible(bool visible)
{
    mEditorArea->imageItem()->setVisible(visible);
}

bool EditorModeFrame::objectEnabled() const
{
    return mEditorArea->objectLayerVisible();
}

bool EditorModeFrame::setObjectEnabled(bool enabled)
{
    return mEditorArea->setObjectLayerVisible(enabled);
}

bool EditorModeFrame::decorationEnabled() const
{
    return mEditorArea->imageItem()->decorationEnabled();
}

void EditorModeFrame::setDecorationEnabled(bool enabled)
{
    mEditorArea->imageItem()->setDecorationEnabled(enabled);
}

bool EditorModeFrame::dragScrollingEnabled() const
{
    return graphicsView()->dragScrollingEnabled();
}

void EditorModeFrame::setDragScrollingEnabled(bool enabled)
{
    // Changes the live view and not the saved value, so the setting lasts until leave restores the
    // earlier one.
    graphicsView()->setDragScrollingEnabled(enabled);
}

QCursor EditorModeFrame::graphicsViewCursor() const
{
    return graphicsView()->cursor();
}

void EditorModeFrame::setGraphicsViewCursor(const QCursor &cursor)
{
    graphicsView()->setCursor(cursor);
}

void EditorModeFrame::showToast(const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(mEditorArea), text, true, 0);
}

bool EditorModeFrame::isWaiting() const
{
    return mEditorArea->isWaiting();
}

void EditorModeFrame::showWaiting(bool useProgress, int delay)
{
    mEditorArea->showWaiting(useProgress, delay);
}

void EditorModeFrame::hideWaiting()
{
    mEditorArea->hideWaiting();
}

void EditorModeFrame::setWaitingProgress(int value)
{
    mEditorArea->setWaitingProgress(value);
}

QWidget *EditorModeFrame::panelParentWidget(bool fullScreen) const
{
    if (!fullScreen)
        return mEditorArea;
    // Without a content widget the editor widget itself is used, so a full-screen panel still gets
    // a parent.
    QWidget *content = mEditorArea->editorWidget()->mainContentWidget();
    return content ? content : mEditorArea->editorWidget();
}

QMargins EditorModeFrame::panelMargins(bool fullScreen) const
{
    if (fullScreen)
        return QMargins();
    // The parent in this case is the whole editing area including its top bar, so the margin keeps
    // the panel below it: a bar 48 pixels high gives (0, 48, 0, 0).
    return QMargins(0, mEditorArea->topFrame()->topFrameHeight(), 0, 0);
}

void EditorModeFrame::showPropertyWidget(const QString &id)
{
    mEditorArea->propertyBox()->showPropertyWidget(id);
}

void EditorModeFrame::togglePropertyWidget(const QString &id)
{
    mEditorArea->propertyBox()->togglePropertyWidget(id);
}

void EditorModeFrame::hidePropertyWidget()
{
    mEditorArea->propertyBox()->hidePropertyWidget();
}

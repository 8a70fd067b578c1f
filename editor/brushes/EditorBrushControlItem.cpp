/*
 * Connects the picture view with the brush engine: mouse and key events become engine calls, and
 * the engine's changed areas become repaints of this layer. Three coordinate systems meet here:
 * the scene, the image with its origin at the top left, and the view's widgets, with mRect linking
 * scene and image. The cursor item carries the state of the clone stamp, whose source and target
 * must be chosen before a stroke can begin. enter() has to come before setImage(), which ignores a
 * picture while the layer is hidden; leave() applies the work and returns to no brush.
 */
#include "EditorBrushControlItem.h"

#include "CoColorPicker.h"
#include "CoConfig.h"
#include "EditorBrush.h"
#include "EditorBrushCloneStamp.h"
#include "EditorBrushCursorItem.h"
#include "EditorBrushEngine.h"
#include "EditorImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

const char kBrushRadiusKey[] = "Editor/BrushRadius";
const char kBrushHardnessKey[] = "Editor/BrushHardness";
constexpr int kBrushRadiusMax = 60;
constexpr int kBrushHardnessMax = 100;
// Smaller brushes still get an outline one can see.
constexpr int kSmallestCursorRadius = 5;
// Must stay equal to the number in the clone stamp's LV_EDITOR_BRUSH line. Otherwise choosing that
// brush would not start the choice of a source, and the cast in mouseEvent() would find no brush
// to give the offset to.
constexpr int kCloneStampBrushType = 17;

} // namespace

EditorLayerRegistry::BrushLayerFactory EditorBrushControlItem::registerLayer()
{
    return EditorLayerRegistry::setBrushLayerFactory(
        [](EditorArea *area, GraphicsView *view, EditorImageItem *imageItem, QGraphicsItem *parent) -> EditorBrushLayer * {
            return new EditorBrushControlItem(area, view, imageItem, parent);
        });
}

EditorBrushControlItem::EditorBrushControlItem(EditorArea *area, GraphicsView *view, EditorImageItem *imageItem,
                                               QGraphicsItem *parent)
    : EditorBrushLayer(parent), mArea(area), mView(view), mImageItem(imageItem)
{
    setOffScreenBufferEnabled(true);
    // Not given to the layer as a child, so the destructor has to delete it.
    mCursor = new EditorBrushCursorItem(view);
    // Settings another version wrote are held to what the dialog offers: a huge
    // radius would make every stroke's softening allocate without bound.
    mBrushRadius = qBound(0, CoConfig::intValue(QLatin1String(kBrushRadiusKey), 30), kBrushRadiusMax);
    mBrushHardness = qBound(0, CoConfig::intValue(QLatin1String(kBrushHardnessKey), 0), kBrushHardnessMax);

    mEngine = new EditorBrushEngine(area, this);
    mEngine->setBrushRadius(mBrushRadius);
    mEngine->setBrushHardness(mBrushHardness);
    connect(mEngine, &EditorBrushEngine::brushChanged, this, &EditorBrushLayer::brushChanged);
    connect(mEngine, &EditorBrushEngine::strokeChanged, this, &EditorBrushLayer::strokeChanged);
    connect(mEngine, &EditorBrushEngine::restored, this, &EditorBrushLayer::restored);
    connect(mEngine, &EditorBrushEngine::maskOnChanged, this, &EditorBrushLayer::maskOnChanged);
    connect(mEngine, &EditorBrushEngine::brushSizeChanged, this, &EditorBrushLayer::brushSizeChanged);
    // Goes to an own slot and not straight to update(), because the engine reports areas in image
    // pixels.
    connect(mEngine, &EditorBrushEngine::rectUpdated, this, &EditorBrushControlItem::onRectUpdated);

    mCursor->setBrushRadius(mBrushRadius);
    mCursor->setBrushHardness(mBrushHardness);
    mCursor->hide();
    mCursor->setZValue(10);
    // Without a view there is no magnifier, so each use tests the pointer.
    if (view) {
        mMagnifier = new CoColorMagnifier(view);
        mMagnifier->hide();
    }
    hide();
}

EditorBrushControlItem::~EditorBrushControlItem()
{
    // The cursor joins the scene after the layer (enter()), so a closing scene
    // deletes the layer first and the cursor with it.
    delete mCursor;
    if (mMagnifier)
        delete mMagnifier.data();
}

CoColorMagnifier *EditorBrushControlItem::magnifier() const
{
    return mMagnifier;
}

// ---- brush ----

EditorBrush *EditorBrushControlItem::brush() const
{
    return mEngine->brush();
}

int EditorBrushControlItem::brushType() const
{
    return mEngine->brushType();
}

EditorBrush *EditorBrushControlItem::brushOfType(int type) const
{
    return mEngine->brushOfType(type);
}

void EditorBrushControlItem::setBrushType(int type)
{
    // The engine goes first: updateCursorItem() and updateCursor() ask it for the brush and its
    // mode and would otherwise show those of the old brush.
    mEngine->setBrushType(type);
    // The clone stamp begins by waiting for a source; other brushes paint at once. The point given
    // here is replaced by the next event.
    mCursor->setMode(type == kCloneStampBrushType ? EditorBrushCursorItem::ChooseSourceMode
                                                  : EditorBrushCursorItem::NormalMode,
                     QPoint());
    updateCursorItem();
    updateCursor();
    emit brushTypeChanged();
}

int EditorBrushControlItem::brushMode() const
{
    return mEngine->brushMode();
}

void EditorBrushControlItem::setBrushMode(int mode)
{
    mEngine->setBrushMode(mode);
    updateCursorItem();
    updateCursor();
}

void EditorBrushControlItem::setBrushRadius(int radius)
{
    if (radius == mBrushRadius)
        return;
    mBrushRadius = radius;
    mEngine->setBrushRadius(radius);
    updateCursorItem();
    // Stored at every change, so the next layer's constructor starts with this radius.
    CoConfig::setValue(QLatin1String(kBrushRadiusKey), radius);
}

void EditorBrushControlItem::setBrushHardness(int hardness)
{
    if (hardness == mBrushHardness)
        return;
    mBrushHardness = hardness;
    mEngine->setBrushHardness(hardness);
    updateCursorItem();
    CoConfig::setValue(QLatin1String(kBrushHardnessKey), hardness);
}

bool EditorBrushControlItem::maskOn() const
{
    return mEngine->maskOn();
}

void EditorBrushControlItem::setMaskOn(bool on)
{
    mEngine->setMaskOn(on);
}

void EditorBrushControlItem::filterParameterChanged()
{
    mEngine->refresh();
}

// Makes the clone stamp ask for a new source. Any other brush leaves the cursor in the normal
// mode, and then nothing is done and false is returned.
bool EditorBrushControlItem::resetCloneStamp()
{
    if (mCursor->mode() == EditorBrushCursorItem::NormalMode)
        return false;
    const bool changed = mCursor->setMode(EditorBrushCursorItem::ChooseSourceMode, QPoint());
    mEngine->apply();
    return changed;
}

double EditorBrushControlItem::_zoom() const
{
    const double zoom = mView ? mView->zoom() : 1.0;
    // Callers divide by the result, so it must never be 0 or negative.
    return zoom > 0 ? zoom : 1.0;
}

void EditorBrushControlItem::updateCursorItem()
{
    // The cursor lives in the scene and is scaled with it; dividing by the zoom keeps the outline
    // the same size on the screen. Radius 30 is drawn with 60 scene units at zoom 0.5 and with 15
    // at zoom 2. A radius of 3 is shown as 5, with full hardness.
    mCursor->setBrushRadius(int(qMax(mBrushRadius, kSmallestCursorRadius) / _zoom()));
    mCursor->setBrushHardness(mBrushRadius < kSmallestCursorRadius ? 100 : mBrushHardness);
    // Brushes with a plus and minus mode show the mode in the cursor: modes 0 to 2 become the
    // styles 1 to 3, so the order of both enums must agree. Higher modes keep the plain outline,
    // and without a brush the cursor is hidden.
    EditorBrushCursorItem::CusorStyle style = EditorBrushCursorItem::OutlineStyle;
    EditorBrush *current = brush();
    if (!current)
        style = EditorBrushCursorItem::HiddenStyle;
    else if (current->hasFlag(EditorBrush::HasPlusMinus) && brushMode() < 3)
        style = EditorBrushCursorItem::CusorStyle(brushMode() + 1);
    mCursor->setCursorStyle(style);
}

void EditorBrushControlItem::updateCursor()
{
    if (!mView)
        return;
    // Returns before the magnifier is hidden, since picking a colour is the mode that uses it.
    if (brushMode() == EditorBrush::PickMode) {
        mView->setCursor(Qt::CrossCursor);
        return;
    }
    mView->setCursor(Qt::ArrowCursor);
    if (mMagnifier)
        mMagnifier->hide();
}

// ---- picture and view ----

void EditorBrushControlItem::setImage(const QImage &image)
{
    // A hidden layer takes no picture, so enter() must have been called before.
    if (!isVisible())
        return;
    // Qt needs this call before the item's bounds change; after mRect is set it would be too late
    // and the scene would keep stale bounds.
    prepareGeometryChange();
    mEngine->setSourceImage(image);
    mEngine->setBrushRadius(mBrushRadius);
    mEngine->setBrushHardness(mBrushHardness);
    // A stroke begun on the old picture ends here; further moves must not reach the engine as part
    // of it.
    mPressed = false;
    const int w = image.width();
    const int h = image.height();
    // Centres the picture on the origin with whole numbers: 401 x 300 puts the top left corner at
    // (-200, -150). A half pixel would blur the drawing and shift the mouse points.
    mRect = QRectF(-(w / 2), -(h / 2), w, h);
    update(mRect);
}

void EditorBrushControlItem::setZoom(double zoom)
{
    Q_UNUSED(zoom)
    updateCursorItem();
}

void EditorBrushControlItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    // Widened to whole pixels so that the target and the source match one to one.
    const QRect aligned = exposedRect.toAlignedRect();
    const QRectF target(aligned);
    // From layer to image coordinates: with the corner at (-200, -150), the target point (-200,
    // -150) is image pixel (0, 0).
    const QRectF source = target.translated(-mRect.topLeft());
    mEngine->paint(painter, mRect, target, source, scaleOfView(), mCompare);
}

void EditorBrushControlItem::onRectUpdated(QRectF rect)
{
    // An empty area stands for the whole picture.
    if (rect.width() <= 0 || rect.height() <= 0)
        update();
    else
        update(rect.translated(mRect.topLeft()));
}

// ---- events ----

void EditorBrushControlItem::_updateMagnifier(QGraphicsSceneMouseEvent *event, const QPoint &point)
{
    if (!mMagnifier || !mView)
        return;
    // The pointer goes from the scene to the viewport, then to the screen, and below into the
    // magnifier's parent, where the loupe is placed.
    const QPoint global = mView->viewport()->mapToGlobal(mView->mapFromScene(event->scenePos()));
    QWidget *parent = mMagnifier->parentWidget();
    mMagnifier->updateFromImage(mEngine->sourceImage(), QPointF(point), mView->zoom(),
                                parent ? parent->mapFromGlobal(global) : global);
}

void EditorBrushControlItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF scene = event->scenePos();
    const QRectF imageRect = mImageItem ? mImageItem->imageRect() : mRect;
    // Scene point and image corner are rounded separately, as the cursor position is. The scene
    // point (10.4, -3.6) with the corner at (-200, -150) gives pixel (210, 146). Points outside
    // the picture are passed on unclipped.
    const QPoint point(int(std::round(scene.x()) - std::round(imageRect.x())),
                       int(std::round(scene.y()) - std::round(imageRect.y())));
    mCursor->setPos(std::round(scene.x()), std::round(scene.y()));
    const QEvent::Type type = event->type();
    const bool leftPress = type == QEvent::GraphicsSceneMousePress && event->button() == Qt::LeftButton;
    const EditorBrushCursorItem::Mode mode = mCursor->mode();

    // The clone stamp passes through these modes in order: the first left press sets the source,
    // moving shows the target, and the second left press fixes the offset. That press is not used
    // up; it runs on to the code below and starts the stroke.
    if (mode == EditorBrushCursorItem::ChooseSourceMode || mode == EditorBrushCursorItem::SourceChosenMode
        || mode == EditorBrushCursorItem::TargetMovingMode) {
        // Choosing the clone source.
        if (type == QEvent::GraphicsSceneMouseMove) {
            if (mode != EditorBrushCursorItem::ChooseSourceMode)
                mCursor->setMode(EditorBrushCursorItem::TargetMovingMode, point);
            return;
        }
        if (!leftPress) {
            // A press of another button runs on to the end of the method, where the source is
            // dropped. Releases and double clicks are ignored.
            if (type != QEvent::GraphicsSceneMousePress)
                return;
        } else if (mode == EditorBrushCursorItem::ChooseSourceMode) {
            mCursor->setMode(EditorBrushCursorItem::SourceChosenMode, point);
            return;
        } else if (mode == EditorBrushCursorItem::SourceChosenMode) {
            // The pointer has not moved since the source was set, so the target would be the
            // source itself and the copy would change nothing.
            return;
        } else {
            mCursor->setMode(EditorBrushCursorItem::CloneMode, point);
            // The offset is taken after the cursor knows the target and before mousePressed()
            // below, so that the first dab already copies from the right place.
            if (auto *clone = qobject_cast<EditorBrushCloneStamp *>(brushOfType(kCloneStampBrushType)))
                clone->setSourceOffset(mCursor->sourceOffset());
        }
    } else if (type == QEvent::GraphicsSceneMouseMove) {
        if (mPressed)
            mEngine->mouseMoved(point);
        else if (brushMode() == EditorBrush::PickMode)
            _updateMagnifier(event, point);
        return;
    } else if (type == QEvent::GraphicsSceneMouseRelease) {
        // A release without a stroke, such as the one after choosing the source, sends nothing to
        // the engine.
        if (mPressed) {
            mPressed = false;
            mEngine->mouseReleased(point);
            emit stateChanged(false);
        }
        return;
    } else if (type != QEvent::GraphicsSceneMousePress) {
        return;
    }

    if (leftPress) {
        mPressed = true;
        // The pick is made: the loupe's colour is no longer the one under the
        // pointer, so it goes until the pointer moves on without a button.
        if (mMagnifier)
            mMagnifier->hide();
        mEngine->mousePressed(point);
        emit stateChanged(true);
        return;
    }
    // Another button: the clone stamp waits for a new source.
    mPressed = false;
    // For brushes other than the clone stamp the other buttons do no more than this reset.
    if (mCursor->mode() != EditorBrushCursorItem::NormalMode) {
        mCursor->setMode(EditorBrushCursorItem::ChooseSourceMode, point);
        mEngine->apply();
    }
}

bool EditorBrushControlItem::keyEvent(QKeyEvent *event)
{
    // Escape matters only to the clone stamp. In other cases false tells the caller that the key
    // was not used here.
    if (event->type() != QEvent::KeyPress || event->key() != Qt::Key_Escape
        || mCursor->mode() == EditorBrushCursorItem::NormalMode)
        return false;
    const bool changed = mCursor->setMode(EditorBrushCursorItem::ChooseSourceMode, QPoint());
    mEngine->apply();
    return changed;
}

void EditorBrushControlItem::mouseEnter(bool entered)
{
    if (entered) {
        mCursor->show();
        mCursor->setCursorEmphasis(false);
    } else if (!mPressed) {
        mCursor->hide();
        if (mMagnifier)
            mMagnifier->hide();
    }
}

// ---- slots ----

void EditorBrushControlItem::enter()
{
    // Only the first call adds the cursor; the test for its scene keeps later ones from adding it
    // twice.
    if (!mCursor->scene() && mView && mView->scene())
        mView->scene()->addItem(mCursor);
    mCursor->show();
    updateCursorItem();
    show();
}

void EditorBrushControlItem::leave()
{
    // Applied while the engine still has its brush and strokes; the next two calls take both away.
    mEngine->apply();
    mEngine->clear();
    mEngine->setBrushType(0);
    // Back to the normal mode, so that Escape and resetCloneStamp() have no effect once the layer
    // is left.
    mCursor->setMode(EditorBrushCursorItem::NormalMode, QPoint());
    updateCursorItem();
    updateCursor();
    emit brushTypeChanged();
    hide();
    mCursor->hide();
    if (mMagnifier)
        mMagnifier->hide();
    emit stateChanged(false);
}

void EditorBrushControlItem::reset()
{
    updateCursorItem();
    // Only the clone stamp has a state to reset: its old source no longer counts and a new one
    // must be chosen.
    if (mCursor->mode() != EditorBrushCursorItem::NormalMode) {
        mCursor->setMode(EditorBrushCursorItem::ChooseSourceMode, QPoint());
        mEngine->apply();
    }
}

void EditorBrushControlItem::clear()
{
    mEngine->clear();
}

void EditorBrushControlItem::showCursorItem()
{
    if (!mView)
        return;
    // The middle of the viewport, where the outline can be seen while the pointer is elsewhere.
    // The division is in whole pixels: a width of 801 gives 400, a width of 800 gives 399.
    const QPointF centre = mView->mapToScene(QPoint((mView->viewport()->width() - 1) / 2,
                                                    (mView->viewport()->height() - 1) / 2));
    mCursor->setPos(centre);
    mCursor->show();
}

void EditorBrushControlItem::setCursorEmphasis(bool emphasis)
{
    mCursor->setCursorEmphasis(emphasis);
}

void EditorBrushControlItem::apply()
{
    mEngine->apply();
}

void EditorBrushControlItem::undoAll()
{
    mEngine->undoAll();
}

void EditorBrushControlItem::undo()
{
    mEngine->undo();
}

void EditorBrushControlItem::redo()
{
    mEngine->redo();
}

void EditorBrushControlItem::restore(const QImage &image, const QVariantMap &state)
{
    mEngine->restore(image, state);
}

bool EditorBrushControlItem::compareImage(bool on)
{
    // Read by paint(), so the switch shows only through the update() that follows. The result says
    // whether the picture was modified, whichever way the comparison was switched.
    mCompare = on;
    update();
    return mEngine->isModified();
}

void EditorBrushControlItem::waitingCancelRequested()
{
    mEngine->waitingCancelRequested();
}

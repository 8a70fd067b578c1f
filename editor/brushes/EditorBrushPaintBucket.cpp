/*
 * Builds the bucket's controls and turns brush commands into calls on the engine, which does the
 * rendering. A settings slot compares the new value with the current one, hands a changed one to
 * the engine and then asks for a re-render through refreshMask(). Work for a job leaves as a
 * workerProcessRequested map with a command word and sometimes a point, and is handled in
 * processCommand() under WorkerProcessCommand, where the engine first receives the controller.
 * Painting strokes reach the engine directly or, while it has no controller, collect in the
 * pending members under mPendingMutex until the release sends them off as one job.
 */
#include "EditorBrushPaintBucket.h"

#include "BlendModeComboBox.h"
#include "BrushCommandImage.h"
#include "BrushPaintBucketEngine.h"
#include "CoBrushButton.h"
#include "CoSliderBox.h"
#include "EditorBrushFactory.h"
#include "EditorBrushPaint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QVBoxLayout>

LV_EDITOR_BRUSH(EditorBrushPaintBucket, 4, {});

namespace {

constexpr int kBucketBlockSide = 512;

const QString kBucketCmd = QStringLiteral("cmd");
const QString kBucketPoint = QStringLiteral("point");

} // namespace

// The engine has to exist before restoreConfig() runs, because onRestoreConfig() passes the stored
// fill straight on to it. The call stands in this constructor since a base constructor would not
// reach this class's override. The empty map gives mFill a valid default until then.
EditorBrushPaintBucket::EditorBrushPaintBucket() : mEngine(new BrushPaintBucketEngine), mFill(EditorBrushPaint::fillFromConfig(QVariantMap()))
{
    setFlags(0xff, false);
    setFlags(CommandBrush | HasUndo | HasPick | HasPlusMinus, true);
    connect(mEngine, &BrushPaintBucketEngine::rectUpdated, this, &EditorBrush::rectUpdated);
    restoreConfig();
}

// The engine gets no QObject parent when it is made, so this brush owns it and deletes it here.
EditorBrushPaintBucket::~EditorBrushPaintBucket()
{
    delete mEngine;
}

QString EditorBrushPaintBucket::name() const
{
    return tr("brush/paintbucket");
}

// Only the fill, with its opacity inside, is stored; tolerance, contiguous, edge smoothing and
// blend mode are not written here.
void EditorBrushPaintBucket::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("brush"), mFill.save());
}

// Takes the whole map, not the "brush" entry alone; fillFromConfig() also copes with an empty map,
// as the constructor shows. The engine has to be given the fill too, or it would go on painting
// with the old one.
void EditorBrushPaintBucket::onRestoreConfig(const QVariantMap &map)
{
    mFill = EditorBrushPaint::fillFromConfig(map);
    mEngine->setBrush(mFill);
}

QSize EditorBrushPaintBucket::blockSize(const QSize &) const
{
    return QSize(kBucketBlockSide, kBucketBlockSide);
}

void EditorBrushPaintBucket::setRadius(int radius)
{
    mEngine->setRadius(radius);
}

void EditorBrushPaintBucket::prepare(const QImage *source, QImage *result)
{
    mEngine->init(source, result);
}

// Detaches the engine from both images by initialising it with null pointers; prepare() has to run
// again before the next photo is filled.
void EditorBrushPaintBucket::release()
{
    mEngine->init(nullptr, nullptr);
}

// The engine's state travels under "data"; RestoreCommand reads it back from the same key, so the
// two must change together.
QVariantMap EditorBrushPaintBucket::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("data"), mEngine->parameters());
    return map;
}

QWidget *EditorBrushPaintBucket::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);

    mToleranceSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mToleranceSlider->setSliderType(CoSlider::Bar);
    mToleranceSlider->setPrefix(tr("tolerance"));
    mToleranceSlider->setRange(1, 50, 100);
    mToleranceSlider->setValue(mEngine->tolerance());
    mToleranceSlider->setTracking(false);
    layout->addWidget(mToleranceSlider);
    connect(mToleranceSlider, &CoSliderBox::valueChanged, this, &EditorBrushPaintBucket::onToleranceChanged);

    mContiguousCheckBox = new QCheckBox(tr("filteroption/contiguous"), widget);
    mContiguousCheckBox->setToolTip(tr("cutout/paintbucket.contiguoustooltip"));
    mContiguousCheckBox->setChecked(mEngine->contiguous());
    layout->addWidget(mContiguousCheckBox);
    // clicked is not emitted by setChecked(), so setting the box from code, as above or after an
    // undo, does not come back as a user's change.
    connect(mContiguousCheckBox, &QCheckBox::clicked, this, &EditorBrushPaintBucket::onContiguousChanged);

    mBlurMaskCheckBox = new QCheckBox(
        tr("filteroption/antialias") + QStringLiteral(" (") + tr("filteroption/smoothedge") + QStringLiteral(")"),
        widget);
    mBlurMaskCheckBox->setChecked(mEngine->blurMask());
    layout->addWidget(mBlurMaskCheckBox);
    connect(mBlurMaskCheckBox, &QCheckBox::clicked, this, &EditorBrushPaintBucket::onBlurMask);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    // The rows below are filled from what the engine holds, so the controls and later comparisons
    // with mFill start from the fill really in use.
    mFill = mEngine->brush();
    mBlend = ColorUtil::BlendNormal;
    BlendModeComboBox *blend = nullptr;
    // The blend box comes back through a plain pointer, since the address of a QPointer cannot be
    // passed as a BlendModeComboBox **; the member takes it over right after.
    mBrushButton = EditorBrushPaint::addFillRows(widget, grid, mFill, &blend);
    mBlendList = blend;
    connect(mBrushButton, &CoBrushButton::brushChanged, this, &EditorBrushPaintBucket::onBrushChanged);
    connect(mBlendList, QOverload<int>::of(&BlendModeComboBox::currentIndexChanged), this,
            &EditorBrushPaintBucket::onBlendChanged);

    mOpacitySlider = EditorBrushPaint::addOpacitySlider(widget, layout, mFill);
    connect(mOpacitySlider, &CoSliderBox::valueChanged, this, &EditorBrushPaintBucket::onOpacityChanged);

    // The controls may be built after a mode was chosen, so their state is drawn from the engine
    // here; ModeCommand keeps it up to date afterwards.
    const bool pick = mEngine->mode() == BrushPaintBucketEngine::BucketFill;
    mToleranceSlider->setEnabled(pick);
    mContiguousCheckBox->setEnabled(pick);
    return widget;
}

// ---- settings ----

void EditorBrushPaintBucket::refreshMask()
{
    // With no fill made yet there is nothing to re-render, and the new setting simply waits in the
    // engine for the next one.
    if (mEngine->undoCount() > 0)
        emit workerProcessRequested({{kBucketCmd, QStringLiteral("refresh")}});
}

void EditorBrushPaintBucket::onToleranceChanged()
{
    // The pointer is a QPointer and turns null once the controls are destroyed, which can happen
    // while the brush lives on.
    if (!mToleranceSlider)
        return;
    const int tolerance = int(mToleranceSlider->value());
    if (tolerance == mEngine->tolerance())
        return;
    mEngine->setTolerance(tolerance);
    refreshMask();
}

void EditorBrushPaintBucket::onContiguousChanged()
{
    if (!mContiguousCheckBox)
        return;
    const bool contiguous = mContiguousCheckBox->isChecked();
    if (contiguous == mEngine->contiguous())
        return;
    mEngine->setContiguous(contiguous);
    refreshMask();
}

void EditorBrushPaintBucket::onBlurMask(bool checked)
{
    if (checked == mEngine->blurMask())
        return;
    mEngine->setBlurMask(checked);
    refreshMask();
}

void EditorBrushPaintBucket::onBlendChanged(int index)
{
    const int blend = BlendModeComboBox::indexToBlendMode(index);
    if (blend == mBlend)
        return;
    mBlend = blend;
    mEngine->setBlend(ColorUtil::BlendMode(blend));
    refreshMask();
}

// The shared end of a brush and an opacity change. The engine must have the new fill before
// refreshMask() asks for the job, since the job carries only the word "refresh" and no settings.
void EditorBrushPaintBucket::_takeFill(const CoBrush &fill)
{
    mFill = fill;
    mEngine->setTransparent(false);
    mEngine->setBrush(mFill);
    saveConfig();
    refreshMask();
}

void EditorBrushPaintBucket::onBrushChanged(CoBrush brush)
{
    // The opacity belongs to the slider, so a newly picked brush takes over the current one. Doing
    // this before the comparison also means that a brush differing in opacity alone counts as
    // unchanged.
    brush.setOpacity(mFill.opacity());
    if (brush == mFill)
        return;
    _takeFill(brush);
}

void EditorBrushPaintBucket::onOpacityChanged(double value)
{
    // Turns percent into the 0 to 255 scale, cutting off the fraction: 100 gives 255, and 50 gives
    // 127 from 127.5. Values that land on the same step end at the comparison below and start no
    // job.
    const int opacity = int(value * 255 / 100);
    if (opacity == mFill.opacity())
        return;
    CoBrush next = mFill;
    next.setOpacity(opacity);
    _takeFill(next);
}

// ---- commands ----

QVariant EditorBrushPaintBucket::processCommand(int id, const QVariant &value)
{
    switch (id) {
    case PressCommand: {
        const QPoint point = value.toPoint();
        // A press in the fill mode goes to the engine even without a controller, because the fill
        // itself waits for the "mouseRelease" job, which sets one.
        if (mEngine->mode() == BrushPaintBucketEngine::BucketFill || mEngine->controller()) {
            mEngine->pressed(point);
            return QVariant();
        }
        // No controller to render on yet (the mode's controller job has not run):
        // the stroke waits here and runs as one job once released, since no job
        // can start while a stroke is open.
        QMutexLocker lock(&mPendingMutex);
        mPressPending = true;
        mPendingPress = point;
        // Points left from an earlier stroke must go, or they would be replayed as part of this
        // one.
        mPendingPoints.clear();
        return QVariant();
    }
    case MoveCommand:
    case ReleaseCommand: {
        const QPoint point = value.toPoint();
        // In the fill mode the release is what starts the fill, so it becomes a job and never
        // enters the pending list.
        if (id == ReleaseCommand && mEngine->mode() == BrushPaintBucketEngine::BucketFill) {
            emit workerProcessRequested({{kBucketCmd, QStringLiteral("mouseRelease")}, {kBucketPoint, point}});
            return QVariant();
        }
        QMutexLocker lock(&mPendingMutex);
        if (mPressPending) {
            // The flag keeps a release apart from a move, so the replay can make the same engine
            // calls in the same order: press, two moves and a release leave the list false, false,
            // true.
            mPendingPoints << qMakePair(id == ReleaseCommand, point);
            if (id == ReleaseCommand) {
                const QPoint press = mPendingPress;
                // The "press" job locks the same mutex, and QMutex is not recursive by default:
                // emitting with the lock held would deadlock if the signal were handled directly
                // on this thread. The press point is copied while the lock still protects it.
                lock.unlock();
                emit workerProcessRequested({{kBucketCmd, QStringLiteral("press")}, {kBucketPoint, press}});
            }
            return QVariant();
        }
        if (id == ReleaseCommand)
            mEngine->released(point);
        else
            mEngine->moved(point);
        return QVariant();
    }
    case ModifiedQuery:
        return mEngine->undoCount() > 0;
    case UndoCountQuery:
        return mEngine->undoCount();
    case RedoCountQuery:
        return mEngine->redoCount();
    case DiscardCommand:
        mEngine->reset();
        return QVariant();
    case UndoCommand:
    case RedoCommand: {
        // The controller is set before the engine is asked to render, because undo and redo may
        // come when no job has run yet.
        mEngine->setController(workerController());
        QImage *image = brushCommandImage(value.toMap().value(QStringLiteral("resultImage")));
        if (!image)
            return QVariant();
        if (id == UndoCommand)
            mEngine->undo(image);
        else
            mEngine->redo(image);
        // The box shows the restored setting without reporting a click; widgets
        // are touched on the GUI thread only.
        const bool contiguous = mEngine->contiguous();
        // The value is read on this thread and captured by copy, so the queued call does not look
        // at the engine later. With the brush as context object, Qt drops the call if the brush is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, contiguous] {
                if (mContiguousCheckBox) {
                    const QSignalBlocker blocker(mContiguousCheckBox);
                    mContiguousCheckBox->setChecked(contiguous);
                }
            },
            Qt::QueuedConnection);
        return QVariant();
    }
    case RestoreCommand: {
        mEngine->setController(workerController());
        const QVariantMap job = value.toMap();
        const QImage *source = brushCommandImage(job.value(QStringLiteral("sourceImage")));
        QImage *result = brushCommandImage(job.value(QStringLiteral("resultImage")));
        if (!source || !result)
            return QVariant();
        mEngine->restore(source, result,
                         job.value(QStringLiteral("brushParameters")).toMap().value(QStringLiteral("data")));
        return QVariant();
    }
    case WorkerProcessCommand: {
        // Runs before the command word is looked at. The "controller" job sent by ModeCommand
        // matches none of the branches below; handing over the controller here is its whole
        // effect.
        mEngine->setController(workerController());
        const QVariantMap job = value.toMap();
        const QString cmd = job.value(kBucketCmd).toString();
        const QPoint point = job.value(kBucketPoint).toPoint();
        if (cmd == QLatin1String("mouseRelease")) {
            mEngine->releaseProcessed(point);
        } else if (cmd == QLatin1String("refresh")) {
            mEngine->refresh();
        } else if (cmd == QLatin1String("press")) {
            // The points of a stroke made before the engine had a controller.
            QMutexLocker lock(&mPendingMutex);
            // The lock is held through the whole replay and mPressPending is cleared last, so a
            // stroke's move arriving meanwhile waits and cannot slip in between the stored points.
            mEngine->pressed(point);
            for (const QPair<bool, QPoint> &pending : qAsConst(mPendingPoints)) {
                if (pending.first)
                    mEngine->released(pending.second);
                else
                    mEngine->moved(pending.second);
            }
            mPendingPoints.clear();
            mPressPending = false;
        }
        return QVariant();
    }
    case ModeCommand: {
        const int mode = value.toInt();
        const bool pick = mode == PickMode;
        if (mToleranceSlider)
            mToleranceSlider->setEnabled(pick);
        if (mContiguousCheckBox)
            mContiguousCheckBox->setEnabled(pick);
        // The number is forced into the engine's range of 0 to 2, so 5 would become 2 and a
        // negative number 0. The widgets are touched just above, so this command has to arrive on
        // the GUI thread.
        mEngine->setMode(BrushPaintBucketEngine::BucketMode(qBound(0, mode, 2)));
        // Strokes render on the filter threads from this thread: a job hands the
        // engine its controller before the first press.
        if (!pick && !mEngine->controller())
            emit workerProcessRequested({{kBucketCmd, QStringLiteral("controller")}});
        return QVariant();
    }
    default:
        return QVariant();
    }
}

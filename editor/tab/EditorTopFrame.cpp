/*
 * Holds the editing modes in a frame of two rows and keeps one of them current. Factories
 * registered beforehand create the mode frames in the constructor, and every later switch, whether
 * asked for by a caller, a key or a mode's own signal, goes through changeModeFrame(). Editor
 * events are forwarded to the current mode alone, while lasting settings such as the image name go
 * to all modes, so a mode entered later already has them.
 */
#include "EditorTopFrame.h"

#include "EditorArea.h"
#include "EditorModeFrame.h"
#include "EditorObjectLayer.h"
#include "EditorPanel.h"
#include "EditorPropertyBox.h"
#include "GraphicsView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// The local static is built on first use, so factories can be registered at any time, even during
// static initialisation. The list needs at least ModeCount entries, because callers index it up to
// that bound.
QList<EditorTopFrame::ModeFactory> &modeFactories()
{
    static QList<EditorTopFrame::ModeFactory> factories{{}, {}, {}};
    return factories;
}
} // namespace

// A slot out of range is ignored. Factories are read only while a frame is constructed, so one set
// later does not affect existing frames.
void EditorTopFrame::setModeFactory(int slot, ModeFactory factory)
{
    if (slot >= 0 && slot < ModeCount)
        modeFactories()[slot] = std::move(factory);
}

bool EditorTopFrame::hasModeFactory(int slot)
{
    return slot >= 0 && slot < ModeCount && bool(modeFactories().at(slot));
}

EditorTopFrame::EditorTopFrame(EditorArea *area, QWidget *parent)
    : QFrame(parent)
    , mEditorArea(area)
{
    setObjectName(QStringLiteral("editorTopFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mTopRow = new QFrame(this);
    mTopRow->setObjectName(QStringLiteral("top"));
    mTopLayout = new QHBoxLayout(mTopRow);
    mTopLayout->setContentsMargins(0, 0, 0, 0);
    mTopLayout->setSpacing(0);
    layout->addWidget(mTopRow);

    mBottomRow = new QFrame(this);
    mBottomRow->setObjectName(QStringLiteral("bottom"));
    mBottomLayout = new QVBoxLayout(mBottomRow);
    mBottomLayout->setContentsMargins(0, 0, 0, 0);
    mBottomLayout->setSpacing(0);
    layout->addWidget(mBottomRow);

    // Both rows must exist by now, since addModeFrame() inserts into them. A slot without a
    // factory still passes a null on.
    for (int slot = 0; slot < ModeCount; ++slot) {
        const ModeFactory &factory = modeFactories().at(slot);
        addModeFrame(slot, factory ? factory(area, this) : nullptr);
    }
    // The first slot that has a mode opens: with slot 0 empty and slot 1 filled, slot 1 is
    // entered.
    for (EditorModeFrame *mode : qAsConst(mModes)) {
        if (mode) {
            changeModeFrame(mode);
            break;
        }
    }
}

EditorTopFrame::~EditorTopFrame() = default;

void EditorTopFrame::addModeFrame(int slot, EditorModeFrame *mode)
{
    // Nulls are appended too, which keeps the index in mModes equal to the slot; modeFrame() and
    // currentMode() rely on this.
    mModes.append(mode);
    if (!mode)
        return;
    connect(mode, &EditorModeFrame::infoUpdated, this, &EditorTopFrame::infoUpdated);
    connect(mode, &EditorModeFrame::expandRequested, this, &EditorTopFrame::onExpandRequested);
    connect(mode, &EditorModeFrame::collapseRequested, this, &EditorTopFrame::onCollapseRequested);
    connect(mode, &EditorModeFrame::contextMenuRequested, this, &EditorTopFrame::contextMenuRequested);
    if (slot == BasicMode)
        connect(mode, &EditorModeFrame::mouseClicked, this, &EditorTopFrame::onBasicModeMouseClicked);
    mTopLayout->addWidget(mode, 0);
    // Bottom frames start hidden, and changeModeFrame() shows the one of the mode it enters.
    if (QWidget *bottom = mode->bottomFrame()) {
        bottom->hide();
        mBottomLayout->addWidget(bottom);
    }
    // The option frame lives in the editor area, outside this widget. It is hidden here and
    // changeModeFrame() does not touch it.
    if (QWidget *option = mode->optionFrame()) {
        option->hide();
        if (QLayout *optionLayout = mEditorArea->optionFrame()->layout())
            optionLayout->addWidget(option);
    }
}

// Null and the current mode are ignored, so callers may pass the result of a failed lookup. The
// old mode is closed down completely before the new one is entered.
void EditorTopFrame::changeModeFrame(EditorModeFrame *mode)
{
    if (!mode || mode == mCurrent)
        return;
    if (mCurrent) {
        // A stroke or a drag still under the mouse button ends first, as its release
        // would end it: the mode that took its press is the one that finishes it.
        mEditorArea->graphicsView()->releaseHeldButtons();
        EditorPanel::hideActivePanel();
        mEditorArea->propertyBox()->hidePropertyWidget();
        mCurrent->leave();
    }
    for (EditorModeFrame *other : qAsConst(mModes)) {
        if (other && other != mode) {
            if (QWidget *bottom = other->bottomFrame())
                bottom->hide();
        }
    }
    // Set before enter(), so that code called from there already sees the new mode in
    // currentMode().
    mCurrent = mode;
    mode->enter();
    if (QWidget *bottom = mode->bottomFrame())
        bottom->show();
}

void EditorTopFrame::setExtensionMode(bool on)
{
    for (EditorModeFrame *mode : qAsConst(mModes))
        if (mode)
            mode->setExtensionMode(on);
}

int EditorTopFrame::topFrameHeight() const
{
    return mTopRow->height();
}

EditorModeFrame *EditorTopFrame::modeFrame(int slot) const
{
    return slot >= 0 && slot < mModes.size() ? mModes.at(slot) : nullptr;
}

// The index is the slot; -1 means that no mode is current.
int EditorTopFrame::currentMode() const
{
    return mCurrent ? mModes.indexOf(mCurrent) : -1;
}

void EditorTopFrame::setMode(int mode)
{
    changeModeFrame(modeFrame(mode));
}

// Images are taken only while the object mode is current; otherwise the call returns false and
// does not switch modes.
bool EditorTopFrame::loadImageToObject(const QStringList &paths)
{
    if (!mCurrent || mCurrent != modeFrame(ObjectMode))
        return false;
    return mCurrent->addImage(paths, true);
}

bool EditorTopFrame::loadImageToObject(const QImage &image)
{
    if (!mCurrent || mCurrent != modeFrame(ObjectMode))
        return false;
    return mCurrent->addImage(image, true);
}

// Returns true only when it left another mode for the basic one. False tells the caller that the
// key did nothing here.
bool EditorTopFrame::processEscapeKey()
{
    EditorModeFrame *basic = modeFrame(BasicMode);
    if (!mCurrent || !basic || mCurrent == basic)
        return false;
    changeModeFrame(basic);
    return true;
}

bool EditorTopFrame::processShortcut(const QKeySequence &sequence)
{
    return mCurrent && mCurrent->processShortcut(sequence);
}

bool EditorTopFrame::hasPopup() const
{
    return mCurrent && mCurrent->hasPopup();
}

// The property box and the view are reset even when no mode is current.
void EditorTopFrame::imageLoaded()
{
    if (mCurrent)
        mCurrent->imageLoaded();
    mEditorArea->propertyBox()->hidePropertyWidget();
    // Nothing a tool kept of the photo before outlives it.
    mEditorArea->propertyBox()->releaseImages();
    mEditorArea->graphicsView()->setFastMode(false);
}

void EditorTopFrame::imageChanged()
{
    if (mCurrent)
        mCurrent->imageChanged();
}

void EditorTopFrame::setImageName(const QString &name)
{
    for (EditorModeFrame *mode : qAsConst(mModes))
        if (mode)
            mode->setImageName(name);
}

void EditorTopFrame::setSourceEnabled(bool enabled)
{
    for (EditorModeFrame *mode : qAsConst(mModes))
        if (mode)
            mode->setSourceEnabled(enabled);
}

void EditorTopFrame::processVisibilityChange(bool visible)
{
    if (mCurrent)
        mCurrent->visibilityChanged(visible);
}

void EditorTopFrame::processWindowMinimized()
{
    if (mCurrent)
        mCurrent->windowMinimized();
}

void EditorTopFrame::processWaitingVisibilityChanged(bool visible)
{
    if (mCurrent)
        mCurrent->processWaitingVisibilityChanged(visible);
}

void EditorTopFrame::processWaitingCancelRequested()
{
    if (mCurrent)
        mCurrent->processWaitingCancelRequested();
}

bool EditorTopFrame::compareImage(bool on, bool original)
{
    return mCurrent && mCurrent->compareImage(on, original);
}

// The requesting mode is found through sender(), so this works only as a slot run by a signal; a
// direct call would find no sender and change nothing.
void EditorTopFrame::onExpandRequested()
{
    changeModeFrame(qobject_cast<EditorModeFrame *>(sender()));
}

void EditorTopFrame::onCollapseRequested()
{
    changeModeFrame(modeFrame(BasicMode));
}

// A click in the basic mode that hits an object selects it first, so the object mode is entered
// with the selection already made. A click that selects nothing leaves the mode as it is.
void EditorTopFrame::onBasicModeMouseClicked(QPointF scenePos)
{
    EditorObjectLayer *layer = mEditorArea->objectControlItem();
    if (layer && layer->selectItemAt(scenePos, true))
        setMode(ObjectMode);
}

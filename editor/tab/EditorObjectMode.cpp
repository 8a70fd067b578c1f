/*
 * Runs the editor's object mode: button rows for inserting and drawing objects, a layer panel, and
 * the merging of objects into the picture. Buttons act on a property dialog that is made on first
 * need, while signals from the shared object layer come back to update the buttons and record
 * history. The dialog's create type and the layer's touch mode describe one choice and are kept in
 * step. Dialog and panel come from registered factories that may be absent, so their users check
 * for null. Inserted files wait in a queue and are taken one after another.
 */
#include "EditorObjectMode.h"

#include "ActionProperty.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSettings.h"
#include "EditorArea.h"
#include "EditorImageItem.h"
#include "EditorModeContentFrame.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectImageVector.h"
#include "EditorObjectItem.h"
#include "EditorObjectKindRegistry.h"
#include "EditorTopFrame.h"
#include "IMGLoader.h"

#include <QEvent>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>

namespace
{

const QString kObjectAction = QStringLiteral("Object");
const QString kTypeProperty = QStringLiteral("_type");
// Stored in the selection button's "_type" property, where shape buttons keep their create type,
// so that one click handler can tell them apart.
const QString kTouchModeType = QStringLiteral("touchMode");

// Icon, text key and create type of the shape buttons, in the bottom row's order.
struct ObjectShapeButton {
    const char *icon;
    // Null for a button that shows its icon alone.
    const char *text;
    const char *type;
};

const ObjectShapeButton kObjectShapeButtons[] = {
    { "object_arrow", "object/arrow", "shape:arrow" },
    { "object_line", "object/line", "shape:line" },
    { "object_box", nullptr, "shape:rect" },
    { "object_filledbox", nullptr, "shape:rect-fill" },
    { "object_roundedbox", nullptr, "shape:roundedrect" },
    { "object_filledroundedbox", nullptr, "shape:roundedrect-fill" },
    { "object_circle", nullptr, "shape:ellipse" },
    { "object_filledcircle", nullptr, "shape:ellipse-fill" },
};

QFrame *objectModeSeparator(QWidget *parent)
{
    auto *separator = new QFrame(parent);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    return separator;
}

bool objectKindRegistered(const char *id)
{
    return EditorObjectKindRegistry::hasConstructor(QLatin1String(id));
}

// A button with its icon above its text is as wide as its icon, which cuts any
// longer text; the bottom row's buttons widen to their text whenever their style
// or font is set.
class ObjectModeTextWidth : public QObject
{
public:
    using QObject::QObject;

    void watch(CoIconButton *button)
    {
        button->installEventFilter(this);
        fit(button);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast below relies on watch() being the only place that installs this filter, and it
        // takes nothing but CoIconButton.
        const QEvent::Type type = event->type();
        if (type == QEvent::Polish || type == QEvent::FontChange || type == QEvent::StyleChange)
            fit(static_cast<CoIconButton *>(watched));
        // False lets the button process the event itself as well.
        return false;
    }

private:
    static void fit(CoIconButton *button)
    {
        // A text 90 pixels wide over a 32 pixel icon gives 58, which is added to the size hint. A
        // text narrower than the icon gives a negative number, and the minimum width drops to 0.
        const int extra = button->text().isEmpty()
                              ? 0
                              : button->fontMetrics().horizontalAdvance(button->text()) - button->iconSize().width();
        button->setMinimumWidth(extra > 0 ? button->sizeHint().width() + extra : 0);
    }
};

} // namespace

EditorObjectMode::EditorObjectMode(EditorArea *area, EditorObjectControlItem *layer, QWidget *parent)
    : EditorModeFrame(area, parent)
    , mObjectLayer(layer)
{
    connect(layer, &EditorObjectLayer::touchModeChanged, this, &EditorObjectMode::onTouchModeChanged);
    connect(layer, &EditorObjectLayer::stateChanged, this, &EditorObjectMode::onStateChanged);
    connect(layer, &EditorObjectLayer::selectionChanged, this, &EditorObjectMode::onSelectionChanged);
    // Signal to signal: the layer's request leaves as the mode's own.
    connect(layer, &EditorObjectLayer::contextMenuRequested, this, &EditorModeFrame::contextMenuRequested);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mContentFrame = new EditorModeContentFrame(this);
    mContentFrame->setObjectName(QStringLiteral("content"));
    // The row is as high as its buttons; it sits on the middle line of the bar.
    layout->addWidget(mContentFrame, 0, Qt::AlignVCenter);

    mInsertButton = makeButton(QStringLiteral("editor_insert"), tr("editor/insert").toUpper(), mContentFrame);
    connect(mInsertButton, &CoIconButton::clicked, this, &EditorObjectMode::onButtonClicked);

    auto *expanded = new QFrame(mContentFrame);
    expanded->setObjectName(QStringLiteral("expanded"));
    auto *row = new QHBoxLayout(expanded);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Appends to the row, so the order of the calls below is the order on screen. The key goes
    // back to UTF-8 because tr takes a char pointer; the temporary bytes live until the whole
    // expression ends.
    auto insert = [&](const QString &icon, const QString &key) {
        CoIconButton *button = makeButton(icon, tr(key.toUtf8().constData()).toUpper(), expanded);
        connect(button, &CoIconButton::clicked, this, &EditorObjectMode::onButtonClicked);
        row->addWidget(button);
        return button;
    };
    mStickerButton = insert(QStringLiteral("object_sticker"), QStringLiteral("object/sticker"));
    mImageButton = insert(QStringLiteral("object_image"), QStringLiteral("object/image"));
    mFigureButton = insert(QStringLiteral("object_figure"), QStringLiteral("object/figure"));
    mTextButton = insert(QStringLiteral("object_text"), QStringLiteral("object/text"));
    mMagnifierButton = insert(QStringLiteral("object_magnifier"), QStringLiteral("object/magnifier"));
    mFilterButton = insert(QStringLiteral("object_mosaic"), QStringLiteral("filter/title"));
    // Outside testing no such button is made, which is why later uses check the pointer first.
    if (CoSettings::isTesting()) {
        mSmartButton = insert(QStringLiteral("object_smart"), QStringLiteral("object/smart.short"));
        const QString full = tr("object/smart");
        // The label is already in upper case, so the full name is raised too before comparing. The
        // tooltip appears only when the label is a shorter form.
        if (full.toUpper() != mSmartButton->text())
            mSmartButton->setToolTip(full);
    }
    // The order matters: the content frame slides to its second widget on enter and back to the
    // first on leave. The call also takes the row's height from the size hints, so the buttons
    // have to be in place by now.
    mContentFrame->setWidgets(mInsertButton, expanded);

    // Without the property module nothing can be inserted; an insert button for a
    // kind also waits for that kind and for the dialog's page of it.
    const bool dialog = bool(EditorObjectDialogRegistry::dialogFactory());
    using Registry = EditorObjectDialogRegistry;
    // A button hidden here takes no room in its layout, so the width the frame slides to covers
    // only the buttons on offer.
    mTextButton->setVisible(Registry::hasPage(EditorObjectItem::TextItemType));
    mImageButton->setVisible(Registry::hasPage(EditorObjectItem::ImageItemType));
    mStickerButton->setVisible(Registry::hasPage(EditorObjectItem::ImageItemType));
    mFigureButton->setVisible(Registry::hasPage(EditorObjectItem::ShapeItemType));
    mMagnifierButton->setVisible(objectKindRegistered("glass") && Registry::hasPage(EditorObjectItem::GlassItemType));
    mFilterButton->setVisible(objectKindRegistered("filter") && Registry::hasPage(EditorObjectItem::FilterItemType));
    if (mSmartButton)
        mSmartButton->setVisible(objectKindRegistered("smart") && Registry::hasPage(EditorObjectItem::SmartItemType));
    mContentFrame->setVisible(dialog);

    mImageLoader = new IMG::Loader(this);
    connect(mImageLoader, &IMG::Loader::loaded, this, &EditorObjectMode::onImageLoaded);
}

EditorObjectMode::~EditorObjectMode()
{
    // The factories were handed the window and not this mode, so the dialog and the panel are
    // deleted explicitly instead of being left to the mode's child widgets.
    if (mPropertyDialog)
        delete mPropertyDialog.data();
    if (mLayerFrame)
        delete mLayerFrame.data();
}

CoIconButton *EditorObjectMode::makeButton(const QString &icon, const QString &text, QWidget *parent)
{
    auto *button = new CoIconButton(icon, parent);
    button->setText(text);
    button->setProperty("_style", QStringLiteral("menu"));
    return button;
}

EditorObjectPropertyDialogBase *EditorObjectMode::existingPropertyDialog() const
{
    // Null until propertyDialog() has made one; unlike that method, this one never creates it.
    return mPropertyDialog;
}

EditorObjectLayerFrameBase *EditorObjectMode::layerFrame() const
{
    return mLayerFrame;
}

QList<CoIconButton *> EditorObjectMode::insertButtons() const
{
    // In the order of the expanded row, hidden buttons included.
    QList<CoIconButton *> list { mStickerButton, mImageButton, mFigureButton, mTextButton, mMagnifierButton,
        mFilterButton };
    if (mSmartButton)
        list.append(mSmartButton);
    return list;
}

QWidget *EditorObjectMode::bottomFrame()
{
    // Built on the first call and kept. The mode can be entered or signalled before that, so
    // methods that touch this row's buttons check for them.
    if (mBottomFrame)
        return mBottomFrame;
    mBottomFrame = new QFrame(this);
    mBottomFrame->setObjectName(QStringLiteral("modeBottomFrame"));
    mBottomFrame->setProperty("_mode", QStringLiteral("object"));
    auto *layout = new QHBoxLayout(mBottomFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mLayerButton = new CoIconButton(QStringLiteral("object_layer"), mBottomFrame);
    mLayerButton->setText(tr("object/layers"));
    mLayerButton->setProperty("_style", QStringLiteral("menu"));
    mLayerButton->setIconPosition(CoIconButton::iconTop);
    mLayerButton->setCheckable(true);
    // One filter serves all the buttons watched below and, as a child of the row, goes away with
    // it.
    auto *textWidth = new ObjectModeTextWidth(mBottomFrame);
    textWidth->watch(mLayerButton);
    connect(mLayerButton, &CoIconButton::toggled, this, &EditorObjectMode::onLayerButtonToggled);
    layout->addWidget(mLayerButton);
    QFrame *layerSeparator = objectModeSeparator(mBottomFrame);
    layout->addWidget(layerSeparator);
    layout->addStretch(1);

    mTouchModeButton = makeButton(
        QStringLiteral("object_selectionmode"), tr("object/figureselect").toUpper(), mBottomFrame);
    mTouchModeButton->setIconPosition(CoIconButton::iconTop);
    mTouchModeButton->setCheckable(true);
    textWidth->watch(mTouchModeButton);
    mTouchModeButton->setProperty("_type", kTouchModeType);
    connect(mTouchModeButton, &CoIconButton::clicked, this, &EditorObjectMode::onShapeButtonClicked);
    layout->addWidget(mTouchModeButton);
    for (const ObjectShapeButton &shape : kObjectShapeButtons) {
        CoIconButton *button = makeButton(QLatin1String(shape.icon),
            shape.text ? tr(shape.text).toUpper() : QString(), mBottomFrame);
        button->setIconPosition(CoIconButton::iconTop);
        button->setCheckable(true);
        textWidth->watch(button);
        button->setProperty("_type", QLatin1String(shape.type));
        connect(button, &CoIconButton::clicked, this, &EditorObjectMode::onShapeButtonClicked);
        layout->addWidget(button);
        mShapeButtons.append(button);
    }
    QFrame *shapeSeparator = objectModeSeparator(mBottomFrame);
    layout->addWidget(shapeSeparator);

    mCloseButton = new CoIconButton(QStringLiteral("common_close"), mBottomFrame);
    mCloseButton->setProperty("_style", QStringLiteral("tool"));
    connect(mCloseButton, &CoIconButton::clicked, this, &EditorObjectMode::onButtonClicked);
    layout->addWidget(mCloseButton);

    // Drawing shapes needs the dialog's shape page; the layer panel its module.
    const bool dialog = EditorObjectDialogRegistry::hasPage(EditorObjectItem::ShapeItemType);
    mTouchModeButton->setVisible(dialog);
    for (CoIconButton *button : qAsConst(mShapeButtons))
        button->setVisible(dialog);
    shapeSeparator->setVisible(dialog);
    const bool layers = bool(EditorObjectDialogRegistry::layerFrameFactory());
    mLayerButton->setVisible(layers);
    layerSeparator->setVisible(layers);
    return mBottomFrame;
}

QWidget *EditorObjectMode::optionFrame()
{
    if (mLayerFrame)
        return mLayerFrame;
    const EditorObjectDialogRegistry::LayerFrameFactory &factory = EditorObjectDialogRegistry::layerFrameFactory();
    if (!factory)
        return nullptr;
    // A factory may answer null. Nothing is kept then, so the next call tries again.
    mLayerFrame = factory(mObjectLayer, window());
    if (!mLayerFrame)
        return nullptr;
    connect(mLayerFrame, &EditorObjectLayerFrameBase::mergeRequested, this, &EditorObjectMode::onLayerMergeRequested);
    connect(mLayerFrame, &EditorObjectLayerFrameBase::contextMenuRequested, this,
        &EditorObjectMode::onLayerContextMenuRequested);
    return mLayerFrame;
}

EditorObjectPropertyDialogBase *EditorObjectMode::propertyDialog()
{
    if (mPropertyDialog)
        return mPropertyDialog;
    const EditorObjectDialogRegistry::DialogFactory &factory = EditorObjectDialogRegistry::dialogFactory();
    if (!factory)
        return nullptr;
    mPropertyDialog = factory(mObjectLayer, QStringLiteral("Editor"), window());
    if (!mPropertyDialog)
        return nullptr;
    mPropertyDialog->setDockFrame(editorArea()->dockFrame());
    // Entering the mode is enough to create the dialog, so it starts out hidden.
    mPropertyDialog->hide();
    // Requests from the dialog and from the layer panel end in the same slot.
    connect(mPropertyDialog, &EditorObjectPropertyDialogBase::mergeRequested, this,
        &EditorObjectMode::onLayerMergeRequested);
    return mPropertyDialog;
}

void EditorObjectMode::refreshPropertyDialog()
{
    // The layer can signal while another mode is current; the dialog is then left as it is.
    if (!isActiveMode() || !mPropertyDialog)
        return;
    // Just below the mode's top-bar widget stacked over its bottom row.
    const int below = height() + (mBottomFrame ? mBottomFrame->height() : 0);
    // For a bar widget 40 high and a bottom row 32 high, below is 72. If the widget starts at y =
    // 4 in the editing area, y becomes 76, and the anchor adds a gap of 8 to reach 84.
    const int y = mapTo(editorArea(), QPoint(0, below)).y();
    mPropertyDialog->setAnchor(editorArea(), Qt::AlignRight | Qt::AlignTop, QPointF(0.3, 0), QPoint(0, y + 8));
    // With the dialog as context object, Qt drops the call if the dialog is deleted within the 100
    // ms.
    QTimer::singleShot(100, mPropertyDialog.data(), &EditorCommonPropertyDialog::refresh);
}

// ---- life ----

void EditorObjectMode::enter()
{
    // The base comes first because it saves the view's drag scrolling. If it were switched off
    // before that, leave would restore "off" as the original setting.
    EditorModeFrame::enter();
    mContentFrame->enter();
    setDragScrollingEnabled(false);
    mObjectLayer->enter();
    if (mTouchModeButton)
        mTouchModeButton->setChecked(mObjectLayer->touchMode() == 1);
    // leave hides the panel without touching its button, so a button that is still checked brings
    // the panel back here.
    if (mLayerFrame && mLayerButton && mLayerButton->isChecked())
        mLayerFrame->show();
    // Creates the dialog on the first entry. The refresh further down also depends on the base's
    // enter having marked the mode active.
    if (EditorObjectPropertyDialogBase *dialog = propertyDialog())
        dialog->setDockEnabled(true);
    refreshPropertyDialog();
}

void EditorObjectMode::leave()
{
    mObjectLayer->leave();
    if (mPropertyDialog) {
        mPropertyDialog->setDockEnabled(false);
        mPropertyDialog->saveLastStates();
        mPropertyDialog->hide();
    }
    if (mLayerFrame)
        mLayerFrame->hide();
    mContentFrame->leave();
    // Last, because it restores the cursor and drag scrolling and clears the active flag. The
    // layer has finished with the view by then, and its own leave still ran with the mode active.
    EditorModeFrame::leave();
}

void EditorObjectMode::imageLoaded()
{
    EditorModeFrame::imageLoaded();
    mObjectLayer->reset();
}

bool EditorObjectMode::hasPopup() const
{
    return mPropertyDialog && mPropertyDialog->isVisible();
}

void EditorObjectMode::visibilityChanged(bool visible)
{
    if (!mPropertyDialog)
        return;
    // Showing goes through the refresh, which does nothing unless the mode is current; hiding
    // needs no such check.
    if (visible)
        refreshPropertyDialog();
    else
        mPropertyDialog->hide();
}

void EditorObjectMode::windowMinimized()
{
    mObjectLayer->clearSelection();
}

void EditorObjectMode::setSourceEnabled(bool enabled)
{
    mInsertButton->setEnabled(enabled);
}

// ---- canvas ----

void EditorObjectMode::viewZoomChanged(double zoom)
{
    mObjectLayer->setZoom(zoom);
}

void EditorObjectMode::sceneKeyEvent(QKeyEvent *event)
{
    // An event that was accepted earlier is left alone, and one the layer does not use stays
    // unaccepted for others to handle.
    if (event->isAccepted())
        return;
    if (mObjectLayer->keyEvent(event))
        event->accept();
}

void EditorObjectMode::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // Called before the accepted check, so the position read-out follows the pointer even when
    // something else has taken the event.
    EditorModeFrame::sceneMouseEvent(event);
    if (event->isAccepted())
        return;
    if (mObjectLayer->mouseEvent(event))
        event->accept();
}

// ---- buttons ----

void EditorObjectMode::onButtonClicked()
{
    // One slot serves the insert, close and create buttons, told apart by the signal's sender.
    QObject *button = sender();
    if (button == mInsertButton) {
        Q_EMIT expandRequested();
        return;
    }
    if (button == mCloseButton) {
        Q_EMIT collapseRequested();
        return;
    }
    // Expanding and collapsing were handled above because they work without a dialog; from here on
    // one is needed and is made if missing.
    EditorObjectPropertyDialogBase *dialog = propertyDialog();
    if (!dialog)
        return;
    const Qt::Alignment below = Qt::AlignHCenter | Qt::AlignBottom;
    const Qt::Alignment above = Qt::AlignHCenter | Qt::AlignTop;
    if (button == mTextButton) {
        dialog->createNewTextItem();
    } else if (button == mImageButton) {
        dialog->createNewImageItems();
    } else if (button == mStickerButton) {
        CoFix::fixHover(mStickerButton);
        dialog->createNewStickerItem(mStickerButton, below, above);
    } else if (button == mMagnifierButton) {
        CoFix::fixHover(mMagnifierButton);
        dialog->createNewGlassItem();
    } else if (button == mFigureButton) {
        CoFix::fixHover(mFigureButton);
        dialog->createNewShapeVectorItem(mFigureButton, below, above);
    } else if (mSmartButton && button == mSmartButton) {
        CoFix::fixHover(mSmartButton);
        dialog->createNewSmartItem(mSmartButton, below, above);
    } else if (button == mFilterButton) {
        CoFix::fixHover(mFilterButton);
        dialog->createNewFilterItem(mFilterButton, below, above);
    }
}

void EditorObjectMode::updateShapeButtons()
{
    // Takes the dialog's create type as the source for every shape button. With "shape:line" only
    // the line button is checked and the touch mode becomes 0, for drawing. An empty type, or one
    // without a button, leaves them all unchecked and gives 1, for selecting.
    const QString type = mPropertyDialog ? mPropertyDialog->createType() : QString();
    bool matched = false;
    for (CoIconButton *button : qAsConst(mShapeButtons)) {
        const bool on = !type.isEmpty() && button->property("_type").toString() == type;
        button->setChecked(on);
        matched = matched || on;
    }
    // A change to 1 can come back through onTouchModeChanged, which calls this method again. That
    // ends only if the layer stays silent when the mode it is given is already set.
    mObjectLayer->setTouchMode(matched ? 0 : 1);
}

void EditorObjectMode::onShapeButtonClicked()
{
    EditorObjectPropertyDialogBase *dialog = propertyDialog();
    if (!dialog)
        return;
    const QString type = sender() ? sender()->property("_type").toString() : QString();
    if (type == kTouchModeType) {
        // No create type means no shape to draw, so the update below unchecks the shapes and
        // switches the layer to selecting.
        dialog->setCreateType(QString());
        updateShapeButtons();
        // The selection button stays checked while selecting.
        if (mTouchModeButton)
            mTouchModeButton->setChecked(mObjectLayer->touchMode() == 1);
        return;
    }
    // A second click on the checked shape releases it.
    dialog->setCreateType(type == dialog->createType() ? QString() : type);
    // Recomputes every button instead of trusting the one clicked: going from "shape:line" to
    // "shape:rect" has to uncheck the first as well as check the second.
    updateShapeButtons();
    if (mTouchModeButton)
        mTouchModeButton->setChecked(mObjectLayer->touchMode() == 1);
    refreshPropertyDialog();
}

void EditorObjectMode::onTouchModeChanged(int touchMode)
{
    // Any mode but drawing ends the choice of a shape. The type is cleared before the update;
    // otherwise the old type would still match its button and the update would set the mode
    // straight back to 0.
    if (touchMode != 0) {
        if (mPropertyDialog)
            mPropertyDialog->setCreateType(QString());
        updateShapeButtons();
    }
    if (mTouchModeButton)
        mTouchModeButton->setChecked(mObjectLayer->touchMode() == 1);
    refreshPropertyDialog();
}

void EditorObjectMode::onSelectionChanged(QList<EditorObjectItem *> itemList)
{
    if (itemList.isEmpty() && !mPropertyDialog)
        return;
    refreshPropertyDialog();
}

void EditorObjectMode::onLayerButtonToggled()
{
    // Does not create the panel, which is optionFrame's task. A toggle before then changes only
    // the button, whose state enter reads later.
    if (mLayerFrame && mLayerButton)
        mLayerFrame->setVisible(mLayerButton->isChecked());
}

void EditorObjectMode::onLayerContextMenuRequested(QPoint globalPos, EditorObjectItem *item)
{
    if (EditorObjectPropertyDialogBase *dialog = propertyDialog())
        dialog->showObjectContextMenu(globalPos, { item }, item && item->isVisible());
}

// ---- history ----

void EditorObjectMode::onStateChanged()
{
    // A project's objects arrive together; the editing context records them once.
    if (editorArea()->isLoadingObjects())
        return;
    // The entry stores only the number of the layer's snapshot; the objects themselves stay with
    // the layer.
    const int index = mObjectLayer->saveState();
    ActionProperty property(kObjectAction, { { QStringLiteral("cmd"), QStringLiteral("stateChanged") },
                                               { QStringLiteral("stateIndex"), index } });
    // False because objects lie over the picture and moving or editing them leaves its pixels
    // unchanged.
    historyAdd(qImage(), property, 0, false);
}

void EditorObjectMode::onLayerMergeRequested()
{
    // A pending change is recorded first.
    mObjectLayer->commitStateChange();
    // No objects are deleted until a merged picture exists, so each early return in this method
    // leaves them in place.
    if (!mObjectLayer->hasItem()) {
        mObjectLayer->setTouchMode(1);
        return;
    }
    // Each return from here on has to call hideWaiting first, or the indicator would stay.
    showWaiting(false, 500);
    EditorImageItem *image = imageItem();
    // Stays false when all objects lie within the picture; only the question asked below can
    // change it.
    bool expand = false;
    if (!mObjectLayer->isAllItemsInRect(image->mapRectToScene(image->boundingRect()))) {
        const EditorObjectDialogRegistry::MergeAsker &ask = EditorObjectDialogRegistry::mergeAsker();
        // Nobody to ask how to treat objects beyond the edges: nothing changes.
        if (!ask || !ask(window(), &expand)) {
            hideWaiting();
            return;
        }
    }
    // Renders from a clone, so the item on the canvas is untouched while the outcome is still
    // open.
    const QImage merged = mObjectLayer->toImage(-1, image->clone(true), expand);
    if (merged.isNull()) {
        // Too large to flatten: objects, picture, decoration and history stay.
        hideWaiting();
        showToast(tr("object/mergefailed"));
        return;
    }
    // Both values are read before the objects are deleted and the decoration is switched off,
    // since historyAction needs the state from before the merge.
    const int prevStateIndex = mObjectLayer->stateIndex();
    const QVariant prevImageState = image->state(false);
    mObjectLayer->deleteAllItems(false);
    // The decoration is part of the merged picture now.
    image->setDecorationMode(0);
    // Saves the emptied layer as a state of its own, apart from the earlier one that
    // prevStateIndex refers to.
    mObjectLayer->saveState();
    invalidateShadow();
    setImage(merged, 0);
    // Holds what a replay needs to compute the merge again; historyAction reads the values back
    // under the same keys.
    ActionProperty property(kObjectAction, tr("object/merge"),
        { { QStringLiteral("cmd"), QStringLiteral("merge") }, { QStringLiteral("prevStateIndex"), prevStateIndex },
            { QStringLiteral("prevImageState"), prevImageState }, { QStringLiteral("expand"), expand } });
    // True here, unlike for a plain object change, because the merge replaces the picture's
    // pixels.
    historyAdd(merged, property, 0, true);
    hideWaiting();
    mObjectLayer->setTouchMode(1);
}

void EditorObjectMode::historyImageChanged(const QImage &image, const ActionProperty &, const QVariantMap &, int)
{
    // Does the base's steps but ignores the direction it is given and passes 0 on.
    invalidateShadow();
    setImage(image, 0);
}

void EditorObjectMode::historyAction(const QImage &image, const ActionProperty &property)
{
    // Other entries, including any without a "cmd", changed no pixels, so the picture goes back as
    // it came. Both paths end in historyActionFinished.
    if (property.value(QStringLiteral("cmd")).toString() != QLatin1String("merge")) {
        historyActionFinished(image);
        return;
    }
    // The objects of the snapshot before the merge over the decorated picture.
    auto *item = new EditorImageItem;
    item->setImage(image);
    item->restoreState(property.value(QStringLiteral("prevImageState")), true);
    // Renders the merge anew: an entry with prevStateIndex 4 puts the objects of snapshot 4 over
    // the given picture, with the answer about expanding that was given at the time.
    historyActionFinished(mObjectLayer->toImage(property.value(QStringLiteral("prevStateIndex")).toInt(), item,
        property.value(QStringLiteral("expand")).toBool()));
}

// ---- inserting files ----

bool EditorObjectMode::addImage(const QStringList &paths, bool)
{
    // Without the dialog's image page a file is not the mode's to take.
    if (!EditorObjectDialogRegistry::hasPage(EditorObjectItem::ImageItemType) || !propertyDialog())
        return false;
    // An empty list still counts as taken. It returns before the waiting indicator is shown, as
    // there is nothing to load.
    if (paths.isEmpty())
        return true;
    // Hidden again by requestNextImage once the queue is empty.
    showWaiting(true, 500);
    mPendingPaths.append(paths);
    requestNextImage();
    return true;
}

bool EditorObjectMode::addImage(const QImage &image, bool)
{
    // A picture already in memory needs no loading, so it skips the queue and is inserted at once.
    EditorObjectPropertyDialogBase *dialog
        = EditorObjectDialogRegistry::hasPage(EditorObjectItem::ImageItemType) ? propertyDialog() : nullptr;
    if (!dialog)
        return false;
    dialog->createNewImageItem(image);
    return true;
}

void EditorObjectMode::requestNextImage()
{
    // For a queue of a.svg, b.png and c.png, the first is inserted at once, the second is
    // requested and the method returns. Its arrival calls this again for the third, and the call
    // after that finds the queue empty and hides the indicator.
    while (!mPendingPaths.isEmpty()) {
        const QString path = mPendingPaths.takeFirst();
        QFile file(path);
        const bool opened = file.open(QIODevice::ReadOnly);
        // The content decides and not the file name: up to eight leading bytes are tested. A file
        // that cannot be opened gives none and goes to the loader like a raster file.
        const QByteArray head = opened ? file.peek(8) : QByteArray();
        file.close();
        if (opened && EditorObjectImageVector::isSvg(head)) {
            if (mPropertyDialog)
                mPropertyDialog->createNewImageItem(path);
            continue;
        }
        // Raster files in their order: the loop goes on when this one arrives.
        mImageLoader->requestImage(path, QSize(-1, -1), QImage::Format_Invalid, 0);
        return;
    }
    hideWaiting();
}

void EditorObjectMode::onImageLoaded(QString, IMG::Image image, QSize)
{
    // A null image is skipped, but the next request still goes out, so one failed file does not
    // hold up the rest of the queue.
    if (!image.isNull() && mPropertyDialog)
        mPropertyDialog->createNewImageItem(image.qImage());
    requestNextImage();
}

void EditorObjectMode::registerModule()
{
    // Has to run before the top frame builds its modes, as the frame gets this one through the
    // factory. The cast below yields null for a missing item as well as for one of another type.
    EditorTopFrame::setModeFactory(EditorTopFrame::ObjectMode, [](EditorArea *area, QWidget *parent) -> EditorModeFrame * {
        // Without the objects area's layer there is nothing to edit.
        auto *layer = qobject_cast<EditorObjectControlItem *>(area->objectControlItem());
        return layer ? new EditorObjectMode(area, layer, parent) : nullptr;
    });
}

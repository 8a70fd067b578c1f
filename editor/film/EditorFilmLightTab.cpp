/*
 * Lets the user pick a light effect from a list, place it with handles on the canvas and adjust
 * it, and renders the result as a preview. Each change ends in requestTask; runTask packs the
 * controls into an action with makeProperty, and onProcessFinished shows the image and reports the
 * task done. enter borrows the canvas view's listener and puts the handles into its scene, and
 * leave undoes both. Values set by code are wrapped in _blockSignals, so that they do not come
 * back as user changes. The option bits decide when values are remembered per list position and
 * brought back.
 */
#include "EditorFilmLightTab.h"

#include "CoColorButton.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmPanel.h"
#include "EditorPointSelectItem.h"
#include "EditorPropertyLensFlare.h"
#include "FilterFilmWorker.h"
#include "FilterProcessor.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LensflareLists.h"
#include "WidgetUtil.h"

#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString kLightTabAction = QStringLiteral("Film");
const QString kLightTabMode = QStringLiteral("mode");
const QString kLightTabBrightness = QStringLiteral("brightness");
const QString kLightTabScale = QStringLiteral("scale");
const QString kLightTabPoints = QStringLiteral("pointparameters");
const QString kLightTabAngle = QStringLiteral("angle");
const QString kLightTabAspectRatio = QStringLiteral("aspectratio");
// The aspect ratio's key among the remembered values.
const QString kLightTabAspect = QStringLiteral("aspect");
constexpr int kLightTabScaleDefault = 100;
constexpr int kLightTabAspectDefault = 100;

QString positionKey(int position)
{
    return QString::asprintf("%d", position);
}

} // namespace

// The panel may be null: the point item then gets no view, and enter, leave and _setPointRect test
// for a panel before using it.
EditorFilmLightTab::EditorFilmLightTab(EditorFilmPanel *panel, QWidget *parent, const Setup &setup)
    : EditorFilmWidget(panel, parent)
    , mSetup(setup)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    // Mode 2: a centre handle and a direction handle; every drag move is reported.
    mPointItem = new EditorPointSelectItem(panel ? panel->graphicsView() : nullptr, nullptr, mSetup.pointQuarter);
    mPointItem->setMode(EditorPointSelectItem::PointHeaderMove);
    connect(mPointItem, &EditorPointSelectItem::changed, this, &EditorFilmLightTab::onValueChanged);
    mPointItem->setTracking(true);

    mList = new CoImageListWidget(this);
    mList->setImageSize(QSize(100, 60));
    mList->setColumnCount(3);
    mList->setNameVisible(true);
    auto *delegate = new CoImageListFileItemDelegate(QList<QString>());
    delegate->setAspectRatioMode(Qt::IgnoreAspectRatio);
    delegate->setNoneImage(CoResource::themePath(QStringLiteral("overlay_none.png")));
    mList->setItemDelegate(delegate);
    layout->addWidget(mList, 1);

    mGrid = new QGridLayout;
    mGrid->setContentsMargins(parameterLayoutMargin());
    layout->addLayout(mGrid, 0);

    mBrightness = new CoSliderBox(CoSliderBox::Integer, this);
    mBrightness->setRange(-100, 0, 100);
    mBrightness->setValue(0);
    mScale = new CoSliderBox(CoSliderBox::Integer, this);
    mScale->setRange(mSetup.scaleMinimum, kLightTabScaleDefault, 300);
    mScale->setValue(kLightTabScaleDefault);
    mColorButton = new CoColorButton(this);
    mColorButton->setColor(Qt::white);
    mColorButton->setOpacityEnabled(false);
    mColorButton->setTracking(true);
    mTint = new QCheckBox(tr("color/tint"), this);
    // Boxes and labels run in parallel, one grid row each, so an addition to one list needs its
    // partner at the same index in the other.
    QList<CoSliderBox *> boxes{mBrightness, mScale};
    QStringList labels{tr("color/bright"), tr("scale")};
    // In a LightGrid tab mAngle and mAspect stay null. They are created together, so the other
    // methods test mAngle alone before using both.
    if (mSetup.grid != LightGrid) {
        mAngle = new CoSliderBox(CoSliderBox::Integer, this);
        mAngle->setRange(-180, 0, 180);
        mAngle->setValue(0);
        mAspect = new CoSliderBox(CoSliderBox::Integer, this);
        mAspect->setRange(10, kLightTabAspectDefault, 1000);
        mAspect->setValue(kLightTabAspectDefault);
        boxes << mAngle << mAspect;
        labels << tr("angle") << tr("filteroption/aspectratio");
    }
    const int boxColumns = mSetup.grid == WideAngleGrid ? 3 : 1;
    for (int row = 0; row < boxes.size(); ++row) {
        mGrid->addWidget(new QLabel(labels.at(row), this), row, 0);
        mGrid->addWidget(boxes.at(row), row, 1, 1, boxColumns);
        connect(boxes.at(row), &CoSliderBox::valueChanged, this, &EditorFilmLightTab::onValueChanged);
    }
    if (mSetup.grid != AngleGrid) {
        // The row after the last box: 2 with two boxes, 4 in the wide grid with its four.
        mGrid->addWidget(mTint, boxes.size(), 0);
        mGrid->addWidget(mColorButton, boxes.size(), 1, Qt::AlignLeft);
    }
    if (mSetup.grid != WideAngleGrid)
        mGrid->setColumnStretch(1, 1);

    // A check box emits clicked for the user's clicks but not for setChecked, so setting the tint
    // from code starts no run.
    connect(mTint, &QCheckBox::clicked, this, &EditorFilmLightTab::onValueChanged);
    connect(mColorButton, &CoColorButton::colorChanged, this, &EditorFilmLightTab::onValueChanged);
    // The colour button reports in two ways: a changed colour goes to onValueChanged like any
    // control, while a click goes to onColorChanged, which may turn the tint on.
    connect(mColorButton, &CoColorButton::clicked, this, &EditorFilmLightTab::onColorChanged);
    CoSliderBox::adjustGroupLayout(boxes);

    mFilmWorker = new FilterFilmWorker;
    connect(mList, &CoImageListWidget::fileSelected, this, &EditorFilmLightTab::onFileSelected);
    setTaskFastMode(true);
}

EditorFilmLightTab::~EditorFilmLightTab()
{
    // A running job names the worker.
    releaseProcessor();
    delete mFilmWorker;
    // A scene deletes the items it still holds when it goes. The QPointer is null in that case,
    // and both this block and the delete below then do nothing.
    if (mPointItem && mPointItem->scene())
        mPointItem->scene()->removeItem(mPointItem);
    delete mPointItem.data();
}

// ---- the list ----

QList<CoImageListGroup> EditorFilmLightTab::listGroups() const
{
    return LensflareEngine::loadLenList(mSetup.folder, false);
}

void EditorFilmLightTab::loadData()
{
    QList<CoImageListGroup> groups = listGroups();
    // The groups are coloured from 1 on, because colour 0 belongs to "none".
    for (int i = 0; i < groups.size(); ++i)
        for (CoImageListItem &item : groups[i].items)
            item.color = titleBackgroundColor(i + 1);
    // "none" joins the first group and so becomes the list's first entry, with an empty path; the
    // rest of the class takes an empty path to mean that nothing is rendered or shown. Without
    // groups there is no "none" either.
    if (!groups.isEmpty())
        groups[0].items.prepend(CoImageListItem(QString(), tr("none"), QString(), titleBackgroundColor(0), QVariant()));
    mList->setData(groups);
}

void EditorFilmLightTab::onDataLoaded()
{
}

bool EditorFilmLightTab::isClicked() const
{
    return mList->isClicked();
}

void EditorFilmLightTab::setClicked(bool clicked)
{
    mList->setClicked(clicked);
}

bool EditorFilmLightTab::canHandle(const ActionProperty &actionProperty) const
{
    // An action without a mode gives an invalid QVariant and does not match.
    return actionProperty.value(kLightTabMode) == QVariant(mSetup.id);
}

// ---- the action ----

ActionProperty EditorFilmLightTab::makeProperty(bool selected)
{
    ActionProperty property(kLightTabAction, QVariantMap());
    const QString entry = mList->fileDisplayName();
    property.setActionName(name() + QStringLiteral(" > ") + entry);
    property.set(kLightTabMode, mSetup.id);
    property.set(QStringLiteral("name"), entry);
    property.set(kLightTabPoints, mPointItem->parameters());
    const QString thumb = selected ? mList->selectedFilePath() : mList->filePath();
    // The list holds thumbnail paths, while the action names the description; enter converts back
    // with makeThumbPath. An empty path skips the conversion and stays empty.
    property.set(QStringLiteral("path"), thumb.isEmpty() ? QString() : LensflareEngine::makeLenPath(thumb));
    property.set(QStringLiteral("seed"), mSeed);
    property.set(kLightTabBrightness, mBrightness->value());
    property.set(kLightTabScale, mScale->value());
    if (mAngle) {
        property.set(kLightTabAngle, mAngle->value());
        property.set(kLightTabAspectRatio, mAspect->value());
    } else {
        // Tabs without these boxes still send both values, so the action has the same keys in
        // every grid.
        property.set(kLightTabAngle, 0);
        property.set(kLightTabAspectRatio, 100);
    }
    property.set(QStringLiteral("edgeglare"), 100);
    property.set(QStringLiteral("tint"), mTint->isChecked());
    const QColor c = mColorButton->color();
    // Packed as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 gives 0xFFFF8000. enter
    // takes it apart again with qRed, qGreen and qBlue.
    property.set(QStringLiteral("tintcolor"),
                 uint(0xFF000000u | (uint(c.red()) << 16) | (uint(c.green()) << 8) | uint(c.blue())));
    const QVariantMap controls = controlParameters();
    if (!controls.isEmpty())
        property.set(QStringLiteral("controlparameters"), controls);
    return property;
}

ActionProperty EditorFilmLightTab::actionProperty()
{
    if (mList->selectedFilePath().isEmpty())
        return ActionProperty();
    return makeProperty(true);
}

// ---- entering and leaving ----

void EditorFilmLightTab::_blockSignals(bool block)
{
    WidgetUtil::blockSignalsChildren(this, block);
    // The point item is not created as a child of this tab, so it needs its own call. In tabs
    // without the option its changes still arrive while the controls are blocked.
    if (hasOption(BlockPointSignals))
        mPointItem->blockSignals(block);
}

void EditorFilmLightTab::_setPointRect()
{
    if (EditorFilmPanel *p = panel())
        mPointItem->setRect(p->boundingRect());
}

void EditorFilmLightTab::enter(const ActionProperty &actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    _blockSignals(true);
    if (resetSelection)
        mList->setFilePath(QString());
    // A fresh seed for a fresh start; a stored action replaces it below with its own, so that it
    // is rendered with the seed it was saved with.
    mSeed = EditorPropertyLensFlare::newSeed();
    const QVariantMap parameters = actionProperty.parameters();
    if (!parameters.isEmpty()) {
        // A description outside the resource root has no thumbnail path: "none".
        const QString path = LensflareEngine::makeThumbPath(parameters.value(QStringLiteral("path")).toString());
        mBrightness->setValue(parameters.value(kLightTabBrightness).toInt());
        mScale->setValue(parameters.value(kLightTabScale).toInt());
        if (mAngle) {
            mAngle->setValue(parameters.value(kLightTabAngle).toInt());
            mAspect->setValue(parameters.value(kLightTabAspectRatio).toInt());
        }
        mList->setFilePath(path);
        if (hasOption(ClickStoredEntry))
            mList->setClicked(true);
        mSeed = parameters.value(QStringLiteral("seed")).toInt();
        mPointItem->setParameters(parameters.value(kLightTabPoints).toMap());
        if (hasOption(RememberWithPoints))
            _setPointRect();
        // Called after the handles have their points and while the controls are still blocked, so
        // a derived tab can set its own controls without starting runs.
        enterStored(parameters);
        mTint->setChecked(parameters.value(QStringLiteral("tint")).toBool());
        const QRgb rgb = parameters.value(QStringLiteral("tintcolor")).toUInt();
        mColorButton->setColor(QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), 255));
    } else if (!hasOption(KeepsNoValues)) {
        restoreControlParameters();
        // restoreControlParameters ends by unblocking, and blocked signals do not nest, so they
        // are blocked again for the rest of entering.
        _blockSignals(true);
    }
    // Remembered so that onFileSelected can tell a new entry from the same one chosen again.
    mLastPath = mList->filePath();
    mPointItem->setVisible(!mLastPath.isEmpty());

    if (EditorFilmPanel *p = panel()) {
        GraphicsView *view = p->graphicsView();
        // Kept so that leave can give the view back to whoever listened before.
        mSavedListener = view->eventListener();
        view->setEventListener(this);
        view->setFocus(Qt::OtherFocusReason);
        if (!hasOption(RememberWithPoints))
            _setPointRect();
        if (!mPointItem->scene())
            view->scene()->addItem(mPointItem);
    }
    mPointItem->showShortly();
    _blockSignals(false);
    if (hasOption(RememberEagerly))
        saveControlParameters();
    // The setters above ran with signals blocked, so the run for the entered state has to be
    // requested here.
    requestTask();
}

void EditorFilmLightTab::leave()
{
    if (EditorFilmPanel *p = panel()) {
        if (mSavedListener)
            p->graphicsView()->setEventListener(mSavedListener);
        mSavedListener = nullptr;
    }
    // Taken out of the scene but not deleted: the tab owns the item and adds it again on the next
    // enter.
    if (mPointItem->scene())
        mPointItem->scene()->removeItem(mPointItem);
    if (hasOption(ResetPointOnLeave))
        mPointItem->reset();
    EditorFilmWidget::leave();
}

// ---- the user's changes ----

void EditorFilmLightTab::onFileSelected(QString, bool doubleClick)
{
    selectionChanging();
    // The list already has the new entry as its current one, so this brings back that entry's
    // values, not those of the one just left.
    if (!hasOption(KeepsNoValues))
        restoreControlParameters();
    const QString path = mList->filePath();
    mPointItem->setVisible(!path.isEmpty());
    if (!path.isEmpty() && hasOption(RememberWithPoints))
        mPointItem->showShortly();
    // Choosing the same entry again keeps its seed and therefore its look; a different one gets a
    // new seed.
    if (path != mLastPath) {
        mLastPath = path;
        mSeed = EditorPropertyLensFlare::newSeed();
    }
    // A double click accepts the choice, so no further preview is requested.
    if (doubleClick) {
        Q_EMIT accepted();
        return;
    }
    if (hasOption(RememberEagerly))
        saveControlParameters();
    requestTask();
}

void EditorFilmLightTab::onValueChanged()
{
    // With "none" current there is no effect to move, so a change of the handles asks for no run.
    if (sender() == mPointItem && mList->filePath().isEmpty())
        return;
    if (hasOption(RememberEagerly))
        saveControlParameters();
    requestTask();
    if (hasOption(RememberWithPoints))
        saveControlParameters();
}

void EditorFilmLightTab::onColorChanged()
{
    // Clicking the colour button implies that a tint is wanted. If the tint is already on, the
    // click itself needs no run, since a new colour arrives through onValueChanged.
    if (sender() == mColorButton && !mTint->isChecked()) {
        {
            const QSignalBlocker blocker(mTint);
            mTint->setChecked(true);
        }
        if (hasOption(RememberEagerly))
            saveControlParameters();
        requestTask();
    }
    if (hasOption(RememberWithPoints))
        saveControlParameters();
}

void EditorFilmLightTab::reset()
{
    _blockSignals(true);
    mBrightness->setValue(0);
    mScale->setValue(kLightTabScaleDefault);
    if (mAngle) {
        mAngle->setValue(0);
        mAspect->setValue(kLightTabAspectDefault);
    }
    if (hasOption(RememberWithPoints))
        setAnchor(mList->filePath());
    // Comes after the anchor has been set, the same order as in restoreControlParameters.
    _setPointRect();
    resetControls();
    _blockSignals(false);
    if (hasOption(RememberEagerly))
        saveControlParameters();
    requestTask();
}

void EditorFilmLightTab::processImage()
{
    if (hasOption(RememberEagerly))
        saveControlParameters();
    requestTask();
}

// ---- remembered values ----

void EditorFilmLightTab::saveControlParameters()
{
    // Position 0 is "none", which has nothing to remember, so storing starts at 1.
    const int position = mList->indexOf(mList->filePath());
    if (position <= 0 || hasOption(KeepsNoValues))
        return;
    QVariantMap values{{kLightTabBrightness, mBrightness->value()}, {kLightTabScale, mScale->value()}};
    if (mAngle) {
        values.insert(kLightTabAngle, mAngle->value());
        // Stored as "aspect", not under the action's "aspectratio"; restoreControlParameters has
        // to read the same key.
        values.insert(kLightTabAspect, mAspect->value());
    }
    if (hasOption(RememberWithPoints))
        values.insert(kLightTabPoints, mPointItem->parameters());
    // Replaces what the position held before. The key is the position and not the path, for
    // example "3", so it fits only while the list keeps its order.
    mRemembered.insert(positionKey(position), values);
}

void EditorFilmLightTab::restoreControlParameters()
{
    _blockSignals(true);
    const QString path = mList->filePath();
    const int position = mList->indexOf(path);
    // Defaults come first and remain when the position has no remembered values, so an entry does
    // not inherit brightness and scale from the previous one.
    mBrightness->setValue(0);
    mScale->setValue(kLightTabScaleDefault);
    bool found = false;
    if (position > 0 && mRemembered.contains(positionKey(position))) {
        found = true;
        const QVariantMap values = mRemembered.value(positionKey(position)).toMap();
        mBrightness->setValue(values.value(kLightTabBrightness).toDouble());
        mScale->setValue(values.value(kLightTabScale).toDouble());
        if (mAngle) {
            mAngle->setValue(values.value(kLightTabAngle).toDouble());
            mAspect->setValue(values.value(kLightTabAspect).toDouble());
        }
        if (hasOption(RememberWithPoints))
            mPointItem->setParameters(values.value(kLightTabPoints).toMap());
    }
    // Without remembered points the handles start at the description's own anchor.
    if (hasOption(RememberWithPoints)) {
        if (!found)
            setAnchor(path);
        _setPointRect();
    }
    _blockSignals(false);
}

void EditorFilmLightTab::setAnchor(const QString &path)
{
    const QPointF anchor = LensflareEngine::getAnchor(path);
    // A negative x stands for "no anchor"; an empty map is then passed in place of positions.
    if (anchor.x() < 0) {
        mPointItem->setParameters(QVariantMap());
        return;
    }
    // The anchor is scaled by a quarter and the centre is fixed: an anchor of (1, 2) puts the
    // direction handle at (0.25, 0.5) and the centre at (0.5, 0.5).
    mPointItem->setParameters({{QStringLiteral("headerpos"), QPointF(anchor.x() * 0.25, anchor.y() * 0.25)},
                               {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}});
}

// ---- runs and the canvas ----

void EditorFilmLightTab::runTask()
{
    // Uses the current entry, not the selected one, so a hovered entry can be previewed.
    filterProcessor()->processImage(mFilmWorker, image(), makeProperty(false), 0, 0, 100);
}

void EditorFilmLightTab::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    // A result with another mode is dropped before taskFinished, so it does not end this tab's
    // task.
    if (!canHandle(actionProperty))
        return;
    if (!isClosing() && !image.isNull())
        setPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    // Reached for a null image and while closing too, as the task would otherwise stay marked as
    // running.
    taskFinished();
}

void EditorFilmLightTab::viewEnterEvent(QEvent *)
{
    mPointItem->enterEvent();
}

void EditorFilmLightTab::viewLeaveEvent(QEvent *)
{
    mPointItem->leaveEvent();
}

void EditorFilmLightTab::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    // The handles see the event first. A press is accepted even when they have no use for it;
    // other events only when they took them.
    if (mPointItem->mouseEvent(event) || event->type() == QEvent::GraphicsSceneMousePress)
        event->accept();
}

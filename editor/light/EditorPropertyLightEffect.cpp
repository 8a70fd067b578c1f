/*
 * Runs the preview loop that light-effect panels share: a change to a control, a handle or the
 * current description ends in requestTask, runTask packs the settings into an ActionProperty, and
 * the worker's image returns through onFilterFinished to be shown and kept in resultImage. A
 * subclass supplies the list and the generated controls, and has to call finishSetup from its own
 * constructor. Opening goes on from enter to onSourceImagePrepared, which puts the handles on the
 * scene and resets the settings. leave takes the handles off again but keeps the item and the
 * widgets for the next opening.
 */
#include "EditorPropertyLightEffect.h"

#include "CoColorButton.h"
#include "CoImageListWidget.h"
#include "CoSliderBox.h"
#include "EditorImageItem.h"
#include "EditorPointSelectItem.h"
#include "EditorToolContext.h"
#include "FilterLensFlareWorker.h"
#include "FilterProcessor.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "LensflareEngine.h"
#include "LensflareLists.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Builds the fixed part of the panel and leaves the list empty: loadData is pure virtual and
// cannot reach the subclass while this constructor is still running.
EditorPropertyLightEffect::EditorPropertyLightEffect(EditorArea *area, const char *actionKey)
    : EditorPropertyWidget(area)
    , actionKey(actionKey)
{
    // Presses on the canvas belong to the handles, not to the comparison.
    setFlags(ViewCompareFlag, false);
    QVBoxLayout *layout = contentLayout();

    effectList = new CoImageListWidget(this);
    effectList->setImageSize(QSize(70, 50));
    effectList->setColumnCount(3);
    effectList->setNameVisible(true);
    effectList->setFixedHeight(260);
    auto *painter = new CoImageListFileItemDelegate(QList<QString>());
    painter->setAspectRatioMode(Qt::IgnoreAspectRatio);
    effectList->setItemDelegate(painter);
    layout->addWidget(effectList, 1);

    brightnessBox = addSlider(tr("color/bright"), -100, 0, 100);
    scaleBox = addSlider(tr("scale"), 10, 100, 1000);
    angleBox = addSlider(tr("angle"), -180, 0, 180);
    aspectRatioBox = addSlider(tr("filteroption/aspectratio"), 10, 100, 1000);
    edgeGlareBox = addSlider(tr("edgeglare"), 0, 50, 100);
    auto *tintRow = new QGridLayout;
    tintRow->setContentsMargins(0, 0, 0, 0);
    tintCheck = new QCheckBox(tr("color/tint"), this);
    connect(tintCheck, &QCheckBox::clicked, this, &EditorPropertyLightEffect::onValueChanged);
    tintRow->addWidget(tintCheck, 0, 0);
    tintColorButton = new CoColorButton(this);
    tintColorButton->setOpacityEnabled(false);
    tintColorButton->setTracking(true);
    tintColorButton->setColor(Qt::white);
    connect(tintColorButton, &CoColorButton::colorChanged, this, &EditorPropertyLightEffect::onValueChanged);
    tintRow->addWidget(tintColorButton, 0, 1);
    layout->addLayout(tintRow);
    CoSliderBox::adjustGroupLayout({brightnessBox, scaleBox, angleBox, aspectRatioBox, edgeGlareBox});

    // Starts outside any scene; onSourceImagePrepared adds it and leave removes it, so one item
    // serves every opening.
    pointItem = new EditorPointSelectItem(graphicsView(), nullptr, false);
    pointItem->setMode(EditorPointSelectItem::PointHeaderMove);
    pointItem->setTracking(true);
    connect(pointItem, &EditorPointSelectItem::changed, this, &EditorPropertyLightEffect::onValueChanged);

    controlSeparator = new QFrame(this);
    controlSeparator->setObjectName(QStringLiteral("separator"));
    controlSeparator->setFrameShape(QFrame::HLine);
    layout->addWidget(controlSeparator);
    controlSeparator->hide();

    addCompareButton(CompareNormal);
    addResetButton();
    addCancelButton();
    addApplyButton(QString());
    for (QAbstractButton *button : {resetButton(), cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyLightEffect::onButtonClicked);

    effectSeed = newSeed();
    flareWorker = new FilterLensFlareWorker;
    // The base keeps the worker until its processor has stopped.
    adoptWorker(flareWorker);
}

// Has to run from the subclass constructor, where virtual calls already reach the subclass's
// loadData. The list is filled before the connection is made, so a selection signalled during
// filling does not start a render.
void EditorPropertyLightEffect::finishSetup()
{
    loadData();
    connect(effectList, &CoImageListWidget::fileSelected, this, [this](const QString &, bool) { onFileSelected(); });
    setTaskFastMode(true);
}

// The item is held by a QPointer because a scene deletes the items on it: if the scene went first,
// the pointer is null and the delete does nothing. Otherwise the item leaves the scene before it
// is freed.
EditorPropertyLightEffect::~EditorPropertyLightEffect()
{
    LensflareEngine::removeControls(controlWidgets);
    if (pointItem && pointItem->scene())
        pointItem->scene()->removeItem(pointItem);
    delete pointItem.data();
}

CoSliderBox *EditorPropertyLightEffect::addSlider(const QString &prefix, double low, double stop, double high)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, this);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    box->setRange(low, stop, high);
    box->setTracking(true);
    // Connected after the range is set, so a value change caused by setRange cannot reach
    // onValueChanged, which needs the reset button that the constructor adds later.
    connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLightEffect::onValueChanged);
    contentLayout()->addWidget(box);
    return box;
}

// The modulo keeps the result in 0 to 2147483646, so the cast to int cannot overflow; 2147483650
// ms gives 3. Two calls within the same millisecond return the same seed.
int EditorPropertyLightEffect::newSeed()
{
    return int(QDateTime::currentMSecsSinceEpoch() % 2147483647);
}

// A final run takes the selected description, while a preview takes the list's current filePath.
// The call is not a pure read: with finalRun set it also resets the worker's resources.
ActionProperty EditorPropertyLightEffect::makeProperty(bool finalRun)
{
    ActionProperty property;
    property.setActionName(tr(actionKey));
    property.set(QStringLiteral("pointparameters"), pointItem->parameters());
    property.set(QStringLiteral("path"),
                 LensflareEngine::makeLenPath(finalRun ? effectList->selectedFilePath() : effectList->filePath()));
    property.set(QStringLiteral("seed"), effectSeed);
    property.set(QStringLiteral("brightness"), brightnessBox->value());
    property.set(QStringLiteral("scale"), scaleBox->value());
    property.set(QStringLiteral("angle"), angleBox->value());
    property.set(QStringLiteral("edgeglare"), edgeGlareBox->value());
    property.set(QStringLiteral("aspectratio"), aspectRatioBox->value());
    property.set(QStringLiteral("tint"), tintCheck->isChecked());
    if (finalRun)
        flareWorker->resourceReset();
    // Packs the colour as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 gives 0xFFFF8000.
    const QColor c = tintColorButton->color();
    property.set(QStringLiteral("tintcolor"),
                 uint(0xFF000000u + uint(c.red()) * 65536u + uint(c.green()) * 256u + uint(c.blue())));
    const QVariantMap values = makeControlParams();
    if (!values.isEmpty())
        property.set(QStringLiteral("controlparameters"), values);
    return property;
}

// Serves the sliders, the tint, the handles and the generated controls alike, and tells them apart
// by sender(). Only brightness and the tint colour reset the worker's resources here; a sender
// that matches no branch just asks for a render.
void EditorPropertyLightEffect::onValueChanged()
{
    QObject *from = sender();
    makeControls();
    settingsChanged = true;
    if (!resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    if (from == tintCheck)
        tintColorButton->setVisible(tintCheck->isChecked());
    else if (from == brightnessBox || from == tintColorButton)
        flareWorker->resourceReset();
    requestTask();
}

void EditorPropertyLightEffect::onFileSelected()
{
    const QString fp = effectList->filePath();
    // The seed changes only with the path, so choosing the same description again renders with the
    // same random start.
    if (fp != lastFilePath) {
        lastFilePath = fp;
        effectSeed = newSeed();
        flareWorker->resourceReset();
    }
    // Rebuilt before the render is requested, because makeProperty reads the generated controls
    // and their values must belong to the new description.
    makeControls();
    requestTask();
}

// Apply passes on the last preview that succeeded, while Cancel just hides the panel.
void EditorPropertyLightEffect::onButtonClicked()
{
    QObject *button = sender();
    if (button == cancelButton()) {
        hidePropertyWidget();
    } else if (button == applyButton()) {
        finishPropertyWidget(resultImage);
    } else if (button == resetButton()) {
        resetValue();
        requestTask();
        // Cleared after resetValue, since moving the handles there can call onValueChanged, which
        // sets the flag and enables the button again.
        settingsChanged = false;
        if (resetButton()->isEnabled())
            resetButton()->setEnabled(false);
    }
}

// Restores the fixed settings and the handles; the chosen description and its generated controls
// stay as they are. Edge glare goes to 100, not to its slider's stop of 50.
void EditorPropertyLightEffect::resetValue()
{
    {
        // Blocked until the end of this scope, so that the setters do not each request a render.
        const QSignalBlocker b1(brightnessBox), b2(scaleBox), b3(angleBox), b4(aspectRatioBox), b5(edgeGlareBox),
            b6(tintColorButton), b7(tintCheck);
        brightnessBox->setValue(0);
        scaleBox->setValue(100);
        angleBox->setValue(0);
        aspectRatioBox->setValue(100);
        edgeGlareBox->setValue(100);
        tintCheck->setChecked(false);
        tintColorButton->setColor(Qt::white);
    }
    // Done by hand because the blocked signals never reached onValueChanged, which otherwise keeps
    // the button in step with the check box.
    tintColorButton->setVisible(tintCheck->isChecked());
    // Last, so that the render the handles' change asks for sees the reset values.
    if (EditorImageItem *image = toolContext()->imageItem())
        pointItem->setRect(image->boundingRect());
}

void EditorPropertyLightEffect::enter()
{
    EditorPropertyWidget::enter();
    setTaskProgressEnabled(false);
    prepareSourceImage(true, QSize(-1, -1));
}

void EditorPropertyLightEffect::onSourceImagePrepared()
{
    setDragScrollingEnabled(false);
    if (!pointItem->scene())
        graphicsView()->scene()->addItem(pointItem);
    pointItem->showShortly();
    resetValue();
    requestTask();
    settingsChanged = false;
    if (resetButton()->isEnabled())
        resetButton()->setEnabled(false);
}

void EditorPropertyLightEffect::leave()
{
    resultImage = QImage();
    if (pointItem->scene())
        pointItem->scene()->removeItem(pointItem);
    pointItem->reset();
    EditorPropertyWidget::leave();
}

void EditorPropertyLightEffect::runTask()
{
    runFilter(sourceImage(), makeProperty(false));
}

void EditorPropertyLightEffect::onFilterStarted(const QImage &image, ActionProperty property, bool)
{
    filterProcessor()->processImage(flareWorker, image, property, 0, 0, 100);
}

// A failed or empty result leaves the previous preview and resultImage in place. The task is still
// reported finished, whatever the result, so that a failure does not hold up later runs.
void EditorPropertyLightEffect::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    property.set(QStringLiteral("resourceMap"), 0);
    if (filterResult == 0 && !image.isNull()) {
        resultImage = image;
        setPreviewImage(image);
    }
    if (isTaskRun(property))
        taskFinished();
}

void EditorPropertyLightEffect::viewEnterEvent(QEvent *)
{
    pointItem->enterEvent();
}

void EditorPropertyLightEffect::viewLeaveEvent(QEvent *)
{
    pointItem->leaveEvent();
}

// The handles see the event first. A press is accepted even when they do not use it; other events
// are accepted only if they do.
void EditorPropertyLightEffect::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (pointItem->mouseEvent(event) || event->type() == QEvent::GraphicsSceneMousePress)
        event->accept();
}

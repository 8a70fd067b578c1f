/*
 * Turns slider values, two colours and the position of a canvas handle into the settings of a
 * spotlight filter and previews the result. Each change asks for a task; runTask collects the
 * settings with makeProperty, onFilterStarted gives them to the worker, and onFilterFinished shows
 * the image and keeps it for Apply. The defaults are set in onSourceImagePrepared, not in the
 * constructor, so they return with each opening. The handle item lives as long as the panel but is
 * on the scene only between that point and leave.
 */
#include "EditorPropertyLightbeam.h"

#include "CoColorButton.h"
#include "CoSliderBox.h"
#include "EditorImageItem.h"
#include "EditorLightSelectItem.h"
#include "EditorPropertyFactory.h"
#include "EditorToolContext.h"
#include "FilterLightbeamWorker.h"
#include "FilterProcessor.h"
#include "GraphicsScene.h"
#include "WidgetUtil.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Replaces the colour's own alpha with 255 and packs the rest as 0xAARRGGBB: red 16, green 32,
// blue 48 gives 0xFF102030.
unsigned int opaqueRgb(const QColor &colour)
{
    return 0xFF000000u | (unsigned(colour.red()) << 16) | (unsigned(colour.green()) << 8) | unsigned(colour.blue());
}

QFrame *lightbeamSeparator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// Creates the rows in the order they appear, since addSlider and addColorRow append to the layout.
// No reset button is added; reopening the tool is what restores the defaults.
EditorPropertyLightbeam::EditorPropertyLightbeam(EditorArea *area)
    : EditorPropertyWidget(area)
{
    // The canvas belongs to the handle: a press does not show the unfiltered photo.
    setFlags(ViewCompareFlag, false);
    QVBoxLayout *layout = contentLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    // The -1 asks addSlider for a plain range, which the next call replaces with one that has
    // three stops.
    mFeatherBox = addSlider(tr("filteroption/feather"), -1, layout);
    mFeatherBox->setRange(0, QVector<double>{25, 50, 75}, 100);
    mDiffuseBox = addSlider(tr("diffuse"), 50, layout);
    // Hidden from the user but still in use: onSourceImagePrepared sets it to 100 and makeProperty
    // sends its value with every run.
    mDiffuseBox->setVisible(false);
    layout->addWidget(lightbeamSeparator(this));
    mAmbientColorButton = addColorRow(tr("filteroption/ambientcolor"), layout);
    mAmbientBox = addSlider(tr("filteroption/ambient"), 20, layout);
    layout->addWidget(lightbeamSeparator(this));
    mSpecularColorButton = addColorRow(tr("filteroption/specularcolor"), layout);
    mSpecularBox = addSlider(tr("filteroption/specular"), 50, layout);
    mShininessBox = addSlider(tr("filteroption/shininess"), 50, layout);
    CoSliderBox::adjustGroupLayout({mFeatherBox, mDiffuseBox, mAmbientBox, mSpecularBox, mShininessBox});
    // Measured after adjustGroupLayout, which lays out the boxes as a group, so that the colour
    // buttons follow the adjusted spin box width.
    const int buttonWidth = mFeatherBox->spinBoxWidgetWidth() + 4;
    mAmbientColorButton->setMaximumWidth(buttonWidth);
    mSpecularColorButton->setMaximumWidth(buttonWidth);

    mSelectItem = new EditorLightSelectItem(graphicsView());
    connect(mSelectItem, &EditorLightSelectItem::changed, this, &EditorPropertyLightbeam::onValueChanged);
    mSelectItem->setLiveUpdate(true);

    addCompareButton(CompareNormalWide);
    addCancelButton();
    addApplyButton(QString());
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyLightbeam::onButtonClicked);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyLightbeam::onButtonClicked);

    mWorker = new FilterLightbeamWorker;
    // The base keeps the worker until its processor has stopped.
    adoptWorker(mWorker);
    setTaskFastMode(true);
}

// The pointer is null if the scene has already deleted the item, and then nothing is left to do.
// Otherwise the item is taken off the scene before it is freed.
EditorPropertyLightbeam::~EditorPropertyLightbeam()
{
    if (mSelectItem && mSelectItem->scene())
        mSelectItem->scene()->removeItem(mSelectItem);
    delete mSelectItem.data();
}

// A negative stop means a range of 0 to 100 without a stop; a stop of 20 gives 0 to 100 with one
// at 20. The signal is connected last, so setting up the range requests no task.
CoSliderBox *EditorPropertyLightbeam::addSlider(const QString &prefix, double stop, QVBoxLayout *layout)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, this);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    if (stop < 0)
        box->setRange(0, 100);
    else
        box->setRange(0, stop, 100);
    box->setTracking(true);
    connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLightbeam::onValueChanged);
    layout->addWidget(box);
    return box;
}

CoColorButton *EditorPropertyLightbeam::addColorRow(const QString &label, QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(label, this);
    text->setProperty("_fontSize", QStringLiteral("small"));
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(text, 1);
    auto *button = new CoColorButton(this);
    button->setOpacityEnabled(false);
    // Set before the signal is connected, so the initial white does not count as a change.
    button->setColor(Qt::white);
    connect(button, &CoColorButton::colorChanged, this, &EditorPropertyLightbeam::onValueChanged);
    row->addWidget(button);
    layout->addLayout(row);
    return button;
}

void EditorPropertyLightbeam::enter()
{
    EditorPropertyWidget::enter();
    prepareSourceImage(true, QSize(-1, -1));
}

// Drops the result and takes the handle off the scene, keeping the item itself for the next
// opening.
void EditorPropertyLightbeam::leave()
{
    mCurrentImage = QImage();
    if (mSelectItem->scene())
        removeGraphicsItem(mSelectItem);
    mSelectItem->reset();
    EditorPropertyWidget::leave();
}

// Puts every setting back to its default with signals blocked, so that opening the tool leads to
// the single request at the end and not to one for each setter.
void EditorPropertyLightbeam::onSourceImagePrepared()
{
    setDragScrollingEnabled(false);
    WidgetUtil::blockSignalsChildren(this, true);
    mFeatherBox->setValue(75);
    mDiffuseBox->setValue(100);
    mSpecularBox->setValue(0);
    mShininessBox->setValue(0);
    mAmbientBox->setValue(20);
    mAmbientColorButton->setColor(QColor(255, 255, 255));
    mSpecularColorButton->setColor(QColor(255, 255, 255));
    // Blocked separately from the panel's child widgets, because setRect and showShortly act on a
    // canvas item created for the graphics view.
    mSelectItem->blockSignals(true);
    if (!mSelectItem->scene())
        addGraphicsItem(mSelectItem);
    mSelectItem->showShortly();
    if (EditorImageItem *image = toolContext()->imageItem())
        mSelectItem->setRect(image->boundingRect());
    // Both blocks have to be lifted before returning, or later edits would no longer reach
    // onValueChanged.
    mSelectItem->blockSignals(false);
    WidgetUtil::blockSignalsChildren(this, false);
    requestTask();
}

void EditorPropertyLightbeam::onValueChanged()
{
    requestTask();
}

void EditorPropertyLightbeam::runTask()
{
    runFilter(sourceImage(), makeProperty(false));
}

// Preview and final run get the same settings, so the argument is ignored. The feather value
// travels under the key "pad", and slider values are sent as doubles.
ActionProperty EditorPropertyLightbeam::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/spotlight"));
    property.set(QStringLiteral("pad"), double(mFeatherBox->value()));
    property.set(QStringLiteral("diffuse"), double(mDiffuseBox->value()));
    property.set(QStringLiteral("specular"), double(mSpecularBox->value()));
    property.set(QStringLiteral("shininess"), double(mShininessBox->value()));
    property.set(QStringLiteral("ambient"), double(mAmbientBox->value()));
    property.set(QStringLiteral("ambientColor"), opaqueRgb(mAmbientColorButton->color()));
    property.set(QStringLiteral("specularColor"), opaqueRgb(mSpecularColorButton->color()));
    property.set(QStringLiteral("pointparameters"), mSelectItem->parameters());
    return property;
}

void EditorPropertyLightbeam::onFilterStarted(const QImage &image, ActionProperty property, bool)
{
    filterProcessor()->processImage(mWorker, image, property, 0, 0, 100);
}

// Only a successful, non-null image replaces the preview and the one kept for Apply. taskFinished
// is called after a failure too, so that the next change can still be rendered.
void EditorPropertyLightbeam::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    if (filterResult == 0 && !image.isNull()) {
        mCurrentImage = image;
        setPreviewImage(image);
    }
    if (isTaskRun(property))
        taskFinished();
}

// Apply hands over the last successful preview, which is null until one has arrived.
void EditorPropertyLightbeam::onButtonClicked()
{
    QObject *button = sender();
    if (button == cancelButton())
        hidePropertyWidget();
    else if (button == applyButton())
        finishPropertyWidget(mCurrentImage);
}

void EditorPropertyLightbeam::viewEnterEvent(QEvent *)
{
    mSelectItem->enterEvent();
}

void EditorPropertyLightbeam::viewLeaveEvent(QEvent *)
{
    mSelectItem->leaveEvent();
}

// The handle gets the event first. A press is accepted even if it misses the handle, while moves
// and releases are accepted only when the handle uses them.
void EditorPropertyLightbeam::sceneMouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (mSelectItem->mouseEvent(event) || event->type() == QEvent::GraphicsSceneMousePress)
        event->accept();
}

namespace {

// Registers the tool during static initialisation; the variable exists only so that add runs, and
// its value is not read.
[[maybe_unused]] const bool lightbeamToolEntered = EditorPropertyFactory::add<EditorPropertyLightbeam>(
    QStringLiteral("Lightbeam"), QStringLiteral("filter/spotlight"), QString(), QStringLiteral("FilterLightbeamWorker"));

} // namespace

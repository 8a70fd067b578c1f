/*
 * Runs the stretch panel, where a band on the preview and two percentage sliders set how the photo
 * is stretched. Opening the panel first produces a working copy, which arrives in
 * onProcessFinished like a filter result and is told apart by its action name. After that a
 * committed band or a moved slider goes through processImage, which stores a property and requests
 * a task; runTask applies it to the working copy, and the result comes back with an updated band.
 * The sliders are placed by hand, so adjustControls has to follow changes of the band, the image
 * or the sizes.
 */
#include "EditorStretchPanel.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "CompareButtonHelper.h"
#include "EditorAnglePanel.h"
#include "EditorStretchPreviewWidget.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterStretchWorker.h"
#include "FilterWorkerSet.h"
#include "GraphicsView.h"
#include "HelpUtil.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The control column's width, which the working copy leaves free on the screen.
constexpr int kStretchPanelControlWidth = 240;
constexpr int kStretchPanelStripHeight = 40;
// Equal to the sliders' fixed width, so the horizontal slider still fits its strip at the
// narrowest preview.
constexpr int kStretchPanelMinPreview = 200;
const QString kStretchPanelAction = QStringLiteral("Stretch");
const QString kStretchPanelScaleJob = QStringLiteral("Scale");

// The limits come from the worker, so slider and filter agree on the range, and 100 means no
// change of size. With tracking off, valueChanged is meant to come at the end of a drag and not at
// each step, as it starts a run.
CoSliderBox *stretchScaleBox(const QString &prefix, QWidget *parent)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setTracking(false);
    box->setFixedWidth(200);
    box->setPrefix(prefix);
    box->setRange(FilterStretchWorker::kMinScale, 100, FilterStretchWorker::kMaxScale);
    box->setValue(100);
    // Placed by hand inside its strip or container, so it sizes itself.
    box->adjustSize();
    return box;
}

} // namespace

// Members are initialised in the order of their declaration, so each container must be declared
// before the slider that takes it as parent.
EditorStretchPanel::EditorStretchPanel(QWidget *parent, const QMargins &margins)
    : EditorPanel(parent, margins, 0)
    , mPreview(new EditorStretchPreviewWidget(this))
    , mVerticalContainer(new QWidget(this))
    , mVerticalBox(stretchScaleBox(tr("orientation/vertical"), mVerticalContainer))
    , mHorizontalStrip(new QWidget(this))
    , mHorizontalBox(stretchScaleBox(tr("orientation/horizontal"), mHorizontalStrip))
    , mHelpButton(new CoIconButton(QStringLiteral("editor_help"), this))
{
    setTitle(tr("filter/stretch"));
    mPreview->setMode(1);
    leftLayout()->addWidget(mPreview, 1);
    mHorizontalStrip->setMinimumHeight(kStretchPanelStripHeight);
    leftLayout()->addWidget(mHorizontalStrip);

    setControlMinWidth(kStretchPanelControlWidth);
    controlLayout()->addWidget(mVerticalContainer, 1);
    auto *helpLayout = new QHBoxLayout;
    helpLayout->setContentsMargins(0, 0, 0, 0);
    mHelpButton->setProperty("_style", QStringLiteral("minIcon"));
    helpLayout->addWidget(mHelpButton, 0, Qt::AlignRight);
    controlLayout()->addLayout(helpLayout);

    mCompareHelper = new CompareButtonHelper(addCompareButton(true));
    mCompareHelper->addWidgetForKeyEvent(this);

    connect(mPreview, &EditorStretchPreviewWidget::changed, this, &EditorStretchPanel::onChanged);
    connect(mPreview, &EditorStretchPreviewWidget::commit, this, &EditorStretchPanel::onStretchCommit);
    connect(mVerticalBox, &CoSliderBox::valueChanged, this, &EditorStretchPanel::onSliderBoxChanged);
    connect(mHorizontalBox, &CoSliderBox::valueChanged, this, &EditorStretchPanel::onSliderBoxChanged);
    connect(mHelpButton, &CoIconButton::clicked, this, &EditorStretchPanel::onHelpButtonClicked);
    connect(mCompareHelper, &CompareButtonHelper::pressed, this, &EditorStretchPanel::onComparePress);
    connect(mCompareHelper, &CompareButtonHelper::released, this, &EditorStretchPanel::onCompareRelease);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &EditorStretchPanel::onAccepted);

    // The sliders are placed against the sizes that the layout gives.
    mPreview->installEventFilter(this);
    mHorizontalStrip->installEventFilter(this);
    mVerticalContainer->installEventFilter(this);

    // runTask finds its worker by the action name, and onProcessFinished tells the results apart
    // by the same names, so the keys here must match those in the properties.
    filterWorkerSet()->addWorker(kStretchPanelScaleJob, new FilterScaleWorker);
    filterWorkerSet()->addWorker(kStretchPanelAction, new FilterStretchWorker);
}

QSize EditorStretchPanel::screenSize() const
{
    // This panel does not derive from EditorAnglePanel but borrows its static helpers, here and in
    // onShow, to size the working copy in the same way.
    return EditorAnglePanel::screenSizeOf(this);
}

// ---- the working copy and the preview runs ----

void EditorStretchPanel::onShow()
{
    // When no scaling is started, the image itself is passed on as if a scale job had delivered
    // it. Both cases thus set the working copy, the preview and the sliders in one place.
    if (!EditorAnglePanel::startWorkingCopy(this, screenSize(), kStretchPanelControlWidth))
        onProcessFinished(image(), ActionProperty(kStretchPanelScaleJob, QVariantMap()), 0);
}

ActionProperty EditorStretchPanel::makeProperty() const
{
    ActionProperty property(kStretchPanelAction, QVariantMap());
    property.set(QStringLiteral("mode"), kStretchPanelAction);
    property.set(QStringLiteral("angle"), 0);
    property.set(QStringLiteral("verticalScale"), mVerticalBox->value());
    property.set(QStringLiteral("horizontalScale"), mHorizontalBox->value());
    // The rectangle of the working copy, not of the stretched result that the preview may be
    // showing.
    property.set(QStringLiteral("orgRect"), mWorkingImage.rect());
    property.set(QStringLiteral("stretchParameters"),
                 mPreview->parameters().value(QStringLiteral("parameters")).toMap());
    return property;
}

void EditorStretchPanel::processImage()
{
    // The settings are captured at the request. A later request overwrites them, so when the task
    // runs it uses the newest ones.
    mTaskProperty = makeProperty();
    requestTask();
}

void EditorStretchPanel::runTask()
{
    // Each run starts from the working copy and not from the last result, so repeated changes do
    // not pile up: going from 120 back to 100 undoes the stretch.
    filterProcessor()->processImage(filterWorkerSet()->worker(mTaskProperty.action()), mWorkingImage, mTaskProperty,
                                    0, 0, 100);
}

void EditorStretchPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    // This branch ends with hideWaiting and skips taskFinished, as the working copy is not made
    // through requestTask.
    if (actionProperty.action() == kStretchPanelScaleJob) {
        mWorkingImage = image;
        mPreview->setImage(image);
        adjustControls();
        // A close asked for while the copy was made completes here.
        hideWaiting();
        return;
    }
    // A failed run answers a null image: the previous preview and the user's band
    // stay as they were.
    if (!image.isNull()) {
        mResultImage = image;
        mPreview->setImage(image);
        // The stretch moves the band along with the picture, so its place in the new image is
        // worked out from the working copy and the settings of this very run, which may be older
        // than the controls. An empty answer keeps the present band.
        const QVariantMap band = FilterStretchWorker::getParameters(mWorkingImage, actionProperty.parameters());
        if (!band.isEmpty())
            mPreview->setBand(band);
        adjustControls();
    }
    // Called after a failed run as well, so the end of the task is reported whether or not there
    // is an image.
    taskFinished();
}

// ---- controls ----

void EditorStretchPanel::onContentResize(const QSize &size)
{
    // With a content size of 1000 x 700 the room is 760; a 4000 x 3000 photo gives a width of 760
    // and a 3000 x 4000 one 525. The preview's height is then 660, as the strip below takes 40.
    const int room = std::max(kStretchPanelMinPreview, size.width() - kStretchPanelControlWidth);
    const int width =
        std::max(kStretchPanelMinPreview, image().size().scaled(room, size.height(), Qt::KeepAspectRatio).width());
    mHorizontalStrip->setFixedWidth(width);
    mPreview->setFixedSize(width, std::max(0, size.height() - kStretchPanelStripHeight));
    adjustControls();
}

// Centres each slider on the middle of the band, the horizontal one along the strip and the
// vertical one along its container. Returns early without an image, since the sizes of the image
// are divisors below.
void EditorStretchPanel::adjustControls()
{
    const QImage shown = mPreview->image();
    if (shown.isNull())
        return;
    const QVariantMap band = mPreview->parameters().value(QStringLiteral("parameters")).toMap();
    const QPointF center = band.value(QStringLiteral("center")).toPointF();
    const double z = mPreview->view()->zoom();

    // The middle of the band as a fraction of the image width. The edges are offsets subtracted
    // from the centre: with centre 500, left 200, right -100 and width 1000 it is (500 - 50) /
    // 1000 = 0.45.
    const double fx = (center.x()
                       - (band.value(QStringLiteral("leftPoint")).toDouble()
                          + band.value(QStringLiteral("rightPoint")).toDouble())
                             / 2)
                      / shown.width();
    const int dw = int(z * shown.width());
    const int stripWidth = mHorizontalStrip->width();
    const int sliderWidth = mHorizontalBox->width();
    // Half the free strip, plus the band's middle in screen pixels, minus half the slider. For a
    // strip of 600, an image drawn 500 wide, the fraction 0.45 and a slider of 200 this is 50 +
    // 225 - 100 = 175. Near an edge the result is held inside the strip, so -25 becomes 0 and 425
    // becomes 400.
    int x = int((stripWidth - dw) * 0.5 + dw * fx - sliderWidth * 0.5);
    if (x < 0)
        x = 0;
    if (x + sliderWidth > stripWidth)
        x = stripWidth - sliderWidth;
    mHorizontalBox->move(x, 0);

    const double fy = (center.y()
                       - (band.value(QStringLiteral("topPoint")).toDouble()
                          + band.value(QStringLiteral("bottomPoint")).toDouble())
                             / 2)
                      / shown.height();
    const int dh = int(z * shown.height());
    const int sliderHeight = mVerticalBox->height();
    // The image is centred by the preview's height, but the limits below are those of the
    // container, which is the slider's parent.
    int y = int((mPreview->height() - dh) * 0.5 + dh * fy - sliderHeight * 0.5);
    if (y < 0)
        y = 0;
    if (y + sliderHeight > mVerticalContainer->height())
        y = mVerticalContainer->height() - sliderHeight;
    mVerticalBox->move(0, y);
}

bool EditorStretchPanel::eventFilter(QObject *object, QEvent *event)
{
    // Only reacts and does not consume the event, which goes on to the base class.
    if (event->type() == QEvent::Resize
        && (object == mPreview || object == mHorizontalStrip || object == mVerticalContainer))
        adjustControls();
    return EditorPanel::eventFilter(object, event);
}

void EditorStretchPanel::onChanged()
{
    // While the band is being changed only the sliders follow; the filter waits for the commit
    // signal.
    adjustControls();
}

void EditorStretchPanel::onStretchCommit()
{
    processImage();
}

void EditorStretchPanel::onSliderBoxChanged(double)
{
    processImage();
}

void EditorStretchPanel::onCheckBoxToggled()
{
    processImage();
}

void EditorStretchPanel::onHelpButtonClicked()
{
    CoFix::fixHover(mHelpButton);
    HelpUtil::showHelp(QStringLiteral("editor_stretch"));
}

// Shows the unstretched working copy while the compare button is held and puts the last result
// back on release. The result is kept in its own member for this, and it stays null until a run
// has succeeded.
void EditorStretchPanel::compareImage(bool on)
{
    if (on) {
        showCompareLabel(mPreview);
        mPreview->setPreviewImage(mWorkingImage, false);
        return;
    }
    hideCompareLabel();
    if (!mResultImage.isNull())
        mPreview->setPreviewImage(mResultImage, true);
}

void EditorStretchPanel::onComparePress()
{
    compareImage(true);
}

void EditorStretchPanel::onCompareRelease()
{
    compareImage(false);
}

void EditorStretchPanel::onAccepted()
{
    // With both scales at 100 nothing would be stretched wherever the band lies, so the panel
    // closes as if cancelled and no action is applied.
    if (mVerticalBox->value() == 100 && mHorizontalBox->value() == 100) {
        reject();
        return;
    }
    // Built afresh from the controls, so it does not depend on whether the last preview run has
    // finished.
    setActionProperty(makeProperty());
    accept();
}

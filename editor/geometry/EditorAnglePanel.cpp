/*
 * Keeps slider, preview and worker runs in step for one angle. A turn of the preview only sets the
 * slider box; the box's signal then turns the preview and requests a run, which runTask starts on
 * the working copy. Scaled copies and preview renders both come back through onProcessFinished,
 * which tells them apart by action name. The working copy has to arrive before a preview run can
 * use it.
 */
#include "EditorAnglePanel.h"

#include "CoSliderBox.h"
#include "CoSys.h"
#include "EditorRotatePreviewWidget.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterWorkerSet.h"

#include <QCheckBox>

#include <cmath>

namespace {

const QString kAnglePanelScaleJob = QStringLiteral("Scale");

} // namespace

EditorAnglePanel::EditorAnglePanel(QWidget *parent, const QMargins &margins, bool rotateMode,
                                   const QString &workerName, FilterWorker *worker, int reserve)
    : EditorPanel(parent, margins, 0)
    , mWorkerName(workerName)
    , mReserve(reserve)
    , mPreview(new EditorRotatePreviewWidget(rotateMode, this))
    , mAngleBox(new CoSliderBox(rotateMode ? CoSliderBox::Integer : CoSliderBox::Decimal, this))
    , mKeepSizeBox(new QCheckBox(tr("filteroption/keeporiginalsize"), this))
{
    mAngleBox->setSliderType(CoSlider::Bar);
    mAngleBox->setTracking(true);
    mAngleBox->setPrefix(tr("angle"));
    if (rotateMode) {
        mAngleBox->setRange(-180, QVector<double>{-90, 0, 90}, 180);
    } else {
        mAngleBox->setDecimals(2);
        mAngleBox->setRange(-15, 0, 15);
    }
    // Both controls get their start values before the connections below. A slot called from here
    // would reach makeProperty, which is still pure virtual during this constructor.
    mAngleBox->setValue(0);
    mKeepSizeBox->setChecked(true);

    connect(mPreview, &EditorRotatePreviewWidget::angleChanged, this, &EditorAnglePanel::onAngleChanged);
    connect(mAngleBox, &CoSliderBox::valueChanged, this, &EditorAnglePanel::onSliderBoxChanged);
    connect(mKeepSizeBox, &QCheckBox::toggled, this, &EditorAnglePanel::onCheckBoxToggled);

    filterWorkerSet()->addWorker(kAnglePanelScaleJob, new FilterScaleWorker);
    // The name must differ from "Scale", or onProcessFinished would take a preview render for the
    // working copy.
    filterWorkerSet()->addWorker(workerName, worker);
}

QSize EditorAnglePanel::screenSize() const
{
    return screenSizeOf(this);
}

bool EditorAnglePanel::startWorkingCopy(EditorPanel *panel, const QSize &screen, int reserve)
{
    panel->showWaiting(true);
    const QImage photo = panel->image();
    const QSize size = workingSize(photo.size(), screen, CoSys::scaleFactor(panel->parentWidget()), reserve);
    // No job runs in this case, so the caller has to deliver the photo itself and thereby end the
    // waiting state set above.
    if (size == photo.size())
        return false;
    panel->filterProcessor()->processImage(panel->filterWorkerSet()->worker(kAnglePanelScaleJob), photo,
                                           ActionProperty(kAnglePanelScaleJob, {{QStringLiteral("size"), size}}),
                                           0, 0, 100);
    return true;
}

// ---- the working copy and the preview runs ----

void EditorAnglePanel::onShow()
{
    mDone = false;
    if (!startWorkingCopy(this, screenSize(), mReserve))
        onProcessFinished(image(), ActionProperty(kAnglePanelScaleJob, QVariantMap()), 0);
}

void EditorAnglePanel::onDone(bool)
{
    mDone = true;
}

void EditorAnglePanel::processImage()
{
    // Kept in a member because runTask takes its parameters from there when the run starts.
    mTaskProperty = makeProperty(false);
    requestTask();
}

void EditorAnglePanel::runTask()
{
    // The worker is looked up by action name, so makeProperty has to use the name the worker was
    // added under.
    filterProcessor()->processImage(filterWorkerSet()->worker(mTaskProperty.action()), mWorkingImage, mTaskProperty,
                                    0, 0, 100);
}

void EditorAnglePanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.action() == kAnglePanelScaleJob) {
        mWorkingImage = image;
        mPreview->setOriginalSize(image.size());
        mPreview->setImage(image);
        // A close asked for while the copy was made completes here.
        hideWaiting();
        // Completing a close may have called onDone, and a closed panel must not start its first
        // preview.
        if (!mDone)
            onWorkingImageReady();
        // The scaling job was not started through requestTask, so it skips taskFinished.
        return;
    }
    // A failed or cancelled run answers a null image: the previous preview stays.
    if (!image.isNull())
        mPreview->setImage(image);
    // Reached with a null image too, since the run is over either way.
    taskFinished();
}

// ---- controls ----

void EditorAnglePanel::onAngleChanged(double value)
{
    // The rotate slider holds whole degrees (halves upwards); what a drag step adds
    // below that stays in the preview's angle and adds up with the next steps.
    if (mPreview->isRotateMode())
        value = EditorRotatePreviewWidget::fixAngle(std::floor(value + 0.5));
    // For the rotate slider, floor(value + 0.5) has made 13 of 12.5 and -12 of -12.5 before
    // fixAngle.
    mAngleBox->setValue(value);
}

void EditorAnglePanel::onSliderBoxChanged(double value)
{
    mPreview->setAngle(value);
    processImage();
}

void EditorAnglePanel::onCheckBoxToggled()
{
    processImage();
}

void EditorAnglePanel::onAccepted()
{
    if (mAngleBox->value() == 0) {
        reject();
        return;
    }
    // Built anew, since mTaskProperty holds the parameters of a preview run.
    setActionProperty(makeProperty(true));
    accept();
}

/*
 * Turns the handles' shape and the two option controls into one action, renders it on the working
 * copy and hands the same action over on Apply. A committed drag, an option change or a reset goes
 * through processImage, which rebuilds mAction and requests a run; the finished render lands in
 * mResultImage and on the canvas. The first render follows the arrival of the working copy without
 * any user input. Comparing only swaps the picture shown and leaves the action alone.
 */
#include "EditorCopyTransformPanel.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CompareButtonHelper.h"
#include "EditorAnglePanel.h"
#include "EditorRotatePanel.h"
#include "EditorTransformPreviewWidget.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterTransformWorker.h"
#include "FilterWorkerSet.h"

#include <QBoxLayout>
#include <QCheckBox>

#include <algorithm>

namespace {

const QString kCopyTransformAction = QStringLiteral("Transform");
const QString kCopyTransformScaleJob = QStringLiteral("Scale");

} // namespace

EditorCopyTransformPanel::EditorCopyTransformPanel(QWidget *parent, const QMargins &margins, const QString &title)
    : EditorPanel(parent, margins, 0)
    , mPreview(new EditorTransformPreviewWidget(this))
    , mKeepOriginalBox(new QCheckBox(tr("filteroption/keeporiginalsize"), this))
    , mBackground(new BackgroundBrushButton(this, false))
{
    setTitle(title);
    leftLayout()->addWidget(mPreview, 1);
    setControlMinWidth(kControlWidth);
}

void EditorCopyTransformPanel::addSizeAndFill(QBoxLayout *layout)
{
    mKeepOriginalBox->setChecked(true);
    layout->addWidget(mKeepOriginalBox);
    // Restored before finishButtons connects brushChanged, so loading the stored fill requests no
    // render while there is no working copy yet.
    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    layout->addWidget(mBackground);
}

void EditorCopyTransformPanel::finishButtons()
{
    mCompareHelper = new CompareButtonHelper(addCompareButton(false));
    mCompareHelper->addWidgetForKeyEvent(this);
    CoIconButton *reset = addResetButton();
    // Nothing to reset until the preview reports its first commit.
    reset->setEnabled(false);

    // Qt emits clicked for user clicks but not for setChecked, so checking the box in code does
    // not start a render.
    connect(mKeepOriginalBox, &QCheckBox::clicked, this, &EditorCopyTransformPanel::onKeepOriginal);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorCopyTransformPanel::onValueChanged);
    connect(mPreview, &EditorTransformPreviewWidget::changed, this, &EditorCopyTransformPanel::onChanged);
    connect(mPreview, &EditorTransformPreviewWidget::commit, this, &EditorCopyTransformPanel::onCommit);
    connect(reset, &CoIconButton::clicked, this, &EditorCopyTransformPanel::onReset);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &EditorCopyTransformPanel::onAccepted);
    connect(mCompareHelper, &CompareButtonHelper::pressed, this, &EditorCopyTransformPanel::onComparePress);
    connect(mCompareHelper, &CompareButtonHelper::released, this, &EditorCopyTransformPanel::onCompareRelease);

    filterWorkerSet()->addWorker(kCopyTransformScaleJob, new FilterScaleWorker);
    filterWorkerSet()->addWorker(kCopyTransformAction, new FilterTransformWorker);
}

QSize EditorCopyTransformPanel::screenSize() const
{
    return EditorAnglePanel::screenSizeOf(this);
}

// ---- the working copy and the preview runs ----

FilterTransformWorker *EditorCopyTransformPanel::_transformWorker() const
{
    // The set hands out the general worker type, so the cast decides whether the warp setting can
    // be used; callers test for null.
    return dynamic_cast<FilterTransformWorker *>(filterWorkerSet()->worker(kCopyTransformAction));
}

void EditorCopyTransformPanel::onShow()
{
    // Every preview of the session warps the same working copy: the worker keeps
    // the warp's buffers from one to the next until the panel closes.
    if (FilterTransformWorker *transform = _transformWorker())
        transform->setKeepsWarpEngine(true);
    // When the photo already fits, it is passed to the handler as if a scaling job had returned
    // it, so both cases share one path.
    if (!EditorAnglePanel::startWorkingCopy(this, screenSize(), kControlWidth))
        onProcessFinished(image(), ActionProperty(kCopyTransformScaleJob, QVariantMap()), 0);
}

void EditorCopyTransformPanel::makeProperty()
{
    const CoBrush fill = mBackground->renderBrush();
    ActionProperty property(kCopyTransformAction, QVariantMap());
    // Written as it always was; nothing reads it.
    property.set(QStringLiteral("mode"), QStringLiteral("Transfrom"));
    property.set(QStringLiteral("angle"), 0);
    // This is the rectangle of the reduced copy, not of the full photo: for a copy 1500 pixels
    // wide made from a photo of 6000, the width stored is 1500.
    property.set(QStringLiteral("orgRect"), mWorkingImage.rect());
    property.set(QStringLiteral("keepOriginal"), mKeepOriginalBox->isChecked());
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    property.set(QStringLiteral("transformParameters"),
                 mPreview->parameters().value(QStringLiteral("transformParameters")));
    mAction = property;
}

void EditorCopyTransformPanel::processImage()
{
    makeProperty();
    requestTask();
}

void EditorCopyTransformPanel::runTask()
{
    // The flag goes into a copy, so mAction, which Apply hands over, stays without it.
    ActionProperty preview = mAction;
    preview.set(QStringLiteral("fullSize"), true);
    filterProcessor()->processImage(filterWorkerSet()->worker(preview.action()), mWorkingImage, preview, 0, 0, 100);
}

void EditorCopyTransformPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.action() == kCopyTransformScaleJob) {
        // Must be set before processImage below, because makeProperty reads its rectangle and
        // runTask renders it.
        mWorkingImage = image;
        mPreview->orgSize = image.size();
        mPreview->setImage(image);
        onWorkingCopyShown();
        // Run before any edit, so that mAction is filled for an immediate Apply and compare gets a
        // render to return to.
        processImage();
        // A close asked for while the copy was made completes here.
        hideWaiting();
        return;
    }
    // A failed run answers a null image: the previous preview and the shape stay.
    if (!image.isNull()) {
        // Kept apart from the canvas so that releasing the compare button can show it again
        // without a new run.
        mResultImage = image;
        mPreview->setImage(image);
    }
    // A failed run has to be reported as finished too.
    taskFinished();
}

// ---- controls ----

void EditorCopyTransformPanel::onContentResize(const QSize &size)
{
    // With a content size of 1000 x 600 the room is 760. A 3000 x 2000 photo then gives a preview
    // 760 wide, a 2000 x 3000 one a preview 400 wide, both 600 high. The minimum of 100 keeps the
    // width positive when the window is hardly wider than the controls.
    const int room = std::max(100, size.width() - kControlWidth);
    const QSize photo = image().size().scaled(room, size.height(), Qt::KeepAspectRatio);
    mPreview->setFixedSize(std::max(100, photo.width()), size.height());
}

void EditorCopyTransformPanel::onCommit()
{
    // Just a commit signalled by the preview enables reset; a call from elsewhere only renders.
    if (sender() == mPreview && !resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    processImage();
}

// A changed signal alone starts no render; that waits for commit.
void EditorCopyTransformPanel::onChanged()
{
}

void EditorCopyTransformPanel::onKeepOriginal()
{
    // Told first, because processImage reads the preview's parameters.
    mPreview->setKeepOriginal(mKeepOriginalBox->isChecked());
    processImage();
}

void EditorCopyTransformPanel::onValueChanged()
{
    processImage();
}

void EditorCopyTransformPanel::onReset()
{
    resetButton()->setEnabled(false);
    // The default shape has to be in place before processImage collects the parameters, or the old
    // shape would be rendered again.
    mPreview->setDefault();
    processImage();
}

void EditorCopyTransformPanel::compareImage(bool on)
{
    if (on) {
        showCompareLabel(mPreview);
        mPreview->setPreviewImage(mWorkingImage, false);
        return;
    }
    hideCompareLabel();
    // Before the first render has arrived there is nothing to switch back to, and the working copy
    // stays on the canvas.
    if (!mResultImage.isNull())
        mPreview->setPreviewImage(mResultImage, true);
}

void EditorCopyTransformPanel::onComparePress()
{
    compareImage(true);
}

void EditorCopyTransformPanel::onCompareRelease()
{
    compareImage(false);
}

// ---- closing ----

void EditorCopyTransformPanel::onAccepted()
{
    // This is the shape of the latest processImage call, even if its render has not finished or
    // has failed.
    setActionProperty(mAction);
    accept();
}

void EditorCopyTransformPanel::onDone(bool accepted)
{
    // Called for Apply and cancel alike, so the warp setting made in onShow is undone and the fill
    // stored whichever way the panel closes.
    EditorPanel::onDone(accepted);
    // No preview runs any more (a closing panel waits for the one running), and the
    // applied shape is rendered by the opener's own worker.
    if (FilterTransformWorker *transform = _transformWorker())
        transform->setKeepsWarpEngine(false);
    // Applied or not, the fill is what the next geometry panel starts with.
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
}

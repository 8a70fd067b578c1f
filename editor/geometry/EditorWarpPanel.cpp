#include "EditorWarpPanel.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CompareButtonHelper.h"
#include "EditorAnglePanel.h"
#include "EditorRotatePanel.h"
#include "EditorTransformPreviewWidget.h"
#include "EditorTransformRubberBand.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "FilterTransformWorker.h"
#include "FilterWorkerSet.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The control column's width, which the working copy leaves free on the screen.
constexpr int kWarpPanelControlWidth = 240;
const QString kWarpPanelAction = QStringLiteral("Transform");
const QString kWarpPanelScaleJob = QStringLiteral("Scale");

} // namespace

EditorWarpPanel::EditorWarpPanel(QWidget *parent, const QMargins &margins)
    : EditorPanel(parent, margins, 0)
    , mPreview(new EditorTransformPreviewWidget(this))
    , mKeepOriginalBox(new QCheckBox(tr("filteroption/keeporiginalsize"), this))
    , mBackground(new BackgroundBrushButton(this, false))
{
    setTitle(tr("filter/warp"));
    leftLayout()->addWidget(mPreview, 1);
    setControlMinWidth(kWarpPanelControlWidth);

    auto *controls = new QWidget(this);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    mKeepOriginalBox->setChecked(true);
    column->addWidget(mKeepOriginalBox);
    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    column->addWidget(mBackground);
    column->addStretch(1);
    controlLayout()->addWidget(controls, 1);

    mCompareHelper = new CompareButtonHelper(addCompareButton(false));
    mCompareHelper->addWidgetForKeyEvent(this);
    CoIconButton *reset = addResetButton();
    reset->setEnabled(false);

    connect(mKeepOriginalBox, &QCheckBox::clicked, this, &EditorWarpPanel::onKeepOriginal);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorWarpPanel::onValueChanged);
    connect(mPreview, &EditorTransformPreviewWidget::changed, this, &EditorWarpPanel::onChanged);
    connect(mPreview, &EditorTransformPreviewWidget::commit, this, &EditorWarpPanel::onCommit);
    connect(reset, &CoIconButton::clicked, this, &EditorWarpPanel::onReset);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &EditorWarpPanel::onAccepted);
    connect(mCompareHelper, &CompareButtonHelper::pressed, this, &EditorWarpPanel::onComparePress);
    connect(mCompareHelper, &CompareButtonHelper::released, this, &EditorWarpPanel::onCompareRelease);

    filterWorkerSet()->addWorker(kWarpPanelScaleJob, new FilterScaleWorker);
    filterWorkerSet()->addWorker(kWarpPanelAction, new FilterTransformWorker);
}

QSize EditorWarpPanel::screenSize() const
{
    return EditorAnglePanel::screenSizeOf(this);
}

// ---- the working copy and the preview runs ----

void EditorWarpPanel::onShow()
{
    if (!EditorAnglePanel::startWorkingCopy(this, screenSize(), kWarpPanelControlWidth))
        onProcessFinished(image(), ActionProperty(kWarpPanelScaleJob, QVariantMap()), 0);
}

void EditorWarpPanel::makeProperty()
{
    CoBrush fill = mBackground->brush();
    if (mBackground->transparent())
        fill.setOpacity(0);
    ActionProperty property(kWarpPanelAction, QVariantMap());
    // Written as the free transform writes it; nothing reads it.
    property.set(QStringLiteral("mode"), QStringLiteral("Transfrom"));
    property.set(QStringLiteral("angle"), 0);
    property.set(QStringLiteral("orgRect"), mWorkingImage.rect());
    property.set(QStringLiteral("keepOriginal"), mKeepOriginalBox->isChecked());
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    property.set(QStringLiteral("transformParameters"),
                 mPreview->parameters().value(QStringLiteral("transformParameters")));
    mAction = property;
}

void EditorWarpPanel::processImage()
{
    makeProperty();
    requestTask();
}

void EditorWarpPanel::runTask()
{
    ActionProperty preview = mAction;
    preview.set(QStringLiteral("fullSize"), true);
    filterProcessor()->processImage(filterWorkerSet()->worker(preview.action()), mWorkingImage, preview, 0, 0, 100);
}

void EditorWarpPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.action() == kWarpPanelScaleJob) {
        mWorkingImage = image;
        mPreview->orgSize = image.size();
        mPreview->setImage(image);
        mPreview->setMode(EditorTransformRubberBand::Warp);
        processImage();
        // A close asked for while the copy was made completes here.
        hideWaiting();
        return;
    }
    // A failed run answers a null image: the previous preview stays.
    if (!image.isNull()) {
        mResultImage = image;
        mPreview->setImage(image);
    }
    taskFinished();
}

// ---- controls ----

void EditorWarpPanel::onContentResize(const QSize &size)
{
    const int room = std::max(100, size.width() - kWarpPanelControlWidth);
    const QSize photo = image().size().scaled(room, size.height(), Qt::KeepAspectRatio);
    mPreview->setFixedSize(std::max(100, photo.width()), size.height());
}

void EditorWarpPanel::onCommit()
{
    if (sender() == mPreview && !resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    processImage();
}

void EditorWarpPanel::onChanged()
{
}

void EditorWarpPanel::onKeepOriginal()
{
    mPreview->setKeepOriginal(mKeepOriginalBox->isChecked());
    processImage();
}

void EditorWarpPanel::onValueChanged()
{
    processImage();
}

void EditorWarpPanel::onReset()
{
    resetButton()->setEnabled(false);
    mPreview->setDefault();
    processImage();
}

void EditorWarpPanel::onComparePress()
{
    showCompareLabel(mPreview);
    mPreview->setPreviewImage(mWorkingImage, false);
}

void EditorWarpPanel::onCompareRelease()
{
    hideCompareLabel();
    if (!mResultImage.isNull())
        mPreview->setPreviewImage(mResultImage, true);
}

// ---- closing ----

void EditorWarpPanel::onAccepted()
{
    setActionProperty(mAction);
    accept();
}

void EditorWarpPanel::onDone(bool accepted)
{
    EditorPanel::onDone(accepted);
    // Applied or not, the fill is what the next geometry panel starts with.
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
}

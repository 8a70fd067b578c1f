#include "EditorTransformPanel.h"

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

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The control column's width, which the working copy leaves free on the screen.
constexpr int kTransformPanelControlWidth = 240;
const QString kTransformPanelAction = QStringLiteral("Transform");
const QString kTransformPanelScaleJob = QStringLiteral("Scale");

} // namespace

EditorTransformPanel::EditorTransformPanel(QWidget *parent, const QMargins &margins)
    : EditorPanel(parent, margins, 0)
    , mPreview(new EditorTransformPreviewWidget(this))
    , mTypeGroup(new QButtonGroup(this))
    , mKeepOriginalBox(new QCheckBox(tr("filteroption/keeporiginalsize"), this))
    , mBackground(new BackgroundBrushButton(this, false))
    , mGridBox(new QCheckBox(tr("filteroption/showgrid"), this))
{
    setTitle(tr("filter/transform"));
    leftLayout()->addWidget(mPreview, 1);
    setControlMinWidth(kTransformPanelControlWidth);

    controlLayout()->addStretch(1);
    controlLayout()->addWidget(new QLabel(tr("type"), this));
    auto *types = new QVBoxLayout;
    types->setContentsMargins(11, 0, 0, 0);
    types->setSpacing(0);
    const char *const typeKeys[] = {QT_TR_NOOP("filter/distort"), QT_TR_NOOP("filter/perspective"),
                                    QT_TR_NOOP("filter/skew")};
    for (int id = 0; id < 3; ++id) {
        auto *radio = new QRadioButton(tr(typeKeys[id]), this);
        mTypeGroup->addButton(radio, id);
        types->addWidget(radio);
    }
    mTypeGroup->button(0)->setChecked(true);
    controlLayout()->addLayout(types);
    mKeepOriginalBox->setChecked(true);
    controlLayout()->addWidget(mKeepOriginalBox);
    mBackground->restore(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()));
    controlLayout()->addWidget(mBackground);
    controlLayout()->addWidget(mGridBox);
    controlLayout()->addStretch(1);

    // Compare and reset share the first row of buttons.
    mCompareHelper = new CompareButtonHelper(addCompareButton(false));
    mCompareHelper->addWidgetForKeyEvent(this);
    CoIconButton *reset = addResetButton();
    reset->setEnabled(false);

    connect(mTypeGroup, &QButtonGroup::idClicked, this, &EditorTransformPanel::onTypeChanged);
    connect(mKeepOriginalBox, &QCheckBox::clicked, this, &EditorTransformPanel::onKeepOriginal);
    connect(mBackground, &BackgroundBrushButton::brushChanged, this, &EditorTransformPanel::onValueChanged);
    connect(mGridBox, &QCheckBox::clicked, this, &EditorTransformPanel::onGridChanged);
    connect(mPreview, &EditorTransformPreviewWidget::changed, this, &EditorTransformPanel::onChanged);
    connect(mPreview, &EditorTransformPreviewWidget::commit, this, &EditorTransformPanel::onCommit);
    connect(reset, &CoIconButton::clicked, this, &EditorTransformPanel::onReset);
    connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
    connect(addApplyButton(), &CoIconButton::clicked, this, &EditorTransformPanel::onAccepted);
    connect(mCompareHelper, &CompareButtonHelper::pressed, this, &EditorTransformPanel::onComparePress);
    connect(mCompareHelper, &CompareButtonHelper::released, this, &EditorTransformPanel::onCompareRelease);

    filterWorkerSet()->addWorker(kTransformPanelScaleJob, new FilterScaleWorker);
    filterWorkerSet()->addWorker(kTransformPanelAction, new FilterTransformWorker);
}

QSize EditorTransformPanel::screenSize() const
{
    return EditorAnglePanel::screenSizeOf(this);
}

// ---- the working copy and the preview runs ----

void EditorTransformPanel::onShow()
{
    if (!EditorAnglePanel::startWorkingCopy(this, screenSize(), kTransformPanelControlWidth))
        onProcessFinished(image(), ActionProperty(kTransformPanelScaleJob, QVariantMap()), 0);
}

void EditorTransformPanel::makeProperty()
{
    CoBrush fill = mBackground->brush();
    if (mBackground->transparent())
        fill.setOpacity(0);
    ActionProperty property(kTransformPanelAction, QVariantMap());
    // Written as it always was; nothing reads it.
    property.set(QStringLiteral("mode"), QStringLiteral("Transfrom"));
    property.set(QStringLiteral("angle"), 0);
    property.set(QStringLiteral("orgRect"), mWorkingImage.rect());
    property.set(QStringLiteral("keepOriginal"), mKeepOriginalBox->isChecked());
    property.set(QStringLiteral("backgroundBrush"), fill.save());
    property.set(QStringLiteral("transformParameters"),
                 mPreview->parameters().value(QStringLiteral("transformParameters")).toMap());
    mAction = property;
}

void EditorTransformPanel::processImage()
{
    makeProperty();
    requestTask();
}

void EditorTransformPanel::runTask()
{
    ActionProperty preview = mAction;
    preview.set(QStringLiteral("fullSize"), true);
    filterProcessor()->processImage(filterWorkerSet()->worker(preview.action()), mWorkingImage, preview, 0, 0, 100);
}

void EditorTransformPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.action() == kTransformPanelScaleJob) {
        mWorkingImage = image;
        mPreview->orgSize = image.size();
        mPreview->setImage(image);
        processImage();
        // A close asked for while the copy was made completes here.
        hideWaiting();
        return;
    }
    // A failed run answers a null image: the previous preview and the shape stay.
    if (!image.isNull()) {
        mResultImage = image;
        mPreview->setImage(image);
    }
    taskFinished();
}

// ---- controls ----

void EditorTransformPanel::onContentResize(const QSize &size)
{
    const int room = std::max(100, size.width() - kTransformPanelControlWidth);
    const QSize photo = image().size().scaled(room, size.height(), Qt::KeepAspectRatio);
    mPreview->setFixedSize(std::max(100, photo.width()), size.height());
}

void EditorTransformPanel::onCommit()
{
    if (sender() == mPreview && !resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    processImage();
}

void EditorTransformPanel::onChanged()
{
}

void EditorTransformPanel::onTypeChanged()
{
    // The new way of dragging takes effect with the next drag; nothing renders now.
    mPreview->setMode(mTypeGroup->checkedId());
}

void EditorTransformPanel::onKeepOriginal()
{
    makeProperty();
    mPreview->setKeepOriginal(mKeepOriginalBox->isChecked());
    makeProperty();
    requestTask();
}

void EditorTransformPanel::onValueChanged()
{
    processImage();
}

void EditorTransformPanel::onSliderBoxChanged(double)
{
    processImage();
}

void EditorTransformPanel::onCheckBoxToggled()
{
    processImage();
}

void EditorTransformPanel::onGridChanged()
{
    mPreview->setShowGrid(mGridBox->isChecked());
}

void EditorTransformPanel::onReset()
{
    resetButton()->setEnabled(false);
    mPreview->setDefault();
    processImage();
}

void EditorTransformPanel::compareImage(bool on)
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

void EditorTransformPanel::onComparePress()
{
    compareImage(true);
}

void EditorTransformPanel::onCompareRelease()
{
    compareImage(false);
}

// ---- closing ----

void EditorTransformPanel::onAccepted()
{
    setActionProperty(mAction);
    accept();
}

void EditorTransformPanel::onDone(bool accepted)
{
    EditorPanel::onDone(accepted);
    // Applied or not, the fill is what the next geometry panel starts with.
    CoConfig::setValue(EditorRotatePanel::backgroundSettingKey(), mBackground->save());
}

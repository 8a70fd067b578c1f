/*
 * The size widget holds the target size, and the ratio slider and the preset popup both write into
 * it. Its sizeChanged signal updates the result label and the Apply button, so trying sizes does
 * not run the filter; onApplyClicked() does. mSourceSize is the reference for the percentages, the
 * aspect ratio, the Apply state and the final scaling of the objects, so it must be set before any
 * of these is used. The interpolation and the last size type outlive the panel in the
 * configuration.
 */
#include "EditorPropertyResize.h"

#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSliderBox.h"
#include "EditorToolContext.h"
#include "EditorObjectLayer.h"
#include "FilterResizeWorker.h"
#include "ImageSizeWidget.h"
#include "WheelEventEater.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kResizeKey = QStringLiteral("Editor/resize");
const QString kLastUsedTypeKey = QStringLiteral("Editor/Resize.LastUsedType");
const QString kInterpolation = QStringLiteral("interpolation");
const QString kSize = QStringLiteral("size");
// Name of the dynamic property that carries a preset's size from createPopupContentWidget() to
// onPopupButtonClicked().
const QString kSizeProperty = QStringLiteral("_size");
constexpr int kColumns = 4;

QString sizeText(int width, int height)
{
    return QStringLiteral("%1 x %2").arg(width).arg(height);
}

QLabel *boxLabel()
{
    auto *label = new QLabel;
    label->setProperty("box", true);
    return label;
}

// Adding the content to the layout makes the group its parent, so the caller can pass a widget
// without one.
QGroupBox *flatGroup(QWidget *content)
{
    auto *group = new QGroupBox(QStringLiteral(" "));
    group->setFlat(true);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

} // namespace

EditorPropertyResize::EditorPropertyResize(EditorArea *area)
    : EditorAdjustWidget(area)
{
    // A press on the canvas does not show the unresized photo.
    setFlags(ViewCompareFlag, false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("resize/original") + QStringLiteral(" (px)")), 0, 0);
    grid->addWidget(mOriginalLabel = boxLabel(), 0, 1);
    grid->addWidget(new QLabel(tr("resize/result") + QStringLiteral(" (px)")), 1, 0);
    grid->addWidget(mResultLabel = boxLabel(), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    contentLayout()->addLayout(grid);

    mSizeWidget = new ImageSizeWidget;
    contentLayout()->addWidget(flatGroup(mSizeWidget));

    mRatioSlider = new CoSliderBox(CoSliderBox::Integer);
    mRatioSlider->setSliderType(CoSlider::Bar);
    mRatioSlider->setPrefix(tr("ratio") + QStringLiteral(" (%)"));
    mRatioSlider->setRange(10, QVector<double>{50, 100, 200}, 300);
    // Set before the signals are connected, so onSliderValueChanged() is not called while there is
    // no source size yet.
    mRatioSlider->setValue(100);
    contentLayout()->addWidget(flatGroup(mRatioSlider));

    auto *options = new QVBoxLayout;
    options->setContentsMargins(10, 0, 10, 5);
    mAspectCheckBox = new QCheckBox(tr("filteroption/preserveaspectratio"));
    mAspectCheckBox->setChecked(true);
    options->addWidget(mAspectCheckBox);
    auto *resample = new QLabel(tr("resize/resample") + QStringLiteral(":"));
    resample->setProperty("_fontSize", QStringLiteral("small"));
    options->addWidget(resample);
    mInterpolationCombo = new QComboBox;
    mInterpolationCombo->addItem(tr("option/basic"), QString());
    mInterpolationCombo->addItem(tr("resize/sharper"), QStringLiteral("sharper"));
    mInterpolationCombo->addItem(tr("resize/nearestneighbor"), QStringLiteral("fast"));
    // An unknown or missing stored value selects the first item.
    const QString stored = CoConfig::mapValue(kResizeKey).value(kInterpolation).toString();
    for (int i = 0; i < mInterpolationCombo->count(); ++i) {
        if (mInterpolationCombo->itemData(i).toString() == stored) {
            mInterpolationCombo->setCurrentIndex(i);
            break;
        }
    }
    options->addWidget(mInterpolationCombo, 1);
    WheelEventEater::instance()->addComboBox(mInterpolationCombo);
    contentLayout()->addLayout(options);

    connect(mSizeWidget, &ImageSizeWidget::sizeChanged, this, &EditorPropertyResize::onSizeChanged);
    connect(mRatioSlider, &CoSliderBox::valueChanged, this, &EditorPropertyResize::onSliderValueChanged);
    // clicked reports user action and not setChecked(), so code can set the box without changing
    // the size.
    connect(mAspectCheckBox, &QCheckBox::clicked, this, &EditorPropertyResize::onCheckBoxClicked);

    addStandardButtons(WithPresets);

    mLongerSideWorker = new FilterResizeWorker(true);
    // This class uses the second worker as the source of the ratio presets in the popup; like the
    // first, it is told the image size in setImageSize().
    mFractionWorker = new FilterResizeWorker(false);
    setWorker(mLongerSideWorker);
    adoptWorker(mFractionWorker);
    mLastUsedType = CoConfig::intValue(kLastUsedTypeKey, 0);
}

EditorPropertyResize::~EditorPropertyResize()
{
    // The child widgets still exist in this destructor body, so the combo box can be read. The
    // size type is stored earlier, in leave().
    CoConfig::setValue(kResizeKey, QVariantMap{{kInterpolation, mInterpolationCombo->currentData().toString()}});
}

void EditorPropertyResize::leave()
{
    if (mPopup)
        mPopup->close();
    // Kept in the member as well, because setImageSize() hands it back to the widget for the next
    // photo.
    mLastUsedType = mSizeWidget->type();
    CoConfig::setValue(kLastUsedTypeKey, mLastUsedType);
    EditorAdjustWidget::leave();
}

void EditorPropertyResize::onSourceImagePrepared()
{
    setImageSize();
    // Must follow setImageSize(), whose size change can reach onSizeChanged(). The target equals
    // the source here, so there is nothing to apply.
    applyButton()->setEnabled(false);
}

void EditorPropertyResize::setImageSize()
{
    const QSize size = sourceImageSize();
    // Stored first: _setAspectRatio() and onSizeChanged() below read it and would otherwise work
    // with the previous photo.
    mSourceSize = size;
    mOriginalLabel->setText(sizeText(size.width(), size.height()));
    mResultLabel->setText(sizeText(size.width(), size.height()));

    mSizeWidget->setType(mLastUsedType);
    mSizeWidget->setDpi(toolContext()->imageDpi().x());
    mSizeWidget->setMaxSizePx(FilterResizeWorker::kMaxResizeSide, FilterResizeWorker::kMaxResizeSide);
    _setAspectRatio(mAspectCheckBox->isChecked());
    mSizeWidget->setSizePx(size.width(), size.height());
    {
        // Moving the slider back to 100 would otherwise call onSliderValueChanged() and set the
        // size a second time.
        const QSignalBlocker block(mRatioSlider);
        mRatioSlider->setValue(100);
    }
    for (FilterResizeWorker *worker : {mLongerSideWorker, mFractionWorker}) {
        worker->resetPreset();
        worker->setPresetImageSize(size);
    }
}

// With the ratio kept, the widget is given the source's sides and not the current target's, so an
// earlier distortion is dropped. The pair 0, 0 stands for no coupling.
void EditorPropertyResize::_setAspectRatio(bool keep)
{
    if (keep)
        mSizeWidget->setAspectRatio(mSourceSize.width(), mSourceSize.height());
    else
        mSizeWidget->setAspectRatio(0, 0);
}

void EditorPropertyResize::onSizeChanged(int width, int height)
{
    mResultLabel->setText(sizeText(width, height));
    if (applyButton())
        applyButton()->setEnabled(width != mSourceSize.width() || height != mSourceSize.height());
}

// The percentage is taken from the source and not from the current target, so repeated moves do
// not add up. Each side is rounded on its own: 50 % of 1001 x 667 gives 500.5 and 333.5, hence 501
// x 334.
void EditorPropertyResize::onSliderValueChanged(double value)
{
    mSizeWidget->setSizePx(int(std::round(mSourceSize.width() * value / 100.0)),
                           int(std::round(mSourceSize.height() * value / 100.0)));
}

void EditorPropertyResize::onCheckBoxClicked(bool checked)
{
    // Coupling recomputes the height from the width without reporting it.
    _setAspectRatio(checked);
    const QSize size = mSizeWidget->sizePx();
    onSizeChanged(size.width(), size.height());
}

void EditorPropertyResize::showPresetMenu()
{
    CoFix::fixHover(presetButton());
    auto *popup = new CoPopup(window(), Qt::Popup);
    // Each opening builds a new popup that deletes itself on closing, so its contents reflect the
    // workers' presets at that moment.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    popup->setContentWidget(createPopupContentWidget());
    popup->setAnchorWidget(presetButton(), Qt::AlignBottom | Qt::AlignHCenter, Qt::AlignTop | Qt::AlignHCenter, 0);
    mPopup = popup;
    popup->show();
}

void EditorPropertyResize::onApplyClicked()
{
    const int dpi = mSizeWidget->dpi();
    // The resolution is not among the filter's parameters; it goes to the tool context before the
    // run starts, with one value for both axes.
    toolContext()->setImageDpi(dpi, dpi);
    runOnSource();
}

QWidget *EditorPropertyResize::createPopupContentWidget()
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("resizePresets"));
    auto *grid = new QGridLayout(frame);
    int row = 0;
    const QString title = tr("resize/title") + QStringLiteral(" - ");
    const struct
    {
        FilterResizeWorker *worker;
        QString heading;
    } sections[] = {
        {mLongerSideWorker, title + tr("resize/reducelongeredge") + QStringLiteral(" (px)")},
        {mFractionWorker, title + tr("ratio")},
    };
    for (const auto &section : sections) {
        if (row > 0) {
            auto *line = new QFrame(frame);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, row++, 0, 1, kColumns);
        }
        grid->addWidget(new QLabel(section.heading, frame), row++, 0, 1, kColumns);
        // The actions serve as carriers: text, enabled state and size are copied to the buttons,
        // then the actions are deleted below while the buttons stay with the frame.
        const QList<QAction *> actions =
            section.worker->createPresetQActionList(frame, QString(), QString(), 0);
        int column = 0;
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            auto *button = new CoIconButton(frame);
            button->setText(action->text());
            button->setStyleSheet(QStringLiteral("text-align: center;"));
            button->setEnabled(action->isEnabled());
            // A preset without a size yields an invalid QSize, which onPopupButtonClicked()
            // ignores.
            button->setProperty(kSizeProperty.toLatin1().constData(),
                                FilterWorker::presetActionPropertyFromQAction(action).value(kSize).toSize());
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyResize::onPopupButtonClicked);
            grid->addWidget(button, row, column);
            // A full row moves on at once, a partly filled one after the loop. Six presets fill
            // one row and leave column at 2, so the row still has to advance; eight leave it at 0
            // with the row already advanced, and no blank row appears.
            if (++column == kColumns) {
                column = 0;
                ++row;
            }
        }
        qDeleteAll(actions);
        if (column != 0)
            ++row;
    }
    return frame;
}

void EditorPropertyResize::onPopupButtonClicked()
{
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    // The button does not know its popup, so the parents are searched for it. Deletion on close is
    // deferred to the event loop, which keeps the button valid for reading its property
    // afterwards.
    for (QWidget *w = button; w; w = w->parentWidget()) {
        if (auto *popup = qobject_cast<CoPopup *>(w)) {
            popup->close();
            break;
        }
    }
    const QSize size = button->property(kSizeProperty.toLatin1().constData()).toSize();
    if (size.width() > 0 && size.height() > 0)
        mSizeWidget->setSizePx(size.width(), size.height());
}

ActionProperty EditorPropertyResize::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("resize/title"));
    // The coupling of the sides has been settled in the size widget, so the filter gets a finished
    // width and height.
    property.set(kSize, mSizeWidget->sizePx());
    property.set(kInterpolation, mInterpolationCombo->currentData().toString());
    property.set(QStringLiteral("scaleMode"), QStringLiteral("stretch"));
    return property;
}

void EditorPropertyResize::onFilterFinished(const QImage &image, ActionProperty &, int filterResult)
{
    // A size that could not be allocated (or a replayed one beyond the editor's
    // limit) changes nothing.
    const bool sized = mSourceSize.width() >= 1 && mSourceSize.height() >= 1;
    // An empty source size would leave the divisions below without a usable divisor, so a null
    // image is handed over in that case.
    finishReplacing(sized ? image : QImage(), filterResult, tr("resize/failed"), [&](EditorObjectLayer *objects) {
        // Objects get one factor for both directions, the smaller of the two, so they keep their
        // proportions when the photo is distorted. From 4000 x 3000 to 2000 x 1000 the factors are
        // 0.5 and 0.333, and 0.333 is used.
        objects->scaleTo(qMin(double(image.width()) / mSourceSize.width(),
                              double(image.height()) / mSourceSize.height()));
    });
}

/*
 * Runs the shared cycle of an effect panel: controls go to their defaults when the source image is
 * ready, and a change of a control queues a filter run with an ActionProperty built from the
 * current values. Slider boxes and the optional centre picker report to onValueChanged, which
 * ignores them while the panel is inactive or has no source. Results come back through
 * onFilterFinished. Once a WidgetStateHolder exists, that method also commits the control values
 * of finished previews and reverts them after a cancelled one.
 */
#include "EditorEffectWidget.h"

#include "CoSliderBox.h"
#include "EditorPointSelectFrame.h"
#include "WidgetStateHolder.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Only the pointer titleKey is kept, and makeProperty translates it on each call, so the string
// must outlive the panel, as a literal does.
EditorEffectWidget::EditorEffectWidget(EditorArea *area, const char *titleKey, bool downscaled, FilterWorker *worker)
    : EditorAdjustWidget(area)
    , mTitleKey(titleKey)
    , mDownscaled(downscaled)
{
    setScaledSource(downscaled);
    setWorker(worker);
}

CoSliderBox *EditorEffectWidget::addSliderBox(const char *labelKey, double min, double max, double defaultValue,
                                              double stop, bool decimal)
{
    // The declared default of -1e300 lies below any usual min and so means no stop; a stop equal
    // to min is dropped as well.
    return addSliderBox(labelKey, min, max, defaultValue, stop > min ? QVector<double>{stop} : QVector<double>(),
                        decimal);
}

CoSliderBox *EditorEffectWidget::addSliderBox(const char *labelKey, double min, double max, double defaultValue,
                                              const QVector<double> &stops, bool decimal)
{
    CoSliderBox *box = newSliderBox(labelKey, min, max, stops, decimal);
    box->setDefaultValue(defaultValue);
    // The box is already connected, so this can reach onValueChanged, which does nothing while the
    // panel is not active.
    box->setValue(defaultValue);
    contentLayout()->addWidget(box);
    mSliderBoxes.append(box);
    return box;
}

CoSliderBox *EditorEffectWidget::newSliderBox(const char *labelKey, double min, double max,
                                              const QVector<double> &stops, bool decimal)
{
    auto *box = new CoSliderBox(decimal ? CoSliderBox::Decimal : CoSliderBox::Integer, this);
    if (decimal)
        box->setDecimals(2);
    box->setSliderType(CoSlider::Bar);
    // metaObject() is virtual, so a call from a panel's own constructor translates in the context
    // of that panel's class, not of this base.
    box->setPrefix(QCoreApplication::translate(metaObject()->className(), labelKey));
    if (stops.isEmpty())
        box->setRange(min, max);
    else
        box->setRange(min, stops, max);
    box->setTracking(false);
    connect(box, &CoSliderBox::valueChanged, this, &EditorEffectWidget::onValueChanged);
    return box;
}

EditorPointSelectFrame *EditorEffectWidget::addPointSelectFrame()
{
    mPointSelect = new EditorPointSelectFrame(this);
    mPointSelect->setMode(EditorPointSelectItem::PointCenter);
    connect(mPointSelect, &EditorPointSelectFrame::changed, this, &EditorEffectWidget::onValueChanged);
    contentLayout()->addWidget(mPointSelect);
    return mPointSelect;
}

void EditorEffectWidget::addRadioColumn(const QString &label, QButtonGroup *group, const QStringList &texts,
                                        const QList<int> &ids)
{
    contentLayout()->addWidget(new QLabel(label, this));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(11, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < texts.size(); ++i) {
        auto *radio = new QRadioButton(texts.at(i), this);
        // ids is read with the index of texts and needs at least as many entries.
        group->addButton(radio, ids.at(i));
        column->addWidget(radio);
    }
    group->setExclusive(true);
    contentLayout()->addLayout(column);
}

void EditorEffectWidget::finishControls(CompareButton compare, int buttons)
{
    addCompareButton(compare);
    addStandardButtons(buttons);
    setMaskEnabled(true, 0);
}

WidgetStateHolder *EditorEffectWidget::cancellablePreviews()
{
    // The holder's existence is the switch: from here on onFilterStarted and onFilterFinished take
    // their cancellable paths. Further calls return the same holder, which the panel owns as its
    // parent.
    if (!mStateHolder)
        mStateHolder = new WidgetStateHolder(this);
    return mStateHolder;
}

void EditorEffectWidget::onFilterStarted(const QImage &image, ActionProperty property, bool preview)
{
    if (!mStateHolder) {
        EditorAdjustWidget::onFilterStarted(image, property, preview);
        return;
    }
    // Only a preview can be cancelled, not the apply run or a replay.
    setWaitingCancelable(preview);
    startWorker(worker(), image, property, preview ? 1 : 0);
}

void EditorEffectWidget::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // Replays from the history and the final run skip the commit and revert steps, because they do
    // not stand for a state of the controls the user could return to.
    if (mStateHolder && !property.fromHistory() && !isFinalRun()) {
        if (filterResult != 0) {
            // Cancelled: back to the last finished preview, or out when there was none.
            if (mStateHolder->commitCount() == 0 && isActive())
                hidePropertyWidget();
            mStateHolder->revert();
            // A cancelled result ends here and is not passed to the base class.
            return;
        }
        mStateHolder->commit();
    }
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
}

void EditorEffectWidget::onSourceImagePrepared()
{
    // Quietly: the first run follows once all controls are back.
    for (CoSliderBox *box : qAsConst(mSliderBoxes)) {
        const QSignalBlocker blocker(box);
        box->setValue(box->defaultValue());
    }
    restoreDefaults();
    if (mStateHolder)
        mStateHolder->reset();
    // With a picker the first run comes from its changed() signal; calling onValueChanged here as
    // well would queue that run twice.
    if (mPointSelect)
        mPointSelect->setOriginalImage(sourceImage());
    else
        onValueChanged();
}

void EditorEffectWidget::onValueChanged()
{
    // The picker also reports while the panel is closed (its reset, a resize).
    if (!isActive() || sourceImage().isNull())
        return;
    runOnSource();
}

ActionProperty EditorEffectWidget::makeProperty(bool full)
{
    ActionProperty property;
    property.setActionName(QCoreApplication::translate(metaObject()->className(), mTitleKey));
    fillProperty(property, full);
    return property;
}

void EditorEffectWidget::onApplyClicked()
{
    // A downscaled panel passes a null image, since its preview is smaller than the photo and
    // cannot serve as the result.
    finishPropertyWidget(mDownscaled ? QImage() : currentImage());
}

void EditorEffectWidget::leave()
{
    if (mPointSelect)
        mPointSelect->reset();
    EditorAdjustWidget::leave();
}

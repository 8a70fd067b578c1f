/*
 * Six controls feed one slot, onValueChanged(), which keeps the two amount sliders linked and then
 * starts a run on the source. The link is mLinkOffset, the darkening minus the brightening amount:
 * moving the brightening row rewrites it, moving the darkening row applies it. Preparing a photo
 * resets the worker, the link and the controls with signals blocked, then asks for a run.
 * makeProperty() collects the values and also refreshes the Apply button.
 */
#include "EditorPropertyMagicColor.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "FilterMagicColorWorker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QVBoxLayout>

namespace {

CoSliderBox *magicRow(const QString &prefix, double minimum, double maximum, QWidget *parent)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    box->setRange(minimum, maximum);
    // Without tracking, valueChanged waits for the end of a drag; movement during it is seen
    // through temporaryValueChanged.
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyMagicColor::EditorPropertyMagicColor(EditorArea *area)
    : EditorAdjustWidget(area)
    , mDarkBox(magicRow(tr("filter/magiccolor"), 0, 100, this))
    , mBrightBox(magicRow(tr("filter/magiccolor") + QStringLiteral(" (") + tr("filter/brighten") + QLatin1Char(')'),
                          0, 100, this))
    , mSkinTonesBox(new QCheckBox(tr("filteroption/protectskintones"), this))
    , mSmoothBox(new QCheckBox(tr("filter/sharpen"), this))
    , mToleranceBox(magicRow(tr("tolerance"), 1, 50, this))
    , mCutoffBox(magicRow(tr("cutoff"), 50, 100, this))
    , mWorker(new FilterMagicColorWorker)
{
    QVBoxLayout *content = contentLayout();
    content->addWidget(mDarkBox);
    content->addWidget(mBrightBox);
    content->addWidget(mSkinTonesBox);
    content->addWidget(mSmoothBox);
    content->addWidget(mToleranceBox);
    content->addWidget(mCutoffBox);
    CoSliderBox::adjustGroupLayout({mDarkBox, mBrightBox, mToleranceBox, mCutoffBox});

    for (CoSliderBox *box : {mDarkBox, mBrightBox, mToleranceBox, mCutoffBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyMagicColor::onValueChanged);
    // During a drag this moves the brightening row along without starting a run; the run comes
    // with valueChanged.
    connect(mDarkBox, &CoSliderBox::temporaryValueChanged, this, &EditorPropertyMagicColor::onDrkSliderChanged);
    for (QCheckBox *box : {mSkinTonesBox, mSmoothBox})
        connect(box, &QCheckBox::stateChanged, this, &EditorPropertyMagicColor::onValueChanged);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(mWorker);
    showTestingControls();
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyMagicColor::~EditorPropertyMagicColor() = default;

// Called from the constructor, on entering and on each preparation, so a switch of the testing
// mode takes effect on a panel that already exists.
void EditorPropertyMagicColor::showTestingControls()
{
    const bool testing = CoSettings::isTesting();
    mSmoothBox->setVisible(testing);
    mToleranceBox->setVisible(testing);
    mCutoffBox->setVisible(testing);
}

void EditorPropertyMagicColor::enter()
{
    showTestingControls();
    EditorAdjustWidget::enter();
}

void EditorPropertyMagicColor::onSourceImagePrepared()
{
    mWorker->reset(QVariant());
    showTestingControls();
    mLinkOffset = 0;
    {
        // Unblocked, the setters would reach onValueChanged() one by one, starting runs on
        // half-set values and letting the brightening row rewrite mLinkOffset. The blockers end
        // with this scope, before the call that starts the run.
        const QSignalBlocker blockers[] = {QSignalBlocker(mDarkBox),      QSignalBlocker(mBrightBox),
                                           QSignalBlocker(mSkinTonesBox), QSignalBlocker(mSmoothBox),
                                           QSignalBlocker(mToleranceBox), QSignalBlocker(mCutoffBox)};
        mDarkBox->setValue(50);
        mBrightBox->setValue(50);
        mToleranceBox->setValue(40);
        mSkinTonesBox->setChecked(true);
        mSmoothBox->setChecked(false);
        mCutoffBox->setValue(100);
    }
    onValueChanged();
}

// The result is clamped to 0 .. 100 but mLinkOffset stays as it was, so the distance returns when
// the slider comes back. With 50 and 30 the offset is 20: dark 80 gives bright 60, dark 15 gives
// 0. With an offset of -20, dark 90 gives 100. The blocker matters, since a reported change would
// store the clamped distance as the new offset.
void EditorPropertyMagicColor::_followDark(double dark)
{
    const int d = int(dark);
    const QSignalBlocker blocker(mBrightBox);
    mBrightBox->setValue(d > mLinkOffset ? qMin(d - mLinkOffset, 100) : 0);
}

void EditorPropertyMagicColor::onDrkSliderChanged(double value)
{
    _followDark(value);
}

void EditorPropertyMagicColor::onValueChanged()
{
    // The sender decides which side of the link moves. The brightening row is brought into line
    // before the run, so makeProperty() reads a matching pair; the other controls go straight to
    // the run.
    const QObject *from = sender();
    if (from == mDarkBox)
        _followDark(mDarkBox->value());
    else if (from == mBrightBox)
        mLinkOffset = int(mDarkBox->value()) - int(mBrightBox->value());
    runOnSource();
}

ActionProperty EditorPropertyMagicColor::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/magiccolor"));
    property.set(QStringLiteral("amountDrk"), mDarkBox->value());
    property.set(QStringLiteral("amountBrt"), mBrightBox->value());
    property.set(QStringLiteral("tolerance"), mToleranceBox->value());
    property.set(QStringLiteral("skintones"), mSkinTonesBox->isChecked());
    property.set(QStringLiteral("smooth"), mSmoothBox->isChecked());
    if (CoSettings::isTesting())
        property.set(QStringLiteral("cutoff"), mCutoffBox->value());
    // Building the parameters has this side effect on the panel, so the button's state follows the
    // values being sent. One nonzero amount is enough to enable it.
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(property.value(QStringLiteral("amountDrk")).toInt() != 0 ||
                          property.value(QStringLiteral("amountBrt")).toInt() != 0);
    return property;
}

void EditorPropertyMagicColor::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    // The property is edited in place before the base class gets it, so what is passed on carries
    // no "useCache" and an empty "mode".
    property.remove(QStringLiteral("useCache"));
    property.set(QStringLiteral("mode"), QString());
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
}

void EditorPropertyMagicColor::leave()
{
    mWorker->reset(QVariant());
    EditorAdjustWidget::leave();
}

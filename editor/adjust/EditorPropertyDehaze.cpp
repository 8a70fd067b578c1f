/*
 * Runs the haze filter with the values of a few sliders, starting a new run directly at each
 * reported change. Sliders and test views meet in onValueChanged(), which takes the parameters
 * from makeProperty() and adds the chosen view in testing mode. The worker is kept as a member
 * because it is reset when a photo is prepared and when the panel is left. The testing state is
 * asked for again at several points, so the extra controls and the extra parameters follow the
 * current setting.
 */
#include "EditorPropertyDehaze.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "FilterDehazeWorker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The prefix is a translation key looked up at run time in the QObject context. With tracking off,
// a drag doesn't start a run for each step on the way.
CoSliderBox *dehazeRow(const char *prefix, double minimum, double maximum, QWidget *parent)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(QObject::tr(prefix));
    box->setRange(minimum, maximum);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyDehaze::EditorPropertyDehaze(EditorArea *area)
    : EditorAdjustWidget(area)
    , mAmountBox(dehazeRow("amount", 0, 100, this))
    , mShadowBox(dehazeRow("highlights/lightenshadows", 0, 150, this))
    , mToleranceBox(dehazeRow("tolerance", 1, 50, this))
    , mCutoffBox(dehazeRow("cutoff", 50, 100, this))
    , mTestRow(new QWidget(this))
    , mTestViews(new QButtonGroup(this))
    , mWorker(new FilterDehazeWorker)
{
    QVBoxLayout *content = contentLayout();
    content->addWidget(mAmountBox);
    content->addWidget(mShadowBox);
    addMoreButton(content);
    content->addWidget(mToleranceBox);
    content->addWidget(mCutoffBox);

    auto *views = new QHBoxLayout(mTestRow);
    views->setContentsMargins(0, 0, 0, 0);
    const QString names[] = {tr("filter/dehaze"), QStringLiteral("Dark"), QStringLiteral("Trans")};
    // The loop index becomes the button's group id. onTestTypeClicked() gets that id and it goes
    // out as "test_mode", so the order of the names fixes the meaning of the values 0 to 2.
    for (int id = 0; id < 3; ++id) {
        auto *button = new QRadioButton(names[id], mTestRow);
        mTestViews->addButton(button, id);
        views->addWidget(button);
    }
    mTestViews->button(0)->setChecked(true);
    content->addWidget(mTestRow);
    CoSliderBox::adjustGroupLayout({mAmountBox, mShadowBox, mToleranceBox, mCutoffBox});

    for (CoSliderBox *box : {mAmountBox, mShadowBox, mToleranceBox, mCutoffBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyDehaze::onValueChanged);
    connect(mTestViews, &QButtonGroup::idClicked, this, &EditorPropertyDehaze::onTestTypeClicked);

    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setWorker(mWorker);
    // Without a shadow worker the row would change nothing.
    mShadowBox->setVisible(mWorker->shadowWorker() != nullptr);
    showTestingControls();
    setMoreButtonChecked(false, -1);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyDehaze::~EditorPropertyDehaze() = default;

// Called on construction, on entering and for each prepared photo, so a change of the testing mode
// shows at the next of these without rebuilding the panel.
void EditorPropertyDehaze::showTestingControls()
{
    const bool testing = CoSettings::isTesting();
    mCutoffBox->setVisible(testing);
    mTestRow->setVisible(testing);
}

void EditorPropertyDehaze::enter()
{
    showTestingControls();
    EditorAdjustWidget::enter();
}

// The worker is reset first, so the run at the end doesn't start from the state of the previous
// photo. The start values are then set with signals blocked: four sliders change, but only the
// closing onValueChanged() starts a run.
void EditorPropertyDehaze::onSourceImagePrepared()
{
    mWorker->reset(QVariant());
    showTestingControls();
    const std::pair<CoSliderBox *, int> starts[] = {
        {mAmountBox, 50}, {mShadowBox, 0}, {mToleranceBox, 40}, {mCutoffBox, 100}};
    for (const auto &s : starts) {
        const QSignalBlocker blocker(s.first);
        s.first->setValue(s.second);
    }
    {
        const QSignalBlocker blocker(mTestViews);
        // Checking a button from code doesn't emit idClicked, so the member is set by hand to
        // agree with the checked button.
        mTestView = 0;
        mTestViews->button(0)->setChecked(true);
    }
    onValueChanged();
}

// Only the tolerance row follows the "more" button. The cutoff row depends on the testing mode
// alone.
void EditorPropertyDehaze::onMoreButtonToggled(int, bool checked)
{
    mToleranceBox->setVisible(checked);
}

// The view is added here and not in makeProperty(), so parameters taken from makeProperty() alone
// never carry "test_mode".
void EditorPropertyDehaze::onValueChanged()
{
    ActionProperty property = makeProperty(false);
    if (CoSettings::isTesting())
        property.set(QStringLiteral("test_mode"), mTestView);
    runFilter(sourceImage(), property);
}

void EditorPropertyDehaze::onTestTypeClicked(int id)
{
    mTestView = id;
    onValueChanged();
}

// Building the parameters also updates the apply button: amount 0 disables it, amount 1 enables
// it. As onValueChanged() comes through here before each run, the button follows the slider
// without a connection of its own. The cutoff is left out unless testing is on, even though its
// slider always has a value.
ActionProperty EditorPropertyDehaze::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/dehaze"));
    property.set(QStringLiteral("amount"), mAmountBox->value());
    property.set(QStringLiteral("dehaze_shadow"), mShadowBox->value());
    property.set(QStringLiteral("tolerance"), mToleranceBox->value());
    if (CoSettings::isTesting())
        property.set(QStringLiteral("cutoff"), mCutoffBox->value());
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(property.value(QStringLiteral("amount")).toInt() != 0);
    return property;
}

void EditorPropertyDehaze::leave()
{
    mWorker->reset(QVariant());
    EditorAdjustWidget::leave();
}

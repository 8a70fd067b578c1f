/*
 * Both sliders feed one path: a change packs their values into an ActionProperty, and runFilter
 * gets it with the source image. Building that property also switches Apply, so the button needs
 * no handler of its own. A newly prepared source image puts both sliders back to 0 and starts a
 * single run.
 */
#include "EditorPropertyChromaticAberration.h"

#include "CoSlider.h"
#include "CoSliderBox.h"
#include "FilterChromaticAberrationWorker.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

CoSliderBox *aberrationBox(QWidget *parent, const QString &prefix)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    box->setRange(-100, 100);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyChromaticAberration::EditorPropertyChromaticAberration(EditorArea *area)
    : EditorAdjustWidget(area)
    , mRedCyan(aberrationBox(this, tr("color/red") + QLatin1Char('/') + tr("color/cyan")))
    , mBlueYellow(aberrationBox(this, tr("color/blue") + QLatin1Char('/') + tr("color/yellow")))
{
    setWorker(new FilterChromaticAberrationWorker);
    for (CoSliderBox *box : {mRedCyan, mBlueYellow}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyChromaticAberration::onValueChanged);
    }
    CoSliderBox::adjustGroupLayout({mRedCyan, mBlueYellow});
    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setMaskEnabled(true, 0);
}

void EditorPropertyChromaticAberration::onSourceImagePrepared()
{
    for (CoSliderBox *box : {mRedCyan, mBlueYellow}) {
        // Without the blocker each reset of a non-zero slider could start its own run; the direct
        // call below makes one, with both values already at 0.
        const QSignalBlocker blocker(box);
        box->setValue(0);
    }
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(false);
    onValueChanged();
}

void EditorPropertyChromaticAberration::onValueChanged()
{
    runFilter(sourceImage(), makeProperty(false));
}

ActionProperty EditorPropertyChromaticAberration::makeProperty(bool)
{
    const double redCyan = mRedCyan->value();
    const double blueYellow = mBlueYellow->value();
    ActionProperty property;
    property.setActionName(tr("filter/chromaticaberration"));
    property.set(QStringLiteral("redcyan"), redCyan);
    property.set(QStringLiteral("blueyellow"), blueYellow);
    // One slider off 0 is enough: 0 and -5 enable Apply, 0 and 0 disable it. applyButton() may
    // give null, hence the test.
    if (QAbstractButton *apply = applyButton())
        apply->setEnabled(int(redCyan) != 0 || int(blueYellow) != 0);
    return property;
}

/*
 * Property panel for the lens flare filter: it lists the flares and builds the controls that the
 * chosen one describes. Choosing another flare makes makeControls replace the widgets and set the
 * tint controls to match, and makeControlParams gathers the values and adds the layout names
 * derived from them.
 */
#include "EditorPropertyLensFlare.h"

#include "CoColorButton.h"
#include "CoImageListWidget.h"
#include "EditorPropertyFactory.h"
#include "LensflareEngine.h"
#include "LensflareLists.h"

#include <QCheckBox>
#include <QFrame>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const char kLensflareFolder[] = ":/res/filter/lensflare";

} // namespace

EditorPropertyLensFlare::EditorPropertyLensFlare(EditorArea *area)
    : EditorPropertyLightEffect(area, "filter/lensflare")
{
    // Called here because virtual calls made while the base constructor runs would not reach this
    // class's functions.
    finishSetup();
}

void EditorPropertyLensFlare::loadData()
{
    effectList->setData(LensflareEngine::loadLenList(QLatin1String(kLensflareFolder), true));
}

void EditorPropertyLensFlare::makeControls()
{
    const QString lp = LensflareEngine::makeLenPath(effectList->filePath());
    // Choosing the same flare again keeps its controls and the values set in them.
    if (lp == lenPath)
        return;
    LensflareEngine::removeControls(controlWidgets);
    lenPath = lp;
    effectControls = LensflareEngine::makeControls(lp, contentLayout(), controlWidgets, this, [this] { onValueChanged(); },
                                                   QVariantMap());
    {
        // The tint widgets are being matched to the new flare, not edited by the user, so their
        // signals stay silent.
        const QSignalBlocker checkBlock(tintCheck);
        const QSignalBlocker colourBlock(tintColorButton);
        QColor colour = tintColorButton->color();
        if (LensflareEngine::controlTint(effectControls, &colour)) {
            tintCheck->setChecked(true);
            tintColorButton->setColor(colour);
        } else {
            tintCheck->setChecked(false);
            tintColorButton->setColor(Qt::white);
        }
    }
    controlSeparator->setVisible(!effectControls.isEmpty());
}

QVariantMap EditorPropertyLensFlare::makeControlParams() const
{
    return withProfileLayout(LensflareEngine::getControlParam(effectControls));
}

QVariantMap EditorPropertyLensFlare::withProfileLayout(QVariantMap values, bool rotation)
{
    if (!values.contains(QStringLiteral("ies_number")))
        return values;
    // Stored values may hold any number: the descriptions name layouts of 1 to 8.
    const double number = values.value(QStringLiteral("ies_number")).toDouble();
    // The number is limited before the conversion, as converting NaN or a value too large for int
    // is undefined. 5.7 becomes 5, and 0 sets all eight groups to "none".
    const int n = std::isfinite(number) ? int(std::clamp(number, 0.0, 8.0)) : 0;
    const bool rotate = rotation && values.value(QStringLiteral("ies_rotate")).toBool();
    for (int i = 1; i <= 8; ++i)
        values.insert(QStringLiteral("grouptype%1").arg(i),
                      i <= n ? QStringLiteral("pos_%1%2").arg(i).arg(n) + (rotate ? QStringLiteral("1") : QString())
                             : QStringLiteral("none"));
    return values;
}

namespace {

// Registers the panel during static initialisation; the variable exists only to run that call.
[[maybe_unused]] const bool lensflareToolEntered = EditorPropertyFactory::add<EditorPropertyLensFlare>(
    QStringLiteral("LensFlare"), QStringLiteral("filter/lensflares"), QString(), QStringLiteral("FilterLensFlareWorker"));

} // namespace

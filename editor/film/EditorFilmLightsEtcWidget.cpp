/*
 * Runs a light tab whose lower controls are built at run time from the selected description. A
 * selection change, a stored entry and a reset all end in makeControls(), which swaps the widgets
 * in mWidgets, refreshes the list in mControls and sets the tint. The static controlParameters()
 * later turns that list into a value map and adds what a light profile implies. mBuiltPath records
 * which description the widgets belong to, so it must change together with them.
 */
#include "EditorFilmLightsEtcWidget.h"

#include "CoColorButton.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorFilmTabRegistry.h"
#include "EditorPropertyLensFlare.h"
#include "LensflareEngine.h"
#include "LensflareLists.h"
#include "ProjectManager.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QSignalBlocker>

#include <cmath>

namespace {

const char kLightsEtcFolder[] = ":/res/filter/lightetc";

// The editor's light panel only, after the bokeh.
[[maybe_unused]] const bool lightsEtcTabRegistered = EditorFilmTabRegistry::add(
    {1, 4, true, {}, [](EditorFilmPanel *panel) { return new EditorFilmLightsEtcWidget(panel); }});

// The constants a light profile's companion file gives: its JSON object, read only
// below the resource root and up to the size bound.
QVariantMap lightsEtcCompanion(const QString &profile)
{
    // Four characters are cut for the extension, so five is the least that leaves a name: "a.ies"
    // gives "a.ini".
    if (profile.size() < 5)
        return QVariantMap();
    const QString file = CoResource::contentFile(profile.chopped(4) + QStringLiteral(".ini"),
                                                 LensflareEngine::resourceRoot());
    const QFileInfo info(file);
    // A missing file, or one over the bound, gives an empty map, so the caller keeps its own
    // constants. The bound is inclusive: 65536 bytes are still read.
    if (file.isEmpty() || !info.isFile() || info.size() > EditorFilmLightsEtcWidget::kMaxCompanionBytes)
        return QVariantMap();
    return JsonParser::readJsonFile(file);
}

} // namespace

EditorFilmLightsEtcWidget::EditorFilmLightsEtcWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmLightTab(panel, parent,
                         {QStringLiteral("LightsEtc"), QLatin1String(kLightsEtcFolder), 10,
                          BlockPointSignals | RememberWithPoints | ResetPointOnLeave | ClickStoredEntry,
                          WideAngleGrid, false})
{
    mSeparator = new QFrame(this);
    mSeparator->setObjectName(QStringLiteral("separator"));
    mSeparator->setFrameShape(QFrame::HLine);
    mSeparator->hide();
    // Row 5 spans all four columns; the line stays hidden until makeControls() has generated
    // widgets to put under it.
    controlGrid()->addWidget(mSeparator, 5, 0, 1, 4);
}

EditorFilmLightsEtcWidget::~EditorFilmLightsEtcWidget()
{
    // Done here while mWidgets and this object, which the controls' callback captures, still
    // exist.
    LensflareEngine::removeControls(mWidgets);
}

QString EditorFilmLightsEtcWidget::name() const
{
    return tr("filter/lights");
}

QList<CoImageListGroup> EditorFilmLightsEtcWidget::listGroups() const
{
    QList<CoImageListGroup> groups = EditorFilmLightTab::listGroups();
    if (CoSettings::isTesting())
        groups += LensflareEngine::loadLenList(QLatin1String(kLightsEtcFolder), true);
    return groups;
}

void EditorFilmLightsEtcWidget::makeControls(const QVariantMap &values)
{
    const QString path = LensflareEngine::makeLenPath(list()->filePath());
    // Selecting the same description again keeps what the user has set. Stored values pass this
    // test even for the same path, so they do rebuild the controls.
    if (path == mBuiltPath && values.isEmpty())
        return;
    LensflareEngine::removeControls(mWidgets);
    mBuiltPath = path;
    mControls = LensflareEngine::makeControls(path, controlGrid(), mWidgets, this, [this] { onValueChanged(); },
                                              values);
    {
        // Both blockers last to the end of this scope, so presetting the tint emits no signals
        // that could pass for a user's change.
        const QSignalBlocker tintBlocker(tintCheck());
        const QSignalBlocker colourBlocker(colorButton());
        QColor colour = colorButton()->color();
        if (LensflareEngine::controlTint(mControls, &colour)) {
            tintCheck()->setChecked(true);
            colorButton()->setColor(colour);
        } else {
            // Without a tint of its own the description starts unticked and white, so the previous
            // one's colour does not carry over.
            tintCheck()->setChecked(false);
            colorButton()->setColor(Qt::white);
        }
    }
    mSeparator->setVisible(!mWidgets.isEmpty());
    if (!mWidgets.isEmpty()) {
        // The fixed sliders join the generated ones so that a single layout pass covers both;
        // generated widgets of other kinds fail the cast and are left out.
        QList<CoSliderBox *> boxes{brightnessBox(), scaleBox(), angleBox(), aspectBox()};
        for (QWidget *widget : qAsConst(mWidgets))
            if (auto *box = qobject_cast<CoSliderBox *>(widget))
                boxes << box;
        CoSliderBox::adjustGroupLayout(boxes);
    }
}

QVariantMap EditorFilmLightsEtcWidget::controlParameters(const QList<QVariant> &controls)
{
    QVariantMap values = EditorPropertyLensFlare::withProfileLayout(LensflareEngine::getControlParam(controls), false);
    const auto shape = values.constFind(QStringLiteral("ies_shape"));
    if (shape == values.constEnd())
        return values;
    const QVariantMap companion = lightsEtcCompanion(shape->toString());
    // Only names the description declares as "constant" are taken from the companion, replacing
    // the values already there; its other keys are ignored.
    for (const QVariant &entry : controls) {
        const QVariantMap control = entry.toMap();
        if (control.value(QStringLiteral("control")).toString() != QLatin1String("constant"))
            continue;
        const QString name = control.value(QStringLiteral("name")).toString();
        const auto constant = companion.constFind(name);
        if (constant != companion.constEnd())
            values.insert(name, *constant);
    }
    // Looked up after the loop, because the companion may just have supplied or replaced this
    // constant.
    const auto offset = values.constFind(QStringLiteral("ies_offset"));
    if (offset != values.constEnd()) {
        const double o = offset->toDouble();
        // An offset of 0.75 gives "0, 0.250000" and 0.5 gives "0, 0.000000"; NaN and infinity
        // leave the centre untouched.
        if (std::isfinite(o))
            values.insert(QStringLiteral("ies_center"), QString::asprintf("0, %f", o - 0.5));
    }
    return values;
}

void EditorFilmLightsEtcWidget::enterStored(const QVariantMap &parameters)
{
    // An action without stored control values yields an empty map, which builds the defaults or,
    // for the description already built, changes nothing.
    makeControls(parameters.value(QStringLiteral("controlparameters")).toMap());
}

void EditorFilmLightsEtcWidget::resetControls()
{
    // Forgetting the path defeats the early return in makeControls(), which would otherwise keep
    // the current values.
    mBuiltPath.clear();
    makeControls(QVariantMap());
}

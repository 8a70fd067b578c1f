// Opens the HDR tool by its id in the editor tab's property box on a real display
// (the test runs it under Xvfb) in developer testing mode over a landscape,
// chooses the operator named by LV_HDR_SHOT_OPERATOR ("drago" when unset), opens
// "more" and waits for the preview with the operator's controls. Saves one
// screenshot per theme into the folder given as argument (editor-hdr-<theme>.png
// for "drago", editor-hdr-<operator>-<theme>.png for another).
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyHDR.h"

#include <QComboBox>
#include <QMap>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_hdr_shot";

QString shotOperator()
{
    const QString id = qEnvironmentVariable("LV_HDR_SHOT_OPERATOR");
    return id.isEmpty() ? QStringLiteral("drago") : id;
}

// A control the operator's table gives, to see that its controls were made.
QString shotControl(const QString &id)
{
    const QMap<QString, QString> controls{{QStringLiteral("drago"), QStringLiteral("bias")},
                                          {QStringLiteral("pattanaik00"), QStringLiteral("acon")}};
    return controls.value(id, QStringLiteral("gamma"));
}

int shootTheme(const QString &out, const QString &theme)
{
    CoSettings::setTesting(true);
    EditorShotWindow editor(QSize(1200, 800));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("Hdr"))) {
        std::fprintf(stderr, "%s: no tool \"Hdr\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("Hdr"));
    auto *panel = qobject_cast<EditorPropertyHDR *>(box->currentWidget());
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull() || !panel->tonemapCombo()) {
        std::fprintf(stderr, "%s: the HDR tool shows no preview or no operator chooser\n", kProgram);
        return 1;
    }
    const QString id = shotOperator();
    QComboBox *combo = panel->tonemapCombo();
    if (combo->findData(id) < 0) {
        std::fprintf(stderr, "%s: the operator chooser does not offer \"%s\"\n", kProgram, qPrintable(id));
        return 1;
    }
    combo->setCurrentIndex(combo->findData(id));
    if (auto *more = panel->findChild<CoIconButton *>(QStringLiteral("moreToggle")))
        more->setChecked(true);
    auto sent = [&] {
        return panel->lastActionProperty().parameters().value(QStringLiteral("tonemap")).toMap().value(
                   QStringLiteral("type")) == id;
    };
    for (int i = 0; i < 400 && !(sent() && !panel->isTaskRunning()); ++i)
        settle(50);
    settle(1500);
    int failures = 0;
    if (!sent() || !panel->tonemapControl(shotControl(id))) {
        std::fprintf(stderr, "%s: the operator \"%s\" was not previewed\n", kProgram, qPrintable(id));
        ++failures;
    }
    if (!panel->brightnessBox()->isVisible()) {
        std::fprintf(stderr, "%s: \"more\" does not show the brightness\n", kProgram);
        ++failures;
    }
    const QString name = id == QLatin1String("drago") ? QStringLiteral("/editor-hdr-%1.png").arg(theme)
                                                      : QStringLiteral("/editor-hdr-%1-%2.png").arg(id, theme);
    if (!Gallery::shoot(&editor.window, out + name, kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

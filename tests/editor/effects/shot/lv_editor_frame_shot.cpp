// Opens the margin and the border line tools by their ids in the editor tab's
// property box on a real display (the test runs it under Xvfb): the margin panel
// with an outside margin and rounded corners, and the border line panel with a
// dashed line, each beside its preview. Saves two screenshots per theme into the
// folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorPropertyBorderLine.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyMargin.h"
#include "LinePatternComboBox.h"

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_frame_shot";

// Waits for a preview other than before; false when none comes.
bool previewed(EditorPropertyWidget *panel, const QImage &before = QImage())
{
    auto waiting = [&] {
        return panel->isTaskRunning() || panel->currentImage().isNull()
               || panel->currentImage().cacheKey() == before.cacheKey();
    };
    for (int i = 0; i < 400 && waiting(); ++i)
        settle(50);
    settle(400);
    return !waiting();
}

int shootMargin(EditorShotWindow &editor, const QString &out, const QString &theme)
{
    EditorPropertyBox *box = editor.area->propertyBox();
    box->showPropertyWidget(QStringLiteral("Margin"));
    auto *panel = qobject_cast<EditorPropertyMargin *>(box->currentWidget());
    if (!panel || !previewed(panel)) {
        std::fprintf(stderr, "%s: the margin tool shows no preview\n", kProgram);
        return 1;
    }
    panel->percentBox(EditorPropertyMargin::All)->setValue(12);
    previewed(panel, panel->sourceImage());
    const QImage margined = panel->currentImage();
    panel->roundPercentBox()->setValue(20);
    int failures = 0;
    const QSize source = panel->sourceImageSize();
    if (!previewed(panel, margined) || panel->currentImage().width() <= source.width()) {
        std::fprintf(stderr, "%s: the margin tool shows no outside margin\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-margin-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

int shootBorderLine(EditorShotWindow &editor, const QString &out, const QString &theme)
{
    EditorPropertyBox *box = editor.area->propertyBox();
    box->showPropertyWidget(QStringLiteral("BorderLine"));
    auto *panel = qobject_cast<EditorPropertyBorderLine *>(box->currentWidget());
    if (!panel || !previewed(panel)) {
        std::fprintf(stderr, "%s: the border line tool shows no preview\n", kProgram);
        return 1;
    }
    QImage shown = panel->currentImage();
    panel->patternBox()->setCurrentIndex(4);
    previewed(panel, shown);
    shown = panel->currentImage();
    panel->thicknessBox()->setValue(panel->thicknessBox()->maximum() / 3);
    previewed(panel, shown);
    shown = panel->currentImage();
    panel->roundBox()->setValue(10);
    int failures = 0;
    if (!previewed(panel, shown) || panel->currentImage() == panel->sourceImage()) {
        std::fprintf(stderr, "%s: the border line tool shows no line\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-borderline-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    for (const char *tool : {"Margin", "BorderLine"})
        if (!EditorPropertyFactory::contains(QLatin1String(tool))) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, tool);
            return 1;
        }
    return shootMargin(editor, out, theme) + shootBorderLine(editor, out, theme);
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

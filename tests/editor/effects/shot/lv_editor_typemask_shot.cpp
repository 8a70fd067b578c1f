// Opens the type mask tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb): a two-line bold text over the photo,
// the photo seen through the letters, a pattern fill around them and a drop
// shadow, beside the panel with its shadow controls open. Saves one screenshot
// per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoIconButton.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyTypemask.h"

#include <QCheckBox>
#include <QFrame>
#include <QTextEdit>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_typemask_shot";

// Waits for a preview other than before; false when none comes.
bool typemaskPreviewed(EditorPropertyWidget *panel, const QImage &before = QImage())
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

int shootTheme(const QString &out, const QString &theme)
{
    if (!EditorPropertyFactory::contains(QStringLiteral("TypeMask"))) {
        std::fprintf(stderr, "%s: no tool \"TypeMask\" in the registry\n", kProgram);
        return 1;
    }
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    box->showPropertyWidget(QStringLiteral("TypeMask"));
    auto *panel = qobject_cast<EditorPropertyTypemask *>(box->currentWidget());
    if (!panel || !typemaskPreviewed(panel)) {
        std::fprintf(stderr, "%s: the type mask tool shows no preview\n", kProgram);
        return 1;
    }
    CoBrush::useShippedLibraries();
    CoBrush fill;
    fill.setType(CoBrush::Pattern);
    fill.setPattern(CoBrush::defaultPattern());
    fill.setOpacity(255);
    panel->backgroundButton()->setBrush(fill);
    panel->backgroundButton()->setTransparent(false);
    if (!panel->styleButton(EditorPropertyTypemask::Bold)->isChecked())
        panel->styleButton(EditorPropertyTypemask::Bold)->click();
    panel->dropShadowBox()->click();
    QImage shown = panel->currentImage();
    panel->textEdit()->setPlainText(QStringLiteral("PHOTO\nTYPE"));
    int failures = 0;
    if (!typemaskPreviewed(panel, shown) || !panel->shadowFrame()->isVisible()) {
        std::fprintf(stderr, "%s: the type mask tool shows no shadowed text\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-typemask-%1.png").arg(theme), kProgram))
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

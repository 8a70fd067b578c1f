// Opens the sharpen, blur, bloom, vignette, auto level, colour, local level
// enhancement and histogram equalization tools by their ids in the editor tab's
// property box on a real display (the test runs it under Xvfb), the way the
// editor's tool list does: each beside its preview of a photo.
// Saves one screenshot per tool and theme into the folder given as argument; the
// auto level tool's with its preset menu open, the colour tool's with its "more"
// section expanded.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoWaitingWidget.h"
#include "EditorAdjustWidget.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"
#include "EditorWidget.h"

#include <QAbstractButton>
#include <QMenu>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_adjust_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;

    int failures = 0;
    EditorPropertyBox *box = area->propertyBox();
    for (const char *id : {"Sharpen", "Blur", "Bloom", "Vignette", "AutoLevel", "Color", "LocalLevelEnhancement",
                           "HistEqualization"}) {
        const QString tool = QString::fromLatin1(id);
        if (!EditorPropertyFactory::contains(tool)) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, id);
            ++failures;
            continue;
        }
        box->showPropertyWidget(tool);
        EditorPropertyWidget *widget = box->currentWidget();
        if (widget && widget->moreButtonCount() > 0)
            widget->setMoreButtonChecked(true, 0);
        for (int i = 0; i < 200 && !(widget && !widget->currentImage().isNull()); ++i)
            settle(50);
        settle(400);
        if (!widget || widget->currentImage().isNull() || !box->isVisible()) {
            std::fprintf(stderr, "%s: \"%s\" shows no preview or no box\n", kProgram, id);
            ++failures;
        }
        const QString name = QStringLiteral("/editor-%1-%2.png").arg(tool.toLower(), theme);
        auto *adjust = qobject_cast<EditorAdjustWidget *>(widget);
        if (tool == QLatin1String("AutoLevel") && adjust && adjust->presetButton()) {
            adjust->presetButton()->click();
            settle(300);
            QMenu *menu = adjust->presetMenu();
            if (!menu || !menu->isVisible()) {
                std::fprintf(stderr, "%s: \"%s\" opens no preset menu\n", kProgram, id);
                ++failures;
            }
            const QRect shotArea = menu ? window.frameGeometry().united(menu->frameGeometry()) : window.frameGeometry();
            if (!Gallery::shootArea(shotArea, out + name, kProgram))
                ++failures;
            if (menu)
                menu->hide();
        } else if (!Gallery::shoot(&window, out + name, kProgram)) {
            ++failures;
        }
        box->hidePropertyWidget();
        settle(200);
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

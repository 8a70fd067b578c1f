// Opens the colorize and the highlights and shadows tools from the basic mode's
// tool catalogue in the editor tab on a real display (the test runs it under
// Xvfb), each beside its preview of a photo, with "more" opened on the
// highlights and shadows panel. Saves one screenshot per tool and theme into the
// folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"

#include <QAbstractButton>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_tone_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;
    EditorSideFrame *side = area->sideFrame();
    EditorPropertyBox *box = area->propertyBox();

    int failures = 0;
    for (const char *id : {"Colorize", "HighlightShadow"}) {
        CoIconButton *button = side->toolButton(QString::fromLatin1(id));
        if (!button || button->isHidden()) {
            std::fprintf(stderr, "%s: the catalogue does not offer \"%s\"\n", kProgram, id);
            ++failures;
            continue;
        }
        button->click();
        EditorPropertyWidget *widget = nullptr;
        for (int i = 0; i < 200; ++i) {
            widget = box->currentWidget();
            if (widget && !widget->currentImage().isNull())
                break;
            settle(50);
        }
        if (widget && QString::fromLatin1(id) == QLatin1String("HighlightShadow"))
            if (auto *more = widget->findChild<QAbstractButton *>(QStringLiteral("moreToggle")))
                more->click();
        settle(400);
        if (!widget || widget->currentImage().isNull() || !box->isVisible()) {
            std::fprintf(stderr, "%s: \"%s\" shows no preview or no box\n", kProgram, id);
            ++failures;
        }
        const QString name = QStringLiteral("/editor-%1-%2.png").arg(QString::fromLatin1(id).toLower(), theme);
        if (!Gallery::shoot(&window, out + name, kProgram))
            ++failures;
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

// Opens the sharpen, blur, bloom and vignette tools by their ids in the editor
// tab's property box on a real display (the test runs it under Xvfb), the way the
// editor's tool list does: each beside its preview of a photo. Saves one
// screenshot per tool and theme into the folder given as argument.
#include "WidgetGallery.h"

#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"
#include "EditorWidget.h"

#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_adjust_shot";

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1200, 760);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new EditorWidget(&window);
    tab->setWaitingWidget(new CoWaitingWidget(&window));
    layout->addWidget(tab);
    window.show();
    settle(400);
    EditorArea *area = tab->editorArea();
    area->loadImage(QStringLiteral("/photos"), QStringLiteral("landscape.jpg"),
                    IMG::Image(Gallery::landscape(QSize(3000, 2000))));
    settle(400);

    int failures = 0;
    EditorPropertyBox *box = area->propertyBox();
    for (const char *id : {"Sharpen", "Blur", "Bloom", "Vignette"}) {
        const QString tool = QString::fromLatin1(id);
        if (!EditorPropertyFactory::contains(tool)) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, id);
            ++failures;
            continue;
        }
        box->showPropertyWidget(tool);
        EditorPropertyWidget *widget = box->currentWidget();
        for (int i = 0; i < 200 && !(widget && !widget->currentImage().isNull()); ++i)
            settle(50);
        settle(400);
        if (!widget || widget->currentImage().isNull() || !box->isVisible()) {
            std::fprintf(stderr, "%s: \"%s\" shows no preview or no box\n", kProgram, id);
            ++failures;
        }
        const QString name = QStringLiteral("/editor-%1-%2.png").arg(tool.toLower(), theme);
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

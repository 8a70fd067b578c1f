// Shows the editor tab on a real display (the test runs it under Xvfb): first empty,
// with the hint of its canvas, then with a photo fitted in it. Saves one
// screenshot of each per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorWidget.h"
#include "GraphicsView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

using Gallery::settle;

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1100, 720);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new EditorWidget(&window);
    tab->setWaitingWidget(new CoWaitingWidget(&window));
    layout->addWidget(tab);
    window.show();
    settle(500);

    int failures = 0;
    if (!tab->editorArea()->graphicsView()->dropHintLabel()->isVisible()) {
        std::fprintf(stderr, "lv_editor_tab_shot: the empty canvas shows no hint\n");
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-empty-%1.png").arg(theme), "lv_editor_tab_shot"))
        ++failures;

    tab->editorArea()->loadImage(QStringLiteral("/photos"), QStringLiteral("landscape.jpg"),
                                 IMG::Image(Gallery::landscape(QSize(3000, 2000))));
    settle(500);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-photo-%1.png").arg(theme), "lv_editor_tab_shot"))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_editor_tab_shot", shootTheme);
}

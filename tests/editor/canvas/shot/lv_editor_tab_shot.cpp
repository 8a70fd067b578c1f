// Shows the editor tab on a real display (the test runs it under Xvfb): first empty,
// with the hint of its canvas, then with a photo fitted in it, then that photo with
// a bundled frame template restored and with rounded corners and a drop shadow, the
// way the history and editor projects restore a decoration. Saves one screenshot
// of each per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "CoBrush.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorImageItem.h"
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

    EditorImageItem *item = tab->editorArea()->imageItem();
    const QVariantMap frame{{QStringLiteral("file"), QStringLiteral(":/res/frames/free/classic-01.frt")}};
    item->restoreDecoration(QVariantMap{{QStringLiteral("mode"), QStringLiteral("frame")},
                                        {QStringLiteral("frame"), frame}},
                            false);
    settle(500);
    if (item->frameImage().isNull()) {
        std::fprintf(stderr, "lv_editor_tab_shot: the restored frame draws nothing\n");
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-frame-%1.png").arg(theme), "lv_editor_tab_shot"))
        ++failures;

    const QVariantMap border{{QStringLiteral("type"), QStringLiteral("round,shadow")},
                             {QStringLiteral("margins"), QStringLiteral("6,6,6,6")},
                             {QStringLiteral("marginsUnit"), QStringLiteral("%")},
                             {QStringLiteral("roundAmount"), 20},
                             {QStringLiteral("roundCorners"), QStringLiteral("nw,ne,sw,se")},
                             {QStringLiteral("backgroundBrush"), CoBrush(QColor(250, 248, 240), QString(), 255).save()},
                             {QStringLiteral("shadowEnabled"), true},
                             {QStringLiteral("shadowDistance"), 8},
                             {QStringLiteral("shadowDistanceUnit"), QStringLiteral("%")},
                             {QStringLiteral("shadowAngle"), 30},
                             {QStringLiteral("shadowBlurRadius"), 10},
                             {QStringLiteral("shadowBlurRadiusUnit"), QStringLiteral("%")},
                             {QStringLiteral("shadowColor"), 0xB0000000u}};
    item->restoreDecoration(QVariantMap{{QStringLiteral("mode"), QStringLiteral("border")},
                                        {QStringLiteral("border"), border}},
                            false);
    // The shadow is made on the generator's thread after the quiet period.
    for (int i = 0; i < 50 && item->shadowImage().isNull(); ++i)
        settle(100);
    if (item->shadowImage().isNull()) {
        std::fprintf(stderr, "lv_editor_tab_shot: the restored border casts no shadow\n");
        ++failures;
    }
    settle(200);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-shadow-%1.png").arg(theme), "lv_editor_tab_shot"))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_editor_tab_shot", shootTheme);
}

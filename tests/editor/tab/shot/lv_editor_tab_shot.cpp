// Shows the editor tab on a real display (the test runs it under Xvfb): first empty,
// with the hint of its canvas, then with a photo fitted in it, then that photo with
// a bundled frame template restored and with rounded corners and a drop shadow, the
// way the history and editor projects restore a decoration, and last masked by a
// bundled shape with the shapes and frames pages of the decoration beside it. Saves
// one screenshot of each per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorFramePropWidget.h"
#include "EditorImageItem.h"
#include "EditorShapeListWidget.h"
#include "EditorShapePropWidget.h"
#include "EditorWidget.h"
#include "GraphicsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Gallery::settle;

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1100, 720);
    Gallery::applyStyle(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new EditorWidget(&window);
    tab->setWaitingWidget(new CoWaitingWidget(&window));
    layout->addWidget(tab, 1);
    // The decoration's pages, shown at the last step; a stacked widget takes the
    // theme's window colour, as the panel's tab pages do.
    auto *pageStack = new QStackedWidget(&window);
    auto *pages = new QWidget;
    pages->setObjectName(QStringLiteral("decorationPages"));
    pageStack->addWidget(pages);
    pageStack->setFixedWidth(360);
    pageStack->hide();
    layout->addWidget(pageStack);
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

    // A bundled shape masks the photo, as the shapes page writes it.
    const QVariantMap shape{{QStringLiteral("file"), QStringLiteral(":/res/shapes/free/heart-01.svg")},
                            {QStringLiteral("margin"), 8},
                            {QStringLiteral("brush"), CoBrush(QColor(236, 228, 214), QString(), 255).save()}};
    item->restoreDecoration(QVariantMap{{QStringLiteral("mode"), QStringLiteral("shape")},
                                        {QStringLiteral("shape"), shape}},
                            false);
    GraphicsView *view = tab->editorArea()->graphicsView();
    auto *column = new QVBoxLayout(pages);
    column->setContentsMargins(8, 8, 8, 8);
    auto *shapePage = new EditorShapePropWidget(item, view, pages);
    auto *framePage = new EditorFramePropWidget(item, view, pages);
    column->addWidget(shapePage, 1);
    column->addWidget(framePage, 1);
    shapePage->load();
    framePage->load();
    pageStack->show();
    settle(300);
    // Once shown, the list scrolls to the item's shape.
    shapePage->updateFromItem();
    framePage->updateFromItem();
    settle(800);
    if (!item->isShapeValid()) {
        std::fprintf(stderr, "lv_editor_tab_shot: the bundled shape does not load\n");
        ++failures;
    }
    if (shapePage->shapeList()->selectedFilePath() != CoResource::path(QStringLiteral(":/res/shapes/free/heart-01.svg"))) {
        std::fprintf(stderr, "lv_editor_tab_shot: the shape list does not show the item's shape\n");
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-decoration-pages-%1.png").arg(theme),
                        "lv_editor_tab_shot"))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_editor_tab_shot", shootTheme);
}

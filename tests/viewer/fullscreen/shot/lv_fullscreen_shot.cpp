// Shows the full-screen windows on a real display (the test runs it under Xvfb): the
// preview of one image with its zoom bar slid in. Saves one screenshot of each per
// theme into the folder given as argument.
#include "WidgetGallery.h"

#include "FullScreenAnimator.h"
#include "FullScreenPreviewWidget.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

using Gallery::settle;

bool shootScreen(const QString &file)
{
    return Gallery::shootArea(QGuiApplication::primaryScreen()->geometry(), file, "lv_fullscreen_shot");
}

int shootPreview(const QString &out, const QString &theme)
{
    QWidget window;
    window.setGeometry(40, 40, 900, 600);
    Gallery::applyStyle(&window);
    window.show();
    settle(200);
    QPointer<FullScreenPreviewWidget> preview = new FullScreenPreviewWidget(&window);
    preview->start(Gallery::landscape(QSize(3600, 2400)));
    settle(500);
    preview->animator()->setVisible(true, false);
    settle(300);
    const bool ok = shootScreen(out + QStringLiteral("/fullscreen-preview-%1.png").arg(theme));
    preview->close();
    settle(100);
    return ok ? 0 : 1;
}

int shootTheme(const QString &out, const QString &theme)
{
    return shootPreview(out, theme);
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_fullscreen_shot", shootTheme);
}

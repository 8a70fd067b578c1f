// Shows the full-screen windows on a real display (the test runs it under Xvfb): the
// full-screen view on generated photos with every panel slid in, the same half-way
// through a slideshow's fade to the next photo, and the preview of one image with
// its zoom bar slid in. Saves one screenshot of each per theme into the folder given
// as argument.
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "FullScreenAnimator.h"
#include "FullScreenPreviewWidget.h"
#include "FullScreenView.h"
#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QTemporaryDir>
#include <cstdio>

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

// The gallery's landscape by day and mirrored in a blue dusk.
struct Photos
{
    QTemporaryDir folder;
    QList<QString> paths;
    bool ok = true;

    Photos()
    {
        for (int i = 0; i < 3; ++i) {
            QImage image = Gallery::landscape(QSize(3000, 2000));
            if (i % 2) {
                image = image.mirrored(true, false);
                QPainter p(&image);
                p.fillRect(image.rect(), QColor(10, 20, 70, 150));
            }
            paths << folder.filePath(QStringLiteral("IMG_%1.jpg").arg(4711 + i));
            ok = ok && image.save(paths.last(), "jpg", 90);
        }
    }
};

bool waitDecoded(FullScreenView *view)
{
    QElapsedTimer timer;
    timer.start();
    ImageZoomView *zoom = view->zoomView();
    while (timer.elapsed() < 10000) {
        const ImageZoomViewImageData data = zoom->loader()->imageData(zoom->imagePath());
        if (!zoom->imagePath().isEmpty() && !data.loading)
            return true;
        settle(20);
    }
    return false;
}

int shootView(const QString &out, const QString &theme)
{
    static Photos photos;
    if (!photos.ok) {
        std::fprintf(stderr, "lv_fullscreen_shot: cannot write the photos\n");
        return 1;
    }
    QWidget window;
    window.setGeometry(40, 40, 900, 600);
    Gallery::applyStyle(&window);
    window.show();
    settle(200);
    auto *view = new FullScreenView(&window);
    view->onTransitionEffectChanged(QStringLiteral("fade"));
    view->start(photos.paths, 0, 0);
    settle(400);
    if (!waitDecoded(view)) {
        std::fprintf(stderr, "lv_fullscreen_shot: the photos were not decoded\n");
        return 1;
    }
    settle(800); // the smooth reduced copy arrives from the view's worker
    int failures = 0;
    view->sideAnimator()->setVisible(true, false);
    view->barAnimator()->setVisible(true, false);
    view->detailAnimator()->setVisible(true, false);
    settle(400);
    if (!shootScreen(out + QStringLiteral("/fullscreen-panels-%1.png").arg(theme)))
        ++failures;

    view->sideAnimator()->setVisible(false, false);
    view->barAnimator()->setVisible(false, false);
    view->detailAnimator()->setVisible(false, false);
    // The slideshow runs; its first step is taken by hand below, after its notice
    // has gone.
    view->slideshowButton()->click();
    view->slideshowTimer()->stop();
    settle(2000);
    ImageZoomView *zoom = view->zoomView();
    zoom->setTransitionDuration(100000);
    view->forward();
    // Held half-way: the animation stands still while the screen is taken.
    for (QPropertyAnimation *animation : zoom->findChildren<QPropertyAnimation *>()) {
        if (animation->propertyName() == "transition")
            animation->pause();
    }
    zoom->setTransition(0.5);
    settle(300);
    if (!shootScreen(out + QStringLiteral("/fullscreen-fade-%1.png").arg(theme)))
        ++failures;
    view->close();
    view->stop();
    settle(100);
    delete view;
    return failures;
}

int shootTheme(const QString &out, const QString &theme)
{
    return shootView(out, theme) + shootPreview(out, theme);
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_fullscreen_shot", shootTheme);
}

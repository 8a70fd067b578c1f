// Shows the image zoom view on a real display (the test runs it under Xvfb) with two
// generated photos decoded by its own loader: at fit, zoomed to 100 % with the
// navigator, half-way through a fade to the second photo, pulled past its left edge
// with the turn indicator, and a file that cannot be read. Saves one screenshot of
// each per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"
#include "ZoomNavigation.h"

#include <QFile>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::settle;

// The gallery's landscape by day, and mirrored in a blue dusk.
QImage landscape(QSize size, bool night)
{
    QImage image = Gallery::landscape(size);
    if (!night)
        return image;
    image = image.mirrored(true, false);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(10, 20, 70, 150));
    return image;
}

// A screen of few colours (the failure icon alone) is accepted when painted is false.
bool shoot(QWidget *window, const QString &file, bool painted = true)
{
    return Gallery::shoot(window, file, "lv_zoomview_shot", painted);
}

bool waitLoaded(ImageZoomView *view, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    while (view->loader()->imageData(path).loading && timer.elapsed() < 10000)
        settle(20);
    return !view->loader()->imageData(path).loading;
}

struct Photos
{
    QTemporaryDir folder;
    QString day = folder.filePath(QStringLiteral("day.jpg"));
    QString night = folder.filePath(QStringLiteral("night.jpg"));
    QString broken = folder.filePath(QStringLiteral("broken.jpg"));
    bool ok = false;

    Photos()
    {
        QFile file(broken);
        ok = landscape(QSize(4200, 2800), false).save(day, "jpg", 92)
            && landscape(QSize(4200, 2800), true).save(night, "jpg", 92) && file.open(QIODevice::WriteOnly)
            && file.write("\xff\xd8\xff\xe0 not a photo") > 0;
    }
};

int shootTheme(const QString &out, const QString &theme)
{
    static Photos photos;
    if (!photos.ok) {
        std::fprintf(stderr, "lv_zoomview_shot: cannot write the photos\n");
        return 1;
    }
    const QString &day = photos.day;
    const QString &night = photos.night;
    const QString &broken = photos.broken;
    QWidget window;
    window.setGeometry(20, 20, 1100, 760);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ImageZoomView(&window);
    view->setBounceMode(ImageZoomView::BounceTurn, ImageZoomView::Bounce);
    layout->addWidget(view);
    auto *navigation = new ZoomNavigation(view);
    navigation->hide();
    QObject::connect(view, &ImageZoomView::clipChanged, navigation, &ZoomNavigation::setClipRect);
    QObject::connect(navigation, &ZoomNavigation::clipChanged, view, &ImageZoomView::setClipRect);
    window.show();
    settle(300);

    int failures = 0;
    view->loadImages({day, night});
    if (!waitLoaded(view, day) || !waitLoaded(view, night)) {
        std::fprintf(stderr, "lv_zoomview_shot: the photos were not decoded\n");
        return 1;
    }
    view->setImagePath(day, 0);
    settle(800); // the smooth reduced copy arrives from the view's worker
    if (!shoot(&window, out + QStringLiteral("/zoomview-fit-%1.png").arg(theme)))
        ++failures;

    view->setScaleAnimated(10000);
    settle(600);
    navigation->setAnchorPoint(view->width() - 12, view->height() - 12);
    navigation->setContent(QRectF(0, 0, view->contentWidth(), view->contentHeight()), view->clipRect(),
                           view->thumbnail(navigation->thumbnailSize().width(), navigation->thumbnailSize().height()));
    navigation->show();
    settle(300);
    if (!shoot(&window, out + QStringLiteral("/zoomview-zoomed-%1.png").arg(theme)))
        ++failures;
    navigation->hide();

    view->setScaleToFit(ImageZoomView::FitSmart);
    settle(800);
    view->setTransitionEffect(QStringLiteral("fade"));
    view->setTransitionDuration(100000);
    view->setImagePath(night, -1);
    // Held half-way: the animation stands still while the screen is taken.
    for (QPropertyAnimation *animation : view->findChildren<QPropertyAnimation *>()) {
        if (animation->propertyName() == "transition")
            animation->pause();
    }
    view->setTransition(0.5);
    settle(200);
    if (!shoot(&window, out + QStringLiteral("/zoomview-fade-%1.png").arg(theme)))
        ++failures;
    view->setTransitionEffect(QStringLiteral("none"));
    view->setImagePath(day, 1);
    settle(800);

    view->startOverScroll();
    view->scrollView(-63, 0);
    settle(200);
    if (!shoot(&window, out + QStringLiteral("/zoomview-overscroll-%1.png").arg(theme)))
        ++failures;
    view->stopOverScroll();

    view->loadImages({broken});
    waitLoaded(view, broken);
    view->setImagePath(broken, 0);
    settle(300);
    if (!shoot(&window, out + QStringLiteral("/zoomview-failed-%1.png").arg(theme), false))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_zoomview_shot", shootTheme);
}

// Shows the image zoom view on a real display (the test runs it under Xvfb) with two
// generated photos decoded by its own loader: at fit, zoomed to 100 % with the
// navigator, half-way through a fade to the second photo, pulled past its left edge
// with the turn indicator, and a file that cannot be read. Saves one screenshot of
// each per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "ImageZoomView.h"
#include "ImageZoomViewLoader.h"
#include "ZoomNavigation.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::looksPainted;
using Gallery::settle;

// A landscape of gradients: sky, sun, hills and a lake; night turns it blue.
QImage landscape(QSize size, bool night)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, night ? QColor(10, 20, 60) : QColor(40, 90, 170));
    sky.setColorAt(0.6, night ? QColor(60, 60, 120) : QColor(250, 190, 120));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(size.width() * (night ? 0.25 : 0.7), size.height() * 0.35, size.height() * 0.16);
    sun.setColorAt(0, night ? QColor(240, 240, 255) : QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(image.rect(), sun);
    QPainterPath hills;
    hills.moveTo(0, size.height() * 0.7);
    hills.cubicTo(size.width() * 0.3, size.height() * 0.5, size.width() * 0.5, size.height() * 0.85, size.width(),
                  size.height() * 0.62);
    hills.lineTo(size.width(), size.height());
    hills.lineTo(0, size.height());
    p.fillPath(hills, night ? QColor(20, 40, 40) : QColor(50, 110, 70));
    p.fillRect(QRectF(size.width() * 0.1, size.height() * 0.82, size.width() * 0.45, size.height() * 0.08),
               night ? QColor(30, 40, 90) : QColor(70, 130, 200));
    // Fine texture, so that the reduced copy has detail to smooth.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    for (int x = 0; x < size.width(); x += 9)
        p.drawLine(x, int(size.height() * 0.9), x + 4, size.height());
    return image;
}

// A screen of few colours (the failure icon alone) is accepted when painted is false.
bool shoot(QWidget *window, const QString &file, bool painted = true)
{
    const QRect area = window->frameGeometry();
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (shot.isNull() || (painted && !looksPainted(shot)) || !shot.save(file)) {
        std::fprintf(stderr, "lv_zoomview_shot: no usable screenshot %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool waitLoaded(ImageZoomView *view, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    while (view->loader()->imageData(path).loading && timer.elapsed() < 10000)
        settle(20);
    return !view->loader()->imageData(path).loading;
}

int shootTheme(const QString &out, const QString &theme, const QString &day, const QString &night,
               const QString &broken)
{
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
    QTemporaryDir home;
    Gallery::useTemporaryHome(home);
    QApplication app(argc, argv);
    QString out;
    if (!Gallery::startScreenshots("lv_zoomview_shot", &out))
        return 2;
    QTemporaryDir photos;
    const QString day = photos.filePath(QStringLiteral("day.jpg"));
    const QString night = photos.filePath(QStringLiteral("night.jpg"));
    const QString broken = photos.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    if (!landscape(QSize(4200, 2800), false).save(day, "jpg", 92)
        || !landscape(QSize(4200, 2800), true).save(night, "jpg", 92) || !file.open(QIODevice::WriteOnly)
        || file.write("\xff\xd8\xff\xe0 not a photo") <= 0) {
        std::fprintf(stderr, "lv_zoomview_shot: cannot write the photos\n");
        return 2;
    }
    file.close();
    int failures = 0;
    for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
        if (!Gallery::useTheme(theme)) {
            ++failures;
            continue;
        }
        failures += shootTheme(out, theme, day, night, broken);
    }
    return failures == 0 ? 0 : 1;
}

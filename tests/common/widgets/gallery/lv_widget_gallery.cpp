// Shows the widget gallery in each theme on a real display (the test runs it under
// Xvfb) and saves a screenshot of the screen per theme into the folder given as
// argument, so that a reader can see the widgets. "--show [theme]" opens the gallery
// and its canvas page to try by hand instead.
#include "CanvasPage.h"
#include "PanelControlsPage.h"
#include "WidgetGallery.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoLanguage.h"
#include "CoPatternButton.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "CoTextureButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using Gallery::looksPainted;
using Gallery::settle;

// The fill chooser with each of its popups open, one screenshot per popup.
int shootChoosers(const QString &out, const QString &theme)
{
    CoBrush::useShippedLibraries();
    QWidget window;
    Gallery::applyStyle(&window);
    window.setGeometry(20, 20, 300, 80);
    auto *fill = new CoBrushButton(&window);
    fill->setOpacityEnabled(true);
    fill->setGeometry(10, 10, 200, 60);
    // Pattern is the active kind, but a texture is set as well: a brush also keeps the values of
    // the kinds it is not using.
    CoBrush brush;
    brush.setType(CoBrush::Pattern);
    brush.setPattern(CoBrush::defaultPattern());
    brush.setTexture(CoBrush::defaultTexture());
    fill->setBrush(brush);
    window.show();
    settle(300);
    int failures = 0;
    // Both lists share the index i, so their entries must stay in the same order, or a shot gets
    // the name of another popup.
    const QList<QAbstractButton *> buttons{fill->colorButton(), fill->patternButton(), fill->textureButton()};
    const char *names[] = {"colour", "pattern", "texture"};
    for (int i = 0; i < 3; ++i) {
        // The popup has to open without holding up click(), because the grab follows in this same
        // function. It is then looked up among the window's descendants.
        buttons.at(i)->click();
        settle(600);
        CoPopup *popup = window.findChild<CoPopup *>();
        QScreen *screen = QGuiApplication::primaryScreen();
        // The whole screen is taken, since a popup can reach far outside the 300 x 80 window.
        const QRect area = screen->geometry();
        const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const QString file = out + QStringLiteral("/chooser-%1-%2.png").arg(QLatin1String(names[i]), theme);
        // save() stands last, so an image that fails a check leaves no file behind. A missing
        // popup is a failure even when the screen itself has been painted.
        if (!popup || shot.isNull() || !looksPainted(shot) || !shot.save(file)) {
            std::fprintf(stderr, "lv_widget_gallery: no usable %s chooser for %s\n", names[i], qPrintable(theme));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
        if (popup)
            popup->reject();
        // settle() runs processEvents(), which leaves deferred deletions pending. Without this
        // call the rejected popup would still be a child of the window, and the next findChild()
        // could return it in place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // popups delete themselves
        settle(200);
    }
    return failures;
}

// Grabs a window of the screen into out/name; false when nothing usable came.
bool shootWindow(QWidget *window, const QString &out, const QString &name)
{
    // frameGeometry() includes the window manager's frame, and 10 pixels are added on each side: a
    // frame at (20, 20) of 300 x 80 gives an area at (10, 10) of 320 x 100.
    const QRect area = window->frameGeometry().adjusted(-10, -10, 10, 10);
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const QString file = out + QLatin1Char('/') + name;
    if (shot.isNull() || !looksPainted(shot) || !shot.save(file))
        return false;
    std::printf("%s\n", qPrintable(file));
    return true;
}

// Waits until a size caption shows bytes rather than the waiting dots.
bool waitForSize(QAbstractButton *button)
{
    QElapsedTimer timer;
    timer.start();
    // settle() keeps the event loop turning, so the caption can change while this waits, for about
    // 10 seconds at most.
    while (!button->text().endsWith(QLatin1Char('B')) && timer.elapsed() < 10000)
        settle(50);
    // The text decides, not the timer: a size that arrives during the last 50 ms still counts.
    return button->text().endsWith(QLatin1Char('B'));
}

// The output page with the naming panel on each of its pages, the JPEG size of the
// sample photo estimated; and the JPEG preview its quality control opens.
int shootOutputPage(const QString &out, const QString &theme)
{
    int failures = 0;
    for (bool advanced : {false, true}) {
        QWidget *page = Gallery::buildOutputPage(advanced);
        Gallery::applyStyle(page);
        page->move(20, 20);
        page->show();
        settle(500);
        auto *estimate = page->findChild<QAbstractButton *>(QStringLiteral("sizeButton"));
        const QString name =
            QStringLiteral("output-%1-%2.png").arg(advanced ? QLatin1String("advanced") : QLatin1String("basic"), theme);
        if (!estimate || !waitForSize(estimate) || !shootWindow(page, out, name)) {
            std::fprintf(stderr, "lv_widget_gallery: no usable output page for %s\n", qPrintable(theme));
            ++failures;
        }
        if (!advanced) {
            bool shot = false;
            // Queued before the click, because click() is expected to stay inside the preview's
            // modal event loop, and this code runs within that loop. shot is captured by
            // reference; with page as the context, a call that never ran goes away with the page
            // instead of writing to a dead variable.
            QTimer::singleShot(0, page, [&shot, &out, &theme] {
                QWidget *preview = QApplication::activeModalWidget();
                if (!preview)
                    return;
                preview->move(10, 10);
                settle(300);
                auto *jpeg = preview->findChild<QAbstractButton *>(QStringLiteral("jpegSizeButton"));
                auto *png = preview->findChild<QAbstractButton *>(QStringLiteral("pngSizeButton"));
                shot = jpeg && png && waitForSize(jpeg) && waitForSize(png)
                       && shootWindow(preview, out, QStringLiteral("jpegpreview-%1.png").arg(theme));
                // Closed after a failed shot too, otherwise click() below would not return.
                preview->close();
            });
            // By the time click() returns, shot holds the result. If the button is missing, shot
            // stays false and the preview counts as failed.
            if (auto *button = page->findChild<QAbstractButton *>(QStringLiteral("previewButton")))
                button->click();
            if (!shot) {
                std::fprintf(stderr, "lv_widget_gallery: no usable JPEG preview for %s\n", qPrintable(theme));
                ++failures;
            }
        }
        // The next pass shows its page at the same place, so this one has to go first.
        delete page;
    }
    return failures;
}

// The canvas page with its 24-megapixel picture fitted into the view.
int shootCanvas(const QString &out, const QString &theme)
{
    CanvasPage page;
    Gallery::applyStyle(page.window());
    page.window()->setGeometry(20, 20, 1000, 700);
    page.window()->show();
    settle(300);
    // Fitting comes after the window has been shown and has had time to take its size, as the
    // picture is fitted to the view.
    page.fit();
    settle(600); // the first smooth paint makes the reduced copies
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = page.window()->frameGeometry().adjusted(-10, -10, 10, 10);
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const QString file = out + QStringLiteral("/canvas-%1.png").arg(theme);
    if (shot.isNull() || !looksPainted(shot) || !shot.save(file)) {
        std::fprintf(stderr, "lv_widget_gallery: no usable canvas screenshot for %s\n", qPrintable(theme));
        return 1;
    }
    std::printf("%s\n", qPrintable(file));
    return 0;
}

// The gallery and the canvas page in one theme, until the windows are closed.
int showInteractive(QApplication &app, const QString &theme)
{
    // The theme must be current before the widgets are built, as new widgets take their images and
    // icon colours from it.
    if (!Gallery::useTheme(theme)) {
        std::fprintf(stderr, "lv_widget_gallery: no theme %s\n", qPrintable(theme));
        return 1;
    }
    WidgetGallery gallery = Gallery::build();
    Gallery::applyStyle(gallery.window);
    gallery.window->move(20, 20);
    gallery.window->show();
    CanvasPage page;
    Gallery::applyStyle(page.window());
    page.window()->setGeometry(80, 60, 1100, 750);
    page.window()->show();
    settle(200);
    page.fit();
    QWidget *output = Gallery::buildOutputPage(false);
    Gallery::applyStyle(output);
    output->move(140, 100);
    output->show();
    // Returns once the last window is closed, by Qt's default. The two windows held by plain
    // pointers are then deleted here, while the application object still exists.
    const int result = app.exec();
    delete output;
    delete gallery.window;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Declared before app and so destroyed after it: the folder stays in place until the
    // application object is gone.
    QTemporaryDir home;
    Gallery::useTemporaryHome(home);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: lv_widget_gallery <output folder> | --show [basic|darkgray]\n");
        return 2;
    }
    const bool interactive = args.at(1) == QLatin1String("--show");
    const QString out = args.at(1);
    // With --show the first argument is no folder, so mkpath() is skipped. Otherwise it also
    // succeeds for a folder that already exists.
    if ((!interactive && !QDir().mkpath(out)) || !Gallery::loadBundle()) {
        std::fprintf(stderr, "lv_widget_gallery: no output folder or no resource bundle\n");
        return 1;
    }
    // Captions in English rather than as translation keys.
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load(QStringLiteral("en"));
    if (interactive)
        return showInteractive(app, args.size() > 2 ? args.at(2) : QStringLiteral("basic"));
    int failures = 0;
    for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
        if (!Gallery::useTheme(theme)) {
            ++failures;
            continue;
        }
        WidgetGallery gallery = Gallery::build();
        Gallery::applyStyle(gallery.window);
        Gallery::present(gallery);
        settle(600);
        QScreen *screen = QGuiApplication::primaryScreen();
        // The popup can stick out of the gallery's frame, so the area covers both.
        const QRect area = gallery.window->frameGeometry().united(gallery.popup->frameGeometry()).adjusted(-10, -10, 10, 10);
        const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const QString file = out + QStringLiteral("/widget-gallery-%1.png").arg(theme);
        if (shot.isNull() || !looksPainted(shot) || !shot.save(file)) {
            std::fprintf(stderr, "lv_widget_gallery: no usable screenshot for %s\n", qPrintable(theme));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
        // The popup goes with it as its child. Left open, the window would show up in the
        // whole-screen grabs of shootChoosers().
        delete gallery.window;
        failures += shootChoosers(out, theme);
        failures += shootOutputPage(out, theme);
        failures += shootCanvas(out, theme);
        failures += Gallery::shootPanelControlsPage(out, theme, looksPainted);
    }
    // The count itself would not do as an exit code: a Unix system keeps 8 bits of it, so 256
    // failures would read as 0.
    return failures == 0 ? 0 : 1;
}

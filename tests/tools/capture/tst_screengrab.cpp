// The grabbing operations of the capture tools: pictures of desktop rectangles across
// displays, the window filter and lookup, and, on a real X server (the test's Xvfb
// run), pictures of the screen and of single windows that the test opens itself, and
// the region overlay where no compositing manager runs, and a region dragged in the
// capture tool of the main window.
#include "LvTest.h"

#include "CaptureFixture.h"
#include "CaptureTool.h"
#include "CoConfig.h"
#include "ScreenCaptureDialog.h"
#include "ScreenCaptureFullScreen.h"
#include "ScreenCaptureX11.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <xcb/xcb.h>

using namespace CaptureFixture;

namespace
{

// The tests that open raw windows or read real pixels ask this first and skip on other platforms;
// the rest run on fakes and need no X server.
bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Plain X windows with a background colour that the server paints itself, so their
// pixels are known without a toolkit in between.
class RawWindows
{
public:
    // Opens a connection of its own beside the one Qt uses. A null display name means the one in
    // the DISPLAY environment variable. Tests create this only after onX() has confirmed an X
    // server.
    RawWindows()
    {
        mConnection = xcb_connect(nullptr, nullptr);
        mScreen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
    }
    ~RawWindows()
    {
        // Destroying a window destroys its children on the server too, so only top-level windows
        // are listed and destroyed here. The flush sends the requests out before the connection
        // closes.
        for (xcb_window_t w : mWindows)
            xcb_destroy_window(mConnection, w);
        xcb_flush(mConnection);
        xcb_disconnect(mConnection);
    }
    // Creates and maps a window and returns its id. The rectangle is relative to the parent, or to
    // the root window when none is given. A new window goes on top of its siblings, so the order
    // of the calls decides what covers what.
    xcb_window_t open(const QRect &r, QRgb color, xcb_window_t parent = 0)
    {
        const xcb_window_t w = xcb_generate_id(mConnection);
        // A QRgb carries alpha in its top byte; the mask leaves the 0xRRGGBB value used as the
        // background pixel. This relies on a root visual that lays out its pixels that way.
        const uint32_t values[] = { color & 0xffffff };
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, w, parent ? parent : mScreen->root, r.x(), r.y(),
            r.width(), r.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual, XCB_CW_BACK_PIXEL,
            values);
        xcb_map_window(mConnection, w);
        xcb_flush(mConnection);
        // A child goes away with its parent and must not be destroyed a second time.
        if (!parent)
            mWindows.append(w);
        return w;
    }
    // To be called after windows open or change and before pixels are read. The round trip makes
    // sure the server has handled this connection's requests; the wait then lets Qt process its
    // own events and the server finish painting.
    void settle()
    {
        xcb_aux_sync();
        QTest::qWait(200);
    }

private:
    void xcb_aux_sync()
    {
        // The server handles the requests of one connection in order, so when this reply arrives
        // all earlier ones have been processed. The focus itself is of no interest. The reply is
        // allocated for the caller, who has to free it.
        free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
    }
    xcb_connection_t *mConnection = nullptr;
    // Points into the setup data that the connection owns, so it is valid only until the
    // disconnect.
    xcb_screen_t *mScreen = nullptr;
    // The top-level windows only; children are left to their parents.
    QList<xcb_window_t> mWindows;
};

// QImage::pixel() returns a colour with alpha 255 for an opaque pixel, so the expected value needs
// the same top byte for an exact comparison.
QRgb opaque(QRgb c)
{
    return c | 0xff000000u;
}

// Allows a difference of 3 in each channel, enough for rounding when colours are blended, and
// ignores alpha.
bool nearColor(QRgb actual, QRgb expected)
{
    return qAbs(qRed(actual) - qRed(expected)) <= 3 && qAbs(qGreen(actual) - qGreen(expected)) <= 3
        && qAbs(qBlue(actual) - qBlue(expected)) <= 3;
}

// Delivered synchronously and in coordinates of the overlay, so the selection is up to date when
// this returns.
void dragOnOverlay(QWidget *w, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, w->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The overlay's dimming: black at alpha 64 over an opaque colour.
QRgb dimmed(QRgb c)
{
    // Alpha 64 leaves 255 - 64 = 191 parts of 255 of the colour below. A channel of 128 gives 128
    // * 191 / 255 = 95 after integer division, where exact rounding gives 96; nearColor() absorbs
    // such a step.
    return qRgb(qRed(c) * 191 / 255, qGreen(c) * 191 / 255, qBlue(c) * 191 / 255);
}

// A place of the screen and the colour it must show.
struct Probe {
    QPoint at;
    QRgb expected;
};

// The first probe the picture of the screen fails, described; empty when all hold.
QString failedProbe(const QImage &screen, std::initializer_list<Probe> probes)
{
    // The probes are checked in the order given, and each must lie inside the picture. The message
    // names the place and both colours, since a bare false would not tell which probe failed.
    for (const Probe &probe : probes)
        if (!nearColor(screen.pixel(probe.at), probe.expected))
            return QStringLiteral("at %1, %2: %3 instead of %4")
                .arg(probe.at.x())
                .arg(probe.at.y())
                .arg(QColor(screen.pixel(probe.at)).name(), QColor(probe.expected).name());
    return QString();
}

} // namespace

// The first tests put fake displays and window lists in place of the real ones; those whose names
// end in OnX work on the real screen. There is no common set-up, so each test prepares what it
// needs.
class TstScreenGrab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rectangleAcrossDisplays()
    {
        FakeDisplays displays(
            { { QRect(0, 0, 800, 600), 1.0, Qt::red }, { QRect(800, 0, 800, 600), 1.0, Qt::blue } });
        // The rectangle covers x 700 to 899, so 100 columns fall on each display. Column 99 is the
        // last red one and column 100 the first blue one.
        const QImage image = ScreenCaptureFullScreen::captureRect(QRect(700, 100, 200, 50));
        QCOMPARE(image.size(), QSize(200, 50));
        QCOMPARE(image.pixel(0, 0), opaque(qRgb(255, 0, 0)));
        QCOMPARE(image.pixel(99, 49), opaque(qRgb(255, 0, 0)));
        QCOMPARE(image.pixel(100, 0), opaque(qRgb(0, 0, 255)));
        QCOMPARE(image.pixel(199, 49), opaque(qRgb(0, 0, 255)));
        // Each display is asked for its own part only.
        QCOMPARE(displays.asked.size(), 2);
        // The display's index and the part wanted from it, in desktop coordinates: the second part
        // begins at 800, not at 0.
        QCOMPARE(displays.asked.at(0), qMakePair(0, QRect(700, 100, 100, 50)));
        QCOMPARE(displays.asked.at(1), qMakePair(1, QRect(800, 100, 100, 50)));
    }

    void rectangleAtTheLeastDenseScale_data()
    {
        // Each row gives the scales of two displays that meet at x 800, the rectangle in desktop
        // units and the size of the picture in pixels.
        QTest::addColumn<qreal>("leftScale");
        QTest::addColumn<qreal>("rightScale");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("size");
        QTest::newRow("one display at 2") << 2.0 << 1.0 << QRect(100, 100, 40, 30) << QSize(80, 60);
        // The other display has scale 2, but the rectangle does not touch it, so it has no say in
        // the size.
        QTest::newRow("one display at 1") << 1.0 << 2.0 << QRect(100, 100, 40, 30) << QSize(40, 30);
        // The rectangle covers 780 to 819 and touches both displays. The lower scale of the two,
        // 1, applies to the whole picture, so it stays at 40 x 30.
        QTest::newRow("across 2 and 1") << 2.0 << 1.0 << QRect(780, 0, 40, 30) << QSize(40, 30);
        QTest::newRow("below 1 counts as 1") << 0.5 << 1.0 << QRect(100, 100, 40, 30) << QSize(40, 30);
    }
    void rectangleAtTheLeastDenseScale()
    {
        QFETCH(qreal, leftScale);
        QFETCH(qreal, rightScale);
        QFETCH(QRect, rect);
        QFETCH(QSize, size);
        FakeDisplays displays({ { QRect(0, 0, 800, 600), leftScale, Qt::red },
            { QRect(800, 0, 800, 600), rightScale, Qt::blue } });
        const QImage image = ScreenCaptureFullScreen::captureRect(rect);
        QCOMPARE(image.size(), size);
        // The denser part is reduced, not cropped: it fills its share of the picture.
        if (rect.left() < 800 && rect.right() >= 800) {
            QCOMPARE(image.pixel(19, 29), opaque(qRgb(255, 0, 0)));
            QCOMPARE(image.pixel(20, 29), opaque(qRgb(0, 0, 255)));
        }
    }

    void partsOffEveryDisplayAreTransparent()
    {
        FakeDisplays displays(
            { { QRect(0, 0, 800, 600), 1.0, Qt::red }, { QRect(800, 0, 800, 600), 1.0, Qt::blue, true } });
        // Right of and below the desktop, and a display that refuses its grab.
        const QImage image = ScreenCaptureFullScreen::captureRect(QRect(700, 500, 1000, 200));
        QCOMPARE(image.size(), QSize(1000, 200));
        // Adding 700,500 gives the desktop points. 50,50 is 750,550 on the red display; 50,150 is
        // 750,650, below it; 500,50 is 1200,550 on the display that fails; 950,50 is 1650,550,
        // right of both.
        QCOMPARE(image.pixel(50, 50), opaque(qRgb(255, 0, 0)));
        QCOMPARE(qAlpha(image.pixel(50, 150)), 0);
        QCOMPARE(qAlpha(image.pixel(500, 50)), 0);
        QCOMPARE(qAlpha(image.pixel(950, 50)), 0);
        // A rectangle off every display is one transparent picture at scale 1.
        const QImage off = ScreenCaptureFullScreen::captureRect(QRect(2000, 2000, 30, 20));
        QCOMPARE(off.size(), QSize(30, 20));
        QCOMPARE(qAlpha(off.pixel(15, 10)), 0);
    }

    void rectangleIsBoundedByTheDesktop()
    {
        FakeDisplays displays(
            { { QRect(0, 0, 800, 600), 1.0, Qt::red }, { QRect(800, 0, 800, 600), 1.0, Qt::blue } });
        // A stored rectangle far larger than the desktop asks for no huge image.
        const QImage image = ScreenCaptureFullScreen::captureRect(QRect(-100000, -50000, 400000, 300000));
        // The request covers the whole desktop, so it is cut to the union of the displays, 1600 x
        // 600. The picture starts at the cut rectangle, so its pixel 0,0 is the desktop's origin
        // and not the request's far corner.
        QCOMPARE(image.size(), QSize(1600, 600));
        QCOMPARE(image.pixel(0, 0), opaque(qRgb(255, 0, 0)));
        QCOMPARE(image.pixel(1599, 599), opaque(qRgb(0, 0, 255)));
        // A null rectangle gives a null picture, unlike a rectangle with a size that lies off the
        // displays, which gives a transparent one.
        QVERIFY(ScreenCaptureFullScreen::captureRect(QRect()).isNull());
    }

    void screenMapping()
    {
        QWidget widget;
        // Lies on the second display but not at its origin, which shows below whether the mapping
        // uses the display's place or the widget's.
        widget.setGeometry(900, 100, 50, 50);
        {
            FakeDisplays displays(
                { { QRect(0, 0, 800, 600), 1.0, Qt::red }, { QRect(800, 0, 640, 480), 1.0, Qt::blue } });
            QCOMPARE(ScreenCaptureFullScreen::screenRectOfWidget(&widget), QRect(800, 0, 640, 480));
            QPoint point;
            QVERIFY(
                ScreenCaptureFullScreen::mapFullScreenWidgetPointToScreenPoint(&widget, QPoint(5, 7), point));
            // The display's origin 800,0 plus 5,7. The widget's own position 900,100 does not
            // count: the mapping takes it to fill its display.
            QCOMPARE(point, QPoint(805, 7));
            QRect rect;
            QVERIFY(ScreenCaptureFullScreen::mapFullScreenWidgetRectToScreenRect(
                &widget, QRect(1, 2, 3, 4), rect));
            QCOMPARE(rect, QRect(801, 2, 3, 4));
        }
        {
            // A display with an invalid rectangle makes both mappings fail.
            FakeDisplays invalid({ { QRect(), 1.0, Qt::red } });
            // Given recognisable values beforehand, because a failed mapping must leave its output
            // as it was.
            QPoint point(1, 1);
            QRect rect(1, 1, 1, 1);
            QVERIFY(!ScreenCaptureFullScreen::mapFullScreenWidgetPointToScreenPoint(
                &widget, QPoint(5, 7), point));
            QVERIFY(!ScreenCaptureFullScreen::mapFullScreenWidgetRectToScreenRect(
                &widget, QRect(1, 2, 3, 4), rect));
            QCOMPARE(point, QPoint(1, 1));
            QCOMPARE(rect, QRect(1, 1, 1, 1));
        }
    }

    void windowFilter_data()
    {
        // Kinds 0 to 5 index the table of types in the test; 6 to 8 each change one other property
        // of an otherwise ordinary window.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("counts");
        QTest::newRow("normal") << 0 << true;
        QTest::newRow("dialog") << 1 << true;
        QTest::newRow("no type") << 2 << true;
        QTest::newRow("dock") << 3 << false;
        QTest::newRow("desktop") << 4 << false;
        QTest::newRow("other type") << 5 << false;
        QTest::newRow("override-redirect") << 6 << false;
        QTest::newRow("opacity 0.5") << 7 << false;
        QTest::newRow("overlay") << 8 << false;
    }
    void windowFilter()
    {
        QFETCH(int, kind);
        QFETCH(bool, counts);
        ScreenCaptureFullScreen overlay;
        // An ordinary window that would be listed; each kind alters just one thing, so a rejection
        // can be traced to that property.
        ScreenWindowDescription w = window(77, QRect(10, 20, 30, 40));
        const ScreenWindowDescription::Type types[]
            = { ScreenWindowDescription::TypeNormal, ScreenWindowDescription::TypeDialog,
                  ScreenWindowDescription::TypeUnset, ScreenWindowDescription::TypeDock,
                  ScreenWindowDescription::TypeDesktop, ScreenWindowDescription::TypeOther };
        // Kinds 6 to 8 have no entry in the table and keep the type that window() gave.
        if (kind < 6)
            w.type = types[kind];
        if (kind == 6)
            w.overrideRedirect = true;
        // About half of 0xffffffff, the value of a fully opaque window.
        if (kind == 7)
            w.opacity = 0x7fffffffu;
        // Asking for winId() creates the native window if there is none yet, so the overlay has an
        // id without being shown. The filter must know its own overlays by that id.
        if (kind == 8)
            w.id = quint32(overlay.winId());
        QList<WindowInfo> list;
        // Appends an entry if the window counts and otherwise leaves the list alone, so the size
        // of the list is the verdict.
        appendWindowInfo(list, w);
        QCOMPARE(list.size(), counts ? 1 : 0);
        if (counts) {
            QCOMPARE(list.first().number, 77);
            QCOMPARE(list.first().bounds, QRect(10, 20, 30, 40));
            QCOMPARE(list.first().ownerName, QStringLiteral("Test"));
        }
    }

    void windowLookup()
    {
        FakeWindowList windows;
        ScreenWindowDescription dock = window(1, QRect(0, 0, 400, 30), ScreenWindowDescription::TypeDock);
        ScreenWindowDescription menu = window(2, QRect(10, 20, 100, 50));
        menu.overrideRedirect = true;
        // Ordered from front to back; the lookup takes the first window that passes the filter and
        // contains the point. The menu and window 3 share the same bounds, so only the filter can
        // tell them apart.
        windows.windows = { dock, menu, window(3, QRect(10, 20, 100, 50)), window(4, QRect(0, 0, 400, 300)) };
        WindowInfo info;
        // The window behind a skipped one is taken; the bottom-right pixel is inside.
        QVERIFY(findWindowAtPoint(QPoint(109, 69), info));
        QCOMPARE(info.number, 3);
        QVERIFY(findWindowAtPoint(QPoint(110, 69), info));
        QCOMPARE(info.number, 4);
        // The dock covers this point and is in front, but it is filtered out, so the lookup goes
        // on to window 4.
        QVERIFY(findWindowAtPoint(QPoint(5, 5), info));
        QCOMPARE(info.number, 4);
        // Window 4 covers x 0 to 399, so 400 is the first column outside every window.
        QVERIFY(!findWindowAtPoint(QPoint(400, 10), info));
        // The dock becomes an ordinary window and is now found at the point where it was skipped
        // before. Its class name is empty, so the owner gets a placeholder text.
        windows.windows.first().className.clear();
        windows.windows.first().type = ScreenWindowDescription::TypeNormal;
        QVERIFY(findWindowAtPoint(QPoint(5, 5), info));
        QCOMPARE(info.ownerName, QStringLiteral("(unknown)"));
    }

    void unreadableWindowListFindsNothing()
    {
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, Qt::red } });
        FakeWindowList windows;
        windows.windows = { window(3, QRect(10, 20, 100, 50)) };
        // The list still holds a window under the point, so only the failed read can explain that
        // nothing is found.
        windows.readable = false;
        QVERIFY(!ScreenCaptureFullScreen::canCaptureWindow(QPoint(20, 30)));
        // Preset to show that a failed capture does not touch the rectangle.
        QRect rect(1, 2, 3, 4);
        QVERIFY(ScreenCaptureFullScreen::captureWindow(QPoint(20, 30), rect).isNull());
        QCOMPARE(rect, QRect(1, 2, 3, 4));
        // The list was read at least twice over the two calls, so the empty results do come from
        // reading it.
        QVERIFY(windows.reads >= 2);
    }

    // ------------------------------------------------------------ on a real X server

    void screenPixelsOnX()
    {
        if (!onX())
            QSKIP("needs an X server (the Xvfb run of this test)");
        RawWindows x;
        const xcb_window_t w = x.open(QRect(900, 100, 200, 100), 0xff0000);
        // The position is relative to the parent, so this child covers its right half, x 1000 to
        // 1099 on the screen. It shows that the contents of child windows appear in the picture.
        x.open(QRect(100, 0, 100, 100), 0x0000ff, w);
        x.settle();
        const QImage image = ScreenCaptureFullScreen::captureRect(QRect(900, 100, 200, 100));
        QCOMPARE(image.size(), QSize(200, 100));
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.pixel(0, 0), opaque(qRgb(255, 0, 0)));
        QCOMPARE(image.pixel(99, 99), opaque(qRgb(255, 0, 0)));
        QCOMPARE(image.pixel(100, 0), opaque(qRgb(0, 0, 255)));
        QCOMPARE(image.pixel(199, 99), opaque(qRgb(0, 0, 255)));
    }

    void windowFinderSkipsTheOverlaysOnX()
    {
        if (!onX())
            QSKIP("needs an X server (the Xvfb run of this test)");
        RawWindows x;
        const xcb_window_t w = x.open(QRect(300, 200, 120, 80), 0x00ff00);
        x.settle();
        WindowInfo info;
        // The window's last pixel: 300 + 120 - 1 = 419 and 200 + 80 - 1 = 279.
        QVERIFY(findWindowAtPoint(QPoint(419, 279), info));
        QCOMPARE(quint32(info.number), quint32(w));
        QCOMPARE(info.bounds, QRect(300, 200, 120, 80));

        // An overlay over the whole screen, as while the user picks a window.
        ScreenCaptureFullScreen overlay;
        overlay.setScreen(0);
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        x.settle();
        QList<ScreenWindowDescription> listed;
        // This is the list before the filter, so the overlay is still in it. The checks show that
        // it is in front and covers the point.
        QVERIFY(ScreenCaptureX11::readWindowList(listed));
        QVERIFY(!listed.isEmpty());
        // The overlay is the front-most window and would count but for its id.
        QCOMPARE(listed.first().id, quint32(overlay.winId()));
        // An override-redirect window would be skipped for that alone, and the test would then say
        // nothing about the comparison of ids.
        QVERIFY(!listed.first().overrideRedirect);
        QVERIFY(listed.first().bounds.contains(QPoint(350, 250)));
        // With the overlay in front, the lookup must still reach the raw window beneath it.
        QVERIFY(findWindowAtPoint(QPoint(350, 250), info));
        QCOMPARE(quint32(info.number), quint32(w));
    }

    // Xvfb runs no compositing manager, so the translucent overlay cannot show the
    // screen through itself: it shows the screen as it was when it opened, the
    // dragged region clear and the rest dimmed.
    void regionDragShowsTheScreenWithoutACompositorOnX()
    {
        if (!onX())
            QSKIP("needs an X server (the Xvfb run of this test)");
        if (ScreenCaptureX11::hasCompositingManager())
            QSKIP("a compositing manager runs: the overlay is translucent");
        RawWindows x;
        // Two areas that meet at x 500: red from 200 to 499 and cyan from 500 to 799, both from y
        // 150 to 349.
        x.open(QRect(200, 150, 300, 200), 0xff0000);
        x.open(QRect(500, 150, 300, 200), 0x00c0ff);
        x.settle();
        ScreenCaptureFullScreen overlay;
        // The mode and the display are set before the overlay is shown, since its picture of the
        // screen dates from when it opens.
        overlay.setMode(ScreenCaptureFullScreen::RegionMode);
        overlay.setScreen(0);
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        dragOnOverlay(&overlay, QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton);
        dragOnOverlay(&overlay, QEvent::MouseMove, QPoint(450, 260), Qt::LeftButton);
        // The selection now runs from 300,200 to 650,300 and so reaches into both colours.
        dragOnOverlay(&overlay, QEvent::MouseMove, QPoint(650, 300), Qt::LeftButton);
        x.settle();
        QTest::qWait(300);
        // Window 0 stands for the whole screen, so this picture has what a user would see, the
        // overlay included. overlay.grab() would paint the widget alone.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QString binary = qEnvironmentVariable("LV_BINARY_DIR");
        // Keeps the picture for a look by eye when LV_BINARY_DIR is set; the test's result does
        // not depend on it.
        if (!binary.isEmpty() && QDir().mkpath(binary + QStringLiteral("/artifacts")))
            screen.save(binary + QStringLiteral("/artifacts/screencapture_region_uncomposited.png"));
        const QRgb red = qRgb(255, 0, 0);
        const QRgb cyan = qRgb(0, 192, 255);
        // Each colour is probed once inside the selection and once outside: 350,250 and 600,280
        // must be clear, 250,320 and 700,180 dimmed. A plain fill in place of the picture would
        // fail at least one of them.
        const QString failed = failedProbe(screen, { { QPoint(350, 250), red }, { QPoint(600, 280), cyan },
            { QPoint(250, 320), dimmed(red) }, { QPoint(700, 180), dimmed(cyan) } });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // No release is sent, so the drag ends without a capture.
        overlay.hide();
    }

    // From the capture dialog: the picture under the overlay is taken once the
    // application's own windows have left the screen, as the capture itself is.
    void regionOverlayPictureLeavesTheApplicationOutOnX()
    {
        if (!onX())
            QSKIP("needs an X server (the Xvfb run of this test)");
        if (ScreenCaptureX11::hasCompositingManager())
            QSKIP("a compositing manager runs: the overlay is translucent");
        RawWindows x;
        const QRgb desktop = qRgb(255, 128, 0);
        // A raw window over the whole area plays the desktop, so the colour behind the application
        // is known.
        x.open(QRect(0, 0, 1600, 600), desktop & 0xffffff);
        x.settle();
        QWidget main;
        QPalette palette = main.palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 255));
        main.setPalette(palette);
        main.setAutoFillBackground(true);
        main.setGeometry(100, 100, 500, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The main window is the dialog's parent, and it has to leave the screen together with the
        // dialog.
        ScreenCaptureDialog dialog(&main);
        dialog.setSoundPlayer([](const QString &) {});
        // Beside the main window, which covers x 100 to 599, so the dialog does not hide the point
        // probed below.
        dialog.move(900, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        x.settle();
        const QPoint underMain(300, 250);
        // Checks the starting point: the main window really shows blue here. Without this the
        // later check could pass with the window never having been on the screen.
        QVERIFY(nearColor(QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixel(underMain), qRgb(0, 0, 255)));

        QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("rectButton")), Qt::LeftButton);
        QVERIFY(LvTest::waitFor(
            [&] { return !dialog.fullScreens().isEmpty() && dialog.fullScreens().first()->isVisible(); }));
        ScreenCaptureFullScreen *overlay = dialog.fullScreens().first();
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        QVERIFY(!main.isVisible());
        x.settle();
        QTest::qWait(300);
        const QRgb shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixel(underMain);
        // The desktop colour 255,128,0 dims to 191,95,0. Had the main window still been in the
        // picture, a dimmed blue of 0,0,191 would show.
        QVERIFY2(nearColor(shown, dimmed(desktop)), qPrintable(QColor(shown).name()));
        QTest::keyClick(overlay, Qt::Key_Escape);
        QVERIFY(LvTest::waitFor([&] { return main.isVisible() && !overlay->isVisible(); }));
    }

    // A drag of a known size in the capture tool, opened from the main window's tools
    // menu, over a desktop of two colours: a window of one colour under exactly the
    // dragged rectangle, the other all round it. What shows undimmed during the drag
    // and what the editor receives are that rectangle, to the pixel.
    void regionDragOfKnownSizeOnX_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QRect>("expected");
        // The size is the difference between the points: 800 - 400 = 400 and 500 - 200 = 300. The
        // rectangle therefore ends at 799,499, and the release point lies just outside it.
        QTest::newRow("400 x 300 down and right")
            << QPoint(400, 200) << QPoint(800, 500) << QRect(400, 200, 400, 300);
        // Dragged the other way, the release point is the top left corner and the press point lies
        // just outside: x 900 to 1239 is 340 wide, y 150 to 449 is 300 high.
        QTest::newRow("340 x 300 up and left")
            << QPoint(1240, 450) << QPoint(900, 150) << QRect(900, 150, 340, 300);
    }
    void regionDragOfKnownSizeOnX()
    {
        if (!onX())
            QSKIP("needs an X server (the Xvfb run of this test)");
        if (ScreenCaptureX11::hasCompositingManager())
            QSKIP("a compositing manager runs: the overlay is translucent");
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QRect, expected);
        // This class has no init(), so the settings are reset here. With no target stored, the
        // picture goes to the editor, which the end of the test relies on.
        CoConfig::deleteCategory(QStringLiteral("ScreenCapture"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        const QRgb around = qRgb(230, 120, 20);
        const QRgb inside = qRgb(20, 90, 210);
        RawWindows x;
        x.open(QRect(0, 0, 1600, 600), around & 0xffffff);
        // Opened second, so it lies on top of the surrounding colour.
        x.open(expected, inside & 0xffffff);
        x.settle();
        CaptureTool tool;
        QVERIFY(tool.dialog);
        QVERIFY(QTest::qWaitForWindowExposed(&tool.window));
        QSignalSpy captured(tool.dialog, &ScreenCaptureDialog::captured);
        tool.click("rectButton");
        QVERIFY(LvTest::waitFor([&] {
            return !tool.dialog->fullScreens().isEmpty() && tool.dialog->fullScreens().first()->isVisible();
        }));
        ScreenCaptureFullScreen *overlay = tool.dialog->fullScreens().first();
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        // The overlay's picture must not contain the main window, so its going is awaited before
        // the drag starts.
        QVERIFY(LvTest::waitFor([&] { return !tool.window.isVisible(); }));
        x.settle();
        QTest::qWait(300);

        QWindow *handle = overlay->windowHandle();
        // Sent to the QWindow and not to the widget, so the events take Qt's path for window
        // input. The first move goes to the midpoint, 600,350 in the first row, so the selection
        // changes more than once.
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(handle, (press + release) / 2);
        QTest::mouseMove(handle, release);
        x.settle();
        QTest::qWait(300);
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QRect r = expected;
        // The corners just inside the rectangle show clear, the pixels just past them dimmed.
        const QString failed = failedProbe(shown,
            { { r.topLeft(), inside }, { r.bottomRight(), inside }, { r.topRight(), inside },
                { r.bottomLeft(), inside }, { r.bottomRight() + QPoint(1, 0), dimmed(around) },
                { r.bottomRight() + QPoint(0, 1), dimmed(around) },
                { r.topLeft() - QPoint(1, 0), dimmed(around) },
                { r.topLeft() - QPoint(0, 1), dimmed(around) } });
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("shown ") + failed));

        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, release);
        // The labels give inclusive corners, so the first row expects "400,200 ~ 799,499".
        QVERIFY(tool.waitForLabels(
            QStringLiteral("%1,%2 ~ %3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom())));
        QCOMPARE(tool.size(), QStringLiteral("%1 x %2").arg(r.width()).arg(r.height()));
        QCOMPARE(captured.size(), 1);
        QVERIFY(tool.editor());
        const QImage image = tool.editor()->image;
        QCOMPARE(image.size(), r.size());
        // Mismatches are counted over the whole picture and compared once. The comparison is
        // exact: one pixel of dimming, selection frame or surrounding colour would make the count
        // more than 0.
        int wrong = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                wrong += image.pixel(px, py) != opaque(inside);
        QCOMPARE(wrong, 0);
    }

    void coveredWindowOnX()
    {
        if (!onX())
            QSKIP("needs an X server (the Xvfb run of this test)");
        if (!ScreenCaptureX11::hasComposite())
            QSKIP("the X server has no Composite extension: a window's covered part cannot be had");
        RawWindows x;
        const xcb_window_t below = x.open(QRect(100, 300, 200, 100), 0xff8000);
        // Covers x 200 to 399 at the same height, and with that the right half of the first
        // window.
        x.open(QRect(200, 300, 200, 100), 0x0080ff);
        x.settle();
        QRect rect;
        // The point must lie on the uncovered left half; at 250,350 the lookup would find the
        // window on top.
        const QImage image = ScreenCaptureFullScreen::captureWindow(QPoint(120, 350), rect);
        QCOMPARE(rect, QRect(100, 300, 200, 100));
        QCOMPARE(image.size(), QSize(200, 100));
        QCOMPARE(image.pixel(10, 50), opaque(qRgb(255, 128, 0)));
        // The covered half is the window's own colour, not the one on top of it.
        QCOMPARE(image.pixel(150, 50), opaque(qRgb(255, 128, 0)));
        QCOMPARE(image.pixel(199, 99), opaque(qRgb(255, 128, 0)));
        Q_UNUSED(below);
    }
};

LV_TEST_CLASS(TstScreenGrab)
#include "tst_screengrab.moc"

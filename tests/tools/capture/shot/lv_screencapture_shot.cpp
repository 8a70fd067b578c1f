// The screen capture tool on a real display (the test runs it under Xvfb), per theme:
// the capture dialog opened from the tools menu beside the main window, and a region
// being dragged on the dimmed overlay over a photo on the desktop. A compositing
// manager runs when one is installed, so that the translucent overlay dims the screen
// as on a desktop; without one the overlay dims its picture of the screen. Saves the
// screenshots into the folder given as argument.
#include "CaptureShots.h"
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "EditorWidget.h"
#include "MainWindow.h"
#include "ScreenCaptureDialog.h"
#include "ScreenCaptureFullScreen.h"
#include "ToolMenuManager.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace
{

using Gallery::settle;

const char *const kProgram = "lv_screencapture_shot";
bool gComposited = false;

void sendMouse(QWidget *w, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, p, w->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

int brightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

int shootTheme(const QString &out, const QString &theme)
{
    CaptureShots::useTheme(theme);
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    // A photo on the desktop behind everything, to show what the overlay dims.
    QLabel backdrop;
    CaptureShots::showBackdrop(backdrop, Gallery::landscape(desktop.size()), desktop);
    MainWindow window(false);
    auto *dialog = qobject_cast<ScreenCaptureDialog *>(
        CaptureShots::openTool(window, QRect(20, 40, 1150, 820), "screencapture", 60, kProgram));
    if (!dialog)
        return 1;
    int failures = 0;
    if (!Gallery::shootArea(
            desktop, QStringLiteral("%1/screencapture_dialog_%2.png").arg(out, theme), kProgram))
        ++failures;

    // A region dragged on the overlay: the application hides itself.
    dialog->findChild<QAbstractButton *>(QStringLiteral("rectButton"))->click();
    settle(600);
    const QList<ScreenCaptureFullScreen *> overlays = dialog->fullScreens();
    if (overlays.isEmpty() || !overlays.first()->isVisible() || window.isVisible() || dialog->isVisible()) {
        std::fprintf(stderr, "%s: the overlay did not replace the application\n", kProgram);
        return failures + 1;
    }
    ScreenCaptureFullScreen *overlay = overlays.first();
    sendMouse(overlay, QEvent::MouseButtonPress, QPoint(420, 260), Qt::LeftButton);
    sendMouse(overlay, QEvent::MouseMove, QPoint(700, 420), Qt::LeftButton);
    sendMouse(overlay, QEvent::MouseMove, QPoint(980, 640), Qt::LeftButton);
    settle(600);
    const QString regionFile = QStringLiteral("%1/screencapture_region_%2.png").arg(out, theme);
    if (!Gallery::shootArea(desktop, regionFile, kProgram))
        ++failures;
    const QImage shot(regionFile);
    const QImage photo = Gallery::landscape(desktop.size());
    if (!shot.isNull()) {
        // Undimmed inside the selection, dimmed to three quarters outside it.
        const QPoint inside(700, 450), outside(200, 800);
        const bool clear = qAbs(brightness(shot.pixel(inside)) - brightness(photo.pixel(inside))) <= 6;
        const int expected = brightness(photo.pixel(outside)) * 191 / 255;
        const bool dimmed = qAbs(brightness(shot.pixel(outside)) - expected) <= 12;
        if (!clear || !dimmed) {
            std::fprintf(stderr, "%s: the region is not shown undimmed on the dimmed screen\n", kProgram);
            ++failures;
        }
    }
    // Escape ends the selection and brings the application back.
    QTest::keyClick(overlay, Qt::Key_Escape);
    settle(400);
    if (overlay->isVisible() || !window.isVisible() || !dialog->isVisible()) {
        std::fprintf(stderr, "%s: Escape did not bring the application back\n", kProgram);
        ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    QProcess compositor;
    const QString manager = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (!manager.isEmpty() && std::getenv("DISPLAY")) {
        compositor.start(manager, QStringList());
        gComposited = compositor.waitForStarted(3000);
    }
    if (!gComposited)
        std::fprintf(stderr, "%s: no compositing manager: the overlay shows its picture of the screen\n", kProgram);
    const int status = Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
    if (gComposited) {
        compositor.terminate();
        compositor.waitForFinished(3000);
    }
    return status;
}

// The map dialog of a photo's position on a real display (the test runs it under
// Xvfb), opened as the explorer opens it by a process of the user the tests run as
// (root in CI) with no sandbox switch in its environment. The page must load, the
// screenshot is saved into the folder given as argument, and the process closes the
// dialog and ends by itself.
#include "CoWebView.h"
#include "MapDialog.h"
#include "MapService.h"
#include "WidgetGallery.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
const char *const kProgram = "lv_mapdialog_shot";
} // namespace

int main(int argc, char **argv)
{
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QTemporaryDir home;
    Gallery::useTemporaryHome(home);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QString out;
    if (!Gallery::startScreenshots(kProgram, &out))
        return 1;
    MapDialog::registerService();

    QWidget window;
    window.resize(1100, 800);
    window.show();
    int failures = 0;
    bool shot = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = window.findChild<MapDialog *>();
        if (!dialog) {
            std::fprintf(stderr, "%s: no map dialog\n", kProgram);
            ++failures;
            return;
        }
        bool loaded = false;
        QObject::connect(dialog->webView(), &CoWebView::loadFinished, [&](bool ok) { loaded = ok; });
        if (!Gallery::waitUntil([&] { return loaded; }, 60000) || !dialog->webView()->isPageShown()) {
            std::fprintf(stderr, "%s: the map page did not load: %s\n", kProgram,
                         qPrintable(dialog->webView()->messageText()));
            ++failures;
        } else {
            // The page's marker and tiles are drawn after the load.
            Gallery::settle(2500);
            if (!Gallery::shoot(dialog, out + QStringLiteral("/map_dialog_root.png"), kProgram))
                ++failures;
            shot = true;
        }
        dialog->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    });
    if (!MapService::showLocation(&window, 48.8583701, 2.2944813)) {
        std::fprintf(stderr, "%s: the map service is not registered\n", kProgram);
        return 1;
    }
    if (!shot)
        ++failures;
    std::printf("%s: the process is alive after the map dialog\n", kProgram);
    return failures == 0 ? 0 : 1;
}

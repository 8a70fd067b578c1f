// The 3D panels as a user feels them (llvmpipe under an X server, all cores: run
// xvfb-run -a bench/bench_panels3d; offscreen there is no GL and the rows are left
// out): a drag's mouse move repainting the 1360 x 1000 preview, under 16 ms each
// (median of 40 moves); the panel painted with its controls after the button, under
// 200 ms; the first preview of a 6000 x 4000 photo (the "Scale" run and one
// render), under 500 ms; a slider's release to its new preview, under 150 ms
// (median of 5). No tool of the system has these panels, so there is no peer.
#include "Bench3dPhoto.h"
#include "LvBench.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "Editor3DPanel.h"
#include "Editor3DPreviewWdiget.h"
#include "EditorImageItem.h"
#include "Filter3dEngine.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

template <typename Done>
bool panelsBenchWait(Done done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double panelsBenchMedian(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void panelsBenchRows()
{
    QWidget host;
    host.resize(1600, 1000);
    host.show();
    panelsBenchWait([&] { return host.isVisible(); });
    EditorImageItem item;
    item.setImage(bench3dPhoto(QSize(6000, 4000)));

    auto panel = std::make_unique<Editor3DPanel>(&host, QMargins());
    panel->setImageItem(&item);
    QElapsedTimer clock;
    clock.start();
    panel->showPanel();
    panel->repaint();
    const double painted = clock.nsecsElapsed() / 1e6;
    const bool first = panelsBenchWait([&] { return !panel->renderedImage().isNull() && !panel->isTaskRunning(); });
    const double firstPreview = clock.nsecsElapsed() / 1e6;
    LvBench::boundRow("3D object panel painted after the button", painted, "ms", 200);
    LvBench::boundRow("first preview of a 6000x4000 photo", first ? firstPreview : 1e9, "ms", 500);

    // Slider releases: the time to the new preview.
    std::vector<double> releases;
    for (int i = 0; i < 5; ++i) {
        const qint64 before = panel->renderedImage().cacheKey();
        clock.restart();
        panel->sliders().at(3)->setValue(i % 2 ? 10 : -10);
        const bool done = panelsBenchWait(
            [&] { return panel->renderedImage().cacheKey() != before && !panel->isTaskRunning(); });
        releases.push_back(done ? clock.nsecsElapsed() / 1e6 : 1e9);
    }
    LvBench::boundRow("slider release to its preview", panelsBenchMedian(releases), "ms", 150);

    // A drag across a 1360 x 1000 preview: each move and the repaint it asks for.
    Editor3DPreviewWdiget *preview = panel->preview();
    preview->setImage(bench3dPhoto(QSize(1360, 1000)));
    GraphicsView *view = preview->view();
    QWidget *port = view->viewport();
    QCoreApplication::processEvents();
    const QPoint from = view->mapFromScene(QPointF(-300, -200));
    const auto send = [port](QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, port->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    std::vector<double> moves;
    for (int i = 1; i <= 40; ++i) {
        const QPoint at = from + QPoint(i * 12, i * 7);
        clock.restart();
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        port->repaint();
        moves.push_back(clock.nsecsElapsed() / 1e6);
    }
    send(QEvent::MouseButtonRelease, from + QPoint(480, 280), Qt::LeftButton, Qt::NoButton);
    LvBench::boundRow("drag move repainting the 1360x1000 preview", panelsBenchMedian(moves), "ms", 16);
    panelsBenchWait([&] { return !panel->isTaskRunning(); });
    panel->reject();
    panelsBenchWait([&] { return !panel->isVisible() && !panel->isTaskRunning(); });
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::unique_ptr<QOffscreenSurface> surface(Filter3dEngine::getOpenglSurface());
    if (!Filter3dEngine::isValidOpengl(surface.get())) {
        std::fprintf(stderr, "bench_panels3d: no OpenGL context; run under an X server\n");
        return 0;
    }
    panelsBenchRows();
    return 0;
}

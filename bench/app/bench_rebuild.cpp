// The rebuild after a theme change, as the preferences ask for it: the old main
// window is asked to quit and deleted, and a new one is built in the other theme
// (style sheets, texts, menus, tab row, page stack) and shown with a tab open.
// No other program rebuilds our window, so there is no peer to compare with; the
// target is 250 ms on two cores.
#include "AppBench.h"
#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CommTabRegistry.h"
#include "CommWidget.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "LvBench.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {
// A tab page with a little content, standing in for the module tabs.
class PlainTab : public CommWidget
{
public:
    explicit PlainTab(QWidget *parent)
        : CommWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        for (int i = 0; i < 8; ++i)
            layout->addWidget(new QLabel(QStringLiteral("row %1").arg(i), this));
    }
    void processMimeData(const QMimeData &, const QString &) override {}
};
} // namespace

static void BM_RebuildAfterThemeChange(benchmark::State &state)
{
    for (const char *id : {"viewer", "editor", "cutout", "batch", "collage", "combine", "anigif", "print"})
        CommTabRegistry::registerTab(QLatin1String(id), [](QWidget *parent) { return new PlainTab(parent); });
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
    CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("basic"));

    MainApplicationPrivate app;
    app.createMainWindow();
    QCoreApplication::processEvents();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        CoResource::setTheme(dark ? QStringLiteral("darkgray") : QStringLiteral("basic"));
        QPointer<MainWindow> old = app.mainWindow();
        Q_EMIT old->restart(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (old || !app.mainWindow() || !app.mainWindow()->isVisible()) {
            state.SkipWithError("the window was not rebuilt");
            break;
        }
        // The first frame of the new window.
        benchmark::DoNotOptimize(app.mainWindow()->grab());
    }
    for (const QString &id : CommTabRegistry::moduleIds())
        CommTabRegistry::unregisterTab(id);
}
BENCHMARK(BM_RebuildAfterThemeChange)->Unit(benchmark::kMillisecond)->MinTime(3.0);

LV_BENCH_MAIN(argc, argv)
{
    return runAppBenchmarks(argc, argv);
}

// Saving every photo of the batch editor tab with a recipe: a folder of
// LV_BENCH_FILES (200) generated 24 MP JPEGs, the recipe "longer" 1600 and
// saturation 30, written as JPEG quality 90 into a folder of their own (emptied
// before each run, untimed), through the save run the bar's save button starts:
// per photo the checks, decoding, the recipe chain, the final image and the write
// on the save thread. The photos are made once into LV_BENCH_DIR (default: a
// temporary folder). Reports the growth of the peak resident memory during a run
// ("peakMB") beside the bound of one decoded source, the stage images at the output
// size and one encoded file ("boundMB"). save_peers.sh runs it beside ImageMagick.
#include "LvBench.h"
#include "../../app/AppBench.h"
#include "../fileops/BatchBench.h"

#include "BatchControlFrame.h"
#include "BatchEditorBench.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "FilterBatchParameter.h"
#include "ShowInFinderDialog.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

namespace {

QString gSaveBenchDir;
int gSaveBenchCount = 200;

QString saveBenchOut()
{
    return gSaveBenchDir + QStringLiteral("/saved");
}

// A tab listing the photos with the recipe set; null when it cannot be made.
BatchWidget *saveBenchTab(const QStringList &files)
{
    auto *tab = new BatchWidget;
    tab->loadFiles(files);
    BatchControlFrame *panel = tab->controlFrame();
    auto *longer = panel->findChild<QRadioButton *>(QStringLiteral("longerRadio"));
    auto *longerCombo = panel->findChild<QComboBox *>(QStringLiteral("longerCombo"));
    auto *saturation = qobject_cast<CoSliderBox *>(BatchEditorBench::recipeControl(panel, "Color", "saturation"));
    BatchEditorBench::waitUntil([tab] { return !tab->previewImage().isNull(); });
    if (!BatchEditorBench::waitIdle(tab) || !longer || !longerCombo || !saturation) {
        delete tab;
        return nullptr;
    }
    longer->click();
    longerCombo->lineEdit()->setText(QStringLiteral("1600"));
    BatchEditorBench::waitIdle(tab);
    saturation->setValue(30);
    if (!BatchEditorBench::waitIdle(tab) || tab->previewImage().width() != 1600) {
        delete tab;
        return nullptr;
    }
    return tab;
}

void BM_SaveAll(benchmark::State &state)
{
    const QStringList files = BatchBench::makeOriginals(gSaveBenchDir, gSaveBenchCount);
    std::unique_ptr<BatchWidget> tab(files.isEmpty() ? nullptr : saveBenchTab(files));
    if (!tab) {
        state.SkipWithError("cannot make the photos or the recipe");
        return;
    }
    // The run's closing notice stays away.
    CoConfig::setValue(QLatin1String(ShowInFinderDialog::kSettingKey), true);
    ShowInFinderDialog::setModifierQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    SaveLocationConfig location;
    location.type = SaveLocationConfig::CustomFolder;
    location.customFolder = saveBenchOut();
    SaveNameConfig naming;
    naming.basicType = SaveNameConfig::Original;
    SaveOptionConfig option;
    option.format = QStringLiteral("jpeg");
    option.jpegQuality = 90;
    option.keepExif = false;

    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(saveBenchOut()).removeRecursively();
        QDir().mkpath(saveBenchOut());
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();

        tab->startSave(&location, &naming, &option);
        const bool ended = BatchEditorBench::waitUntil(
            [&tab] { return tab->processing()->mode() == BatchWidgetPrivate::Mode::Preview; }, 3600000);

        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!ended || !resettable || before < 0 || peakKb < 0) {
            state.SkipWithError("the run did not end or the memory figures cannot be read");
            return;
        }
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    const int written = QDir(saveBenchOut()).entryList(QDir::Files).size();
    if (written != files.size()) {
        state.SkipWithError("not every photo was written");
        return;
    }
    // One source, six images at the output size (the stage images, the preview and
    // its saved copy) and one encoded file no larger than those pixels.
    const double source = 4.0 * BatchBench::kWidth * BatchBench::kHeight;
    const double output = 4.0 * 1600 * 1067;
    state.counters["files"] = written;
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = (source + 7 * output) / (1 << 20);
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    gSaveBenchDir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gSaveBenchCount = qEnvironmentVariableIsEmpty("LV_BENCH_FILES")
        ? 200
        : qMax(1, qEnvironmentVariableIntValue("LV_BENCH_FILES"));
    return runAppBenchmarks(argc, argv);
}

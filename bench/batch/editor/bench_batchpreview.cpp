// The batch editor's preview of one photo as the user waits for it: a generated
// 24 MP JPEG decoded, cropped by 300 pixels on every side and resized to "longer"
// 1600 (the basic resampling) until the tab shows it; and a change of the size rule
// on that photo, previewed without decoding again. The first reports the growth of
// the peak resident memory during a run ("peakMB") beside the bound of the source,
// two stage images and one scratch image ("boundMB"). preview_peers.sh runs it
// beside python3-opencv (imread, slice, resize INTER_AREA) on the same threads.
#include "../../ProcessMemory.h"
#include "../../app/AppBench.h"
#include "../../common/image/PhotoFixture.h"

#include "BatchControlFrame.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int kPreviewMargin = 300;
QString gPreviewPhoto;

bool previewWaitIdle(BatchWidget *tab)
{
    QElapsedTimer clock;
    clock.start();
    while (tab->processing()->state() != BatchWidgetPrivate::State::Idle) {
        if (clock.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A tab whose recipe crops 300 pixels a side and sizes the longer side to length.
BatchWidget *previewTab(int length)
{
    auto *tab = new BatchWidget;
    BatchControlFrame *panel = tab->controlFrame();
    panel->setRefreshInterval(0);
    for (const char *name : {"marginLeft", "marginTop", "marginRight", "marginBottom"})
        panel->findChild<QSpinBox *>(QLatin1String(name))->setValue(kPreviewMargin);
    panel->findChild<QRadioButton *>(QStringLiteral("longerRadio"))->click();
    panel->findChild<QComboBox *>(QStringLiteral("longerCombo"))->lineEdit()->setText(QString::number(length));
    return tab;
}

void BM_PreviewDecodeCropResize(benchmark::State &state)
{
    if (!PhotoFixture::makeJpeg(gPreviewPhoto)) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    std::unique_ptr<BatchWidget> tab(previewTab(1600));
    tab->loadFiles({gPreviewPhoto});
    if (!previewWaitIdle(tab.get()) || tab->previewImage().isNull()) {
        state.SkipWithError("no preview");
        return;
    }
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool resettable = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        // A turn of 0 adds no step but decodes the photo again.
        tab->rotateImage(0);
        const bool shown = previewWaitIdle(tab.get());
        state.PauseTiming();
        const qint64 peakKb = ProcessMemory::statusKb("VmHWM:");
        if (!shown || tab->previewImage().width() != 1600 || !resettable || before < 0 || peakKb < 0)
            state.SkipWithError("no preview or no memory figures");
        peakMb = qMax(peakMb, double(peakKb - before) / 1024.0);
        state.ResumeTiming();
    }
    const QSize source = tab->processing()->sourceImageSize();
    const double sourceMb = 4.0 * source.width() * source.height() / (1 << 20);
    const double cropMb = 4.0 * (source.width() - 2 * kPreviewMargin) * (source.height() - 2 * kPreviewMargin) / (1 << 20);
    const double previewMb = double(tab->previewImage().sizeInBytes()) / (1 << 20);
    state.counters["peakMB"] = peakMb;
    state.counters["boundMB"] = sourceMb + cropMb + previewMb + sourceMb;
}
BENCHMARK(BM_PreviewDecodeCropResize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The size rule changes between 1600 and 1200: the chain starts again from the
// decoded photo, crops and resizes.
void BM_PreviewSizeRuleChange(benchmark::State &state)
{
    if (!PhotoFixture::makeJpeg(gPreviewPhoto)) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    std::unique_ptr<BatchWidget> tab(previewTab(1600));
    tab->loadFiles({gPreviewPhoto});
    if (!previewWaitIdle(tab.get())) {
        state.SkipWithError("no preview");
        return;
    }
    QLineEdit *edit = tab->controlFrame()->findChild<QComboBox *>(QStringLiteral("longerCombo"))->lineEdit();
    int length = 1600;
    for (auto _ : state) {
        length = length == 1600 ? 1200 : 1600;
        edit->setText(QString::number(length));
        // The panel's timer (interval 0) reports the change from the event loop.
        QElapsedTimer clock;
        clock.start();
        while (tab->previewImage().width() != length && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (tab->previewImage().width() != length || !previewWaitIdle(tab.get()))
            state.SkipWithError("the preview did not follow the rule");
    }
}
BENCHMARK(BM_PreviewSizeRuleChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir data;
    const QString folder = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gPreviewPhoto = folder + QStringLiteral("/preview24mp.jpg");
    return runAppBenchmarks(argc, argv);
}

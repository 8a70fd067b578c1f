// The batch editor's preview of one photo as the user waits for it: a generated
// 24 MP JPEG decoded, cropped by 300 pixels on every side and resized to "longer"
// 1600 (the basic resampling) until the tab shows it; and a change of the size rule
// on that photo, previewed without decoding again. The first reports the most memory
// above what the process held before a run ("peak_mb_above_source") beside the
// bound of the source, two stage images and one scratch image ("boundMB").
// preview_peers.sh runs it beside python3-opencv (imread, slice, resize INTER_AREA)
// on the same threads.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../../app/AppBench.h"
#include "../../common/image/PhotoFixture.h"

#include "BatchControlFrame.h"
#include "BatchEditorBench.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int kPreviewMargin = 300;
QString gPreviewPhoto;

// A tab showing the photo with a recipe that crops 300 pixels a side and sizes the
// longer side to 1600 (the panel takes edits once a photo is listed); null when the
// photo cannot be made or shown.
BatchWidget *previewTab()
{
    if (!PhotoFixture::makeJpeg(gPreviewPhoto))
        return nullptr;
    auto *tab = new BatchWidget;
    tab->loadFiles({gPreviewPhoto});
    BatchControlFrame *panel = tab->controlFrame();
    panel->setRefreshInterval(0);
    for (const char *name : {"marginLeft", "marginTop", "marginRight", "marginBottom"})
        panel->findChild<QSpinBox *>(QLatin1String(name))->setValue(kPreviewMargin);
    panel->findChild<QRadioButton *>(QStringLiteral("longerRadio"))->click();
    panel->findChild<QComboBox *>(QStringLiteral("longerCombo"))->lineEdit()->setText(QStringLiteral("1600"));
    BatchEditorBench::waitUntil([tab] { return tab->previewImage().width() == 1600; });
    if (!BatchEditorBench::waitIdle(tab) || tab->previewImage().width() != 1600) {
        delete tab;
        return nullptr;
    }
    return tab;
}

void BM_PreviewDecodeCropResize(benchmark::State &state)
{
    std::unique_ptr<BatchWidget> tab(previewTab());
    if (!tab) {
        state.SkipWithError("no preview");
        return;
    }
    const QImage source = tab->processing()->sourceImage().qImage();
    ProcessMemory::peakAboveSource(state, source, [&tab] {
        // A turn of 0 adds no step but decodes the photo again.
        tab->rotateImage(0);
        if (!BatchEditorBench::waitIdle(tab.get()) || tab->previewImage().width() != 1600)
            return QImage();
        return tab->previewImage();
    });
    const double sourceMb = double(source.sizeInBytes()) / (1 << 20);
    const double cropMb = 4.0 * (source.width() - 2 * kPreviewMargin) * (source.height() - 2 * kPreviewMargin) / (1 << 20);
    const double previewMb = double(tab->previewImage().sizeInBytes()) / (1 << 20);
    // The source, the crop and the preview as stage images, and one scratch image.
    state.counters["boundMB"] = sourceMb + cropMb + previewMb + sourceMb;
}
BENCHMARK(BM_PreviewDecodeCropResize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The size rule changes between 1600 and 1200: the chain starts again from the
// decoded photo, crops and resizes.
void BM_PreviewSizeRuleChange(benchmark::State &state)
{
    std::unique_ptr<BatchWidget> tab(previewTab());
    if (!tab) {
        state.SkipWithError("no preview");
        return;
    }
    QLineEdit *edit = tab->controlFrame()->findChild<QComboBox *>(QStringLiteral("longerCombo"))->lineEdit();
    int length = 1600;
    for (auto _ : state) {
        length = length == 1600 ? 1200 : 1600;
        edit->setText(QString::number(length));
        // The panel's timer (interval 0) reports the change from the event loop.
        BatchEditorBench::waitUntil([&] { return tab->previewImage().width() == length; }, 60000);
        if (tab->previewImage().width() != length || !BatchEditorBench::waitIdle(tab.get()))
            state.SkipWithError("the preview did not follow the rule");
    }
}
BENCHMARK(BM_PreviewSizeRuleChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    const QString folder = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gPreviewPhoto = folder + QStringLiteral("/preview24mp.jpg");
    return runAppBenchmarks(argc, argv);
}

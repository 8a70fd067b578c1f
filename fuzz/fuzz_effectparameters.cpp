// Effect parameters as presets, the history and project files bring them: typed
// JSON into a parameter map, bounded by the worker's declaration as the filter
// controller bounds it, then run on an 8 x 8 or a 1 x 1 picture. The first byte
// picks the worker and the picture. A worker must return a null image or one of
// the picture's size (a geometry worker: of any size, premultiplied), and never
// read or write past its buffers.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "FilterBokehblurWorker.h"
#include "FilterBorderLineWorker.h"
#include "FilterCannyEdgeWorker.h"
#include "FilterChromaticAberrationWorker.h"
#include "FilterChromakeyWorker.h"
#include "FilterColorPencilWorker.h"
#include "FilterCrystallizeWorker.h"
#include "FilterDenoiseWorker.h"
#include "FilterEdgeWorker.h"
#include "FilterEnhanceScansWorker.h"
#include "FilterFillPatternWorker.h"
#include "FilterFisheyeWorker.h"
#include "FilterHueReplacementWorker.h"
#include "FilterLensCorrectionWorker.h"
#include "FilterLeveltestWorker.h"
#include "FilterLightbeamWorker.h"
#include "FilterMarginWorker.h"
#include "FilterNewsprintWorker.h"
#include "FilterOffsetWorker.h"
#include "FilterOpacityWorker.h"
#include "FilterPerspectiveWorker.h"
#include "FilterTinyPlanetWorker.h"
#include "FilterTonemapWorker.h"
#include "FilterTransformWorker.h"
#include "FilterTypemaskWorker.h"
#include "FilterWatercolorPencilWorker.h"
#include "FilterWorkerController.h"
#include "JsonConverter.h"

#include <cstdlib>
#include <functional>
#include <memory>

LV_FUZZ_INITIALIZE

namespace {

// The tone-mapping worker with its operator id fixed, the other keys from the input.
class FuzzTonemapWorker : public FilterTonemapWorker
{
public:
    explicit FuzzTonemapWorker(const char *id) : mId(QString::fromLatin1(id)) {}
    QImage processImage(const QImage &image, const QVariantMap &parameters, int from, int to) override
    {
        QVariantMap p = parameters;
        p.insert(QStringLiteral("type"), mId);
        return FilterTonemapWorker::processImage(image, p, from, to);
    }

private:
    QString mId;
};

struct EffectWorker
{
    std::function<FilterWorker *()> create;
    bool keepsSize;
};
const EffectWorker kEffectWorkers[] = {
    {[] { return new FilterCrystallizeWorker; }, true}, {[] { return new FilterWatercolorPencilWorker; }, true},
    {[] { return new FilterColorPencilWorker; }, true}, {[] { return new FilterNewsprintWorker; }, true},
    {[] { return new FilterCannyEdgeWorker; }, true},   {[] { return new FilterEdgeWorker; }, true},
    {[] { return new FilterOpacityWorker; }, true},     {[] { return new FilterLeveltestWorker; }, true},
    {[] { return new FilterFisheyeWorker; }, true},     {[] { return new FilterFillPatternWorker; }, true},
    {[] { return new FilterOffsetWorker; }, true},      {[] { return new FilterBorderLineWorker; }, true},
    {[] { return new FilterMarginWorker; }, false},
    {[] { return new FilterChromakeyWorker; }, true},
    {[] { return new FilterHueReplacementWorker; }, true},
    {[] { return new FilterTransformWorker; }, false},  {[] { return new FilterBokehblurWorker; }, false},
    {[] { return new FilterPerspectiveWorker; }, false}, {[] { return new FilterLensCorrectionWorker; }, false},
    {[] { return new FilterChromaticAberrationWorker; }, true}, {[] { return new FilterTinyPlanetWorker; }, true},
    {[] { return new FilterTypemaskWorker; }, true},
    {[] { return new FilterEnhanceScansWorker; }, true},
    {[] { return new FilterLightbeamWorker; }, true},
    // Every method through the action's "type"; without one, the constructed one.
    {[] { return new FilterDenoiseWorker(FilterDenoiseWorker::YCC); }, true},
    {[] { return new FilterDenoiseWorker(FilterDenoiseWorker::FastLBF); }, true},
    // The action's own "type", then every operator id in turn.
    {[] { return new FilterTonemapWorker; }, true},
    {[] { return new FuzzTonemapWorker("reinhard05"); }, true}, {[] { return new FuzzTonemapWorker("reinhard02"); }, true},
    {[] { return new FuzzTonemapWorker("drago"); }, true},      {[] { return new FuzzTonemapWorker("ashikhmin"); }, true},
    {[] { return new FuzzTonemapWorker("pattanaik00"); }, true}, {[] { return new FuzzTonemapWorker("mai"); }, true},
    {[] { return new FuzzTonemapWorker("durand"); }, true},     {[] { return new FuzzTonemapWorker("fattal02"); }, true},
    {[] { return new FuzzTonemapWorker("ferradans11"); }, true}, {[] { return new FuzzTonemapWorker("mantiuk06"); }, true},
    {[] { return new FuzzTonemapWorker("laplacian"); }, true},
};
constexpr int kEffectWorkerCount = int(sizeof kEffectWorkers / sizeof kEffectWorkers[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 16 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);

    static FilterWorkerController controller(2);
    const EffectWorker &chosen = kEffectWorkers[control % kEffectWorkerCount];
    std::unique_ptr<FilterWorker> worker(chosen.create());
    worker->setController(&controller);
    const int side = (control / kEffectWorkerCount) % 2 ? 1 : 8;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y, qPremultiply(qRgba(x * 30, y * 30, 255 - x * y, 40 + 25 * x)));
    }
    const QImage out = worker->processImage(picture, worker->parameterSpec().bounded(map), 0, 100);
    if (!out.isNull()
        && ((chosen.keepsSize && out.size() != picture.size()) || out.format() != QImage::Format_ARGB32_Premultiplied))
        abort();
    return 0;
}

/*
 * Runs a chain of filter steps over an image, each step working on the output of the one before.
 * tools() ties the id of a chain entry to a worker class; the constructor creates a worker per id,
 * and processImage() finds the worker of an entry by that id. boundedChain() brings the parameters
 * of a chain within the specs of the workers without running it, and processImage() applies the
 * bounds again at each step. When the caller supplies an image pointer for every entry, the step
 * results are kept there, so that a later run can start partway.
 */
#include "FilterPresetWorker.h"

#include "FilterWorkerRegistry.h"

#include <memory>

namespace {

using Role = Filter3DLutWorkerItem::LutWorkerType;

const QString kFilterList = QStringLiteral("filterList");
const QString kStartIndex = QStringLiteral("_presetStartIndex");
const QString kImagePtrList = QStringLiteral("_presetImagePtrList");
const QString kId = QStringLiteral("id");
const QString kParameters = QStringLiteral("parameters");

// The pointer travels in the variant as a void *; a variant that holds something else gives null.
// The index must lie within the list.
QImage *imageAt(const QVariantList &pointers, int index)
{
    return static_cast<QImage *>(pointers.at(index).value<void *>());
}

} // namespace

// The ids are compared exactly with the "id" of a chain entry, so a changed spelling cuts off
// chains that hold the former one. The table is built once, on the first call.
const QVector<FilterPresetTool> &FilterPresetWorker::tools()
{
    static const QVector<FilterPresetTool> table = {
        {QStringLiteral("Curve"), QStringLiteral("curves/title"), QStringLiteral("FilterCurveWorker"), Role::LutOnly},
        {QStringLiteral("Level"), QStringLiteral("levels/title"), QStringLiteral("FilterLevelWorker"), Role::LutOnly},
        {QStringLiteral("HueSaturatioin"), QStringLiteral("color/huesaturation"),
         QStringLiteral("FilterHueSaturationWorker"), Role::LutOnly},
        {QStringLiteral("SelectiveColor"), QStringLiteral("filter/selectivecolor"),
         QStringLiteral("FilterSelectiveColorWorker"), Role::LutOnly},
        {QStringLiteral("Sharpen"), QStringLiteral("filter/sharpen"), QStringLiteral("FilterSharpenWorker"),
         Role::RealOnly},
        {QStringLiteral("Fill"), QStringLiteral("filter/colorfill"), QStringLiteral("FilterFillWorker"), Role::LutOnly},
        {QStringLiteral("FilmGrain"), QStringLiteral("filter/filmgrain"), QStringLiteral("FilterFilmGrainWorker"),
         Role::RealOnly},
        {QStringLiteral("GradientFill"), QStringLiteral("filter/gradientfill"),
         QStringLiteral("FilterGradientFillWorker"), Role::RealOnly},
        {QStringLiteral("GradientMap"), QStringLiteral("filter/gradientmap"),
         QStringLiteral("FilterGradientMapWorker"), Role::LutOnly},
        {QStringLiteral("Vignette"), QStringLiteral("filter/vignette"), QStringLiteral("FilterVignetteWorker"),
         Role::RealOnly},
        {QStringLiteral("ChannelMixer"), QStringLiteral("filter/channelmixer"),
         QStringLiteral("FilterChannelMixerWorker"), Role::LutOnly},
        {QStringLiteral("ColorBalance"), QStringLiteral("filter/colorbalance"),
         QStringLiteral("FilterColorBalanceWorker"), Role::LutOnly},
        {QStringLiteral("BWAdjust"), QStringLiteral("filter/bw"), QStringLiteral("FilterBWAdjustWorker"),
         Role::LutOnly},
        {QStringLiteral("Color"), QStringLiteral("color/title"), QStringLiteral("FilterColorWorker"),
         Role::LutAndReal},
    };
    return table;
}

// Returns false, with out untouched, for a chain that is too long. Otherwise out gets one element
// per element of chain, in order; an element that is no map, has an unknown id or has no parameter
// map goes through unchanged. The two lists must be different objects, because out is cleared
// before chain is read.
bool FilterPresetWorker::boundedChain(const QVariantList &chain, QVariantList &out)
{
    if (chain.size() > kMaxEntries)
        return false;
    QHash<QString, FilterParamSpec> specs;
    for (const FilterPresetTool &tool : tools()) {
        // The worker is needed just for its spec and is deleted at the end of each pass.
        const std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(tool.workerClass));
        if (worker)
            specs.insert(tool.id, worker->parameterSpec());
    }
    out.clear();
    out.reserve(chain.size());
    for (const QVariant &element : chain) {
        if (element.type() != QVariant::Map) {
            out << element;
            continue;
        }
        QVariantMap entry = element.toMap();
        const auto spec = specs.constFind(entry.value(kId).toString());
        const QVariant parameters = entry.value(kParameters);
        if (spec != specs.constEnd() && parameters.type() == QVariant::Map)
            entry.insert(kParameters, spec->bounded(parameters.toMap()));
        out << entry;
    }
    return true;
}

FilterPresetWorker::FilterPresetWorker()
{
    for (const FilterPresetTool &tool : tools()) {
        if (FilterWorker *worker = FilterWorkerRegistry::create(tool.workerClass))
            mWorkers.insert(tool.id, worker);
    }
}

FilterPresetWorker::~FilterPresetWorker()
{
    qDeleteAll(mWorkers);
}

QImage FilterPresetWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    const QVariantList chain = parameters.value(kFilterList).toList();
    int start = parameters.value(kStartIndex).toInt();
    const QVariantList pointers = parameters.value(kImagePtrList).toList();

    // The stage images are read and written only when every entry has one.
    bool cached = !pointers.isEmpty() && pointers.size() >= chain.size();
    for (int i = 0; cached && i < chain.size(); ++i)
        cached = imageAt(pointers, i) != nullptr;

    QImage result = image;
    // With start 3 the run takes up image 2, the result of entry 2, and skips entries 0 to 2. A
    // start outside 1 to size - 1, or an incomplete image list, means a full run from the given
    // image.
    if (cached && start > 0 && start < chain.size())
        result = imageAt(pointers, start - 1)->copy();
    else
        start = 0;

    // The workers outlive a run, so all are reset first, whether or not the chain names them.
    for (FilterWorker *worker : qAsConst(mWorkers))
        worker->reset(QVariant());

    for (int i = start; i < chain.size(); ++i) {
        const QVariantMap entry = chain.at(i).toMap();
        FilterWorker *worker = mWorkers.value(entry.value(kId).toString());
        if (worker) {
            worker->setController(controller());
            const QVariantMap stepParameters = worker->parameterSpec().bounded(entry.value(kParameters).toMap());
            const QImage out = worker->processImage(result, stepParameters, progressStart, progressEnd);
            // A null output drops the step: the next one continues from the last good image.
            if (!out.isNull())
                result = out;
        }
        // Stored for an unknown id or a null output too, so that each stage passed can serve as
        // the starting point of a later run.
        if (cached)
            *imageAt(pointers, i) = result;
        if (isAborted())
            break;
    }
    return result;
}

LV_FILTER_WORKER(FilterPresetWorker);

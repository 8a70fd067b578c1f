/*
 * Runs a chain of filters directly on the picture, each step working on the output of the one
 * before, with one long-lived worker per entry of tools(). The same table supplies the workers of
 * a Filter3DlutManagerWorker and the parameter limits of boundedChain, so ids mean the same in all
 * three. Given a list of stage images, processImage stores the result after each entry there and
 * can start a later run from one of them.
 */
#include "FilterPresetWorker.h"

#include "FilterBatchParameter.h"
#include "FilterWorkerRegistry.h"

#include <memory>

namespace {

using Role = Filter3DLutWorkerItem::LutWorkerType;

const QString kFilterListKey = QStringLiteral("filterList");
const QString kStartIndex = QStringLiteral("_presetStartIndex");
const QString kImagePtrList = QStringLiteral("_presetImagePtrList");
const QString kId = QStringLiteral("id");
const QString kParameters = QStringLiteral("parameters");

QImage *imageAt(const QVariantList &pointers, int index)
{
    // The images belong to the caller. An element that holds no void pointer gives null; the index
    // must be in range.
    return static_cast<QImage *>(pointers.at(index).value<void *>());
}

// The bounds of a step's parameters: the worker's own, or else those of the rows it
// offers the batch editor (the colour worker's sliders and level choices), which
// are the ranges of its panel.
FilterParamSpec stepSpec(const FilterWorker &worker)
{
    // A worker that has a specification of its own is not asked for its batch rows at all.
    FilterParamSpec spec = worker.parameterSpec();
    if (!spec.isEmpty())
        return spec;
    const QList<FilterBatchParameter *> rows = worker.createBatchParameterList();
    for (const FilterBatchParameter *row : rows) {
        if (const auto *slider = dynamic_cast<const FilterBatchSliderParameter *>(row)) {
            spec.addInt(slider->name(), slider->defaultValue(), slider->minValue(), slider->maxValue());
        } else if (const auto *combo = dynamic_cast<const FilterBatchComboParameter *>(row)) {
            // Both bounds start at 0, so the range includes the default of 0 given below: the
            // values 2, 3 and 5 give 0 to 5, and -1 and 1 give -1 to 1.
            int low = 0, high = 0;
            // A single value that is not an int, or an empty list, keeps the whole row out of the
            // specification.
            bool numbers = !combo->valueList().isEmpty();
            for (const FilterBatchComboParameter::Entry &entry : combo->valueList()) {
                numbers = numbers && entry.second.type() == QVariant::Int;
                low = qMin(low, entry.second.toInt());
                high = qMax(high, entry.second.toInt());
            }
            if (numbers)
                spec.addInt(combo->name(), 0, low, high);
        }
    }
    // The rows were made for this call and are owned here; the specification must be filled before
    // they go.
    qDeleteAll(rows);
    return spec;
}

} // namespace

const QVector<FilterPresetTool> &FilterPresetWorker::tools()
{
    // Chains find their worker by the exact text of the id, so changing one would make existing
    // chains skip that step. The role matters only to Filter3DlutManagerWorker; the plain run in
    // processImage does not look at it.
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

void FilterPresetWorker::addToolWorkers(Filter3DlutManagerWorker &manager)
{
    for (const FilterPresetTool &tool : tools()) {
        // A class that the registry cannot create is left out, and its id then acts like an
        // unknown one. The manager takes over the worker.
        if (FilterWorker *worker = FilterWorkerRegistry::create(tool.workerClass))
            manager.addWorker(tool.id, worker, tool.role);
    }
}

bool FilterPresetWorker::boundedChain(const QVariantList &chain, QVariantList &out)
{
    // A chain that is too long is refused before out is touched.
    if (chain.size() > kMaxEntries)
        return false;
    // The workers made here serve only to read their limits and are deleted within the loop. This
    // happens on every call.
    QHash<QString, FilterParamSpec> specs;
    for (const FilterPresetTool &tool : tools()) {
        const std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(tool.workerClass));
        if (worker)
            specs.insert(tool.id, stepSpec(*worker));
    }
    // Cleared before the chain is read, so chain and out must be different lists.
    out.clear();
    out.reserve(chain.size());
    for (const QVariant &element : chain) {
        // Elements that are not maps are passed on rather than dropped, so each entry keeps its
        // index.
        if (element.type() != QVariant::Map) {
            out << element;
            continue;
        }
        QVariantMap entry = element.toMap();
        const auto spec = specs.constFind(entry.value(kId).toString());
        const QVariant parameters = entry.value(kParameters);
        // Entries with an unknown id, or with parameters that are not a map, are passed on as they
        // are.
        if (spec != specs.constEnd() && parameters.type() == QVariant::Map)
            entry.insert(kParameters, spec->bounded(parameters.toMap()));
        out << entry;
    }
    return true;
}

FilterPresetWorker::FilterPresetWorker()
{
    // Both maps are filled together under the same ids, so a worker found in processImage has its
    // limits in mSpecs.
    for (const FilterPresetTool &tool : tools()) {
        if (FilterWorker *worker = FilterWorkerRegistry::create(tool.workerClass)) {
            mWorkers.insert(tool.id, worker);
            mSpecs.insert(tool.id, stepSpec(*worker));
        }
    }
}

FilterPresetWorker::~FilterPresetWorker()
{
    qDeleteAll(mWorkers);
}

QImage FilterPresetWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                        int progressEnd)
{
    const QVariantList chain = parameters.value(kFilterListKey).toList();
    int start = parameters.value(kStartIndex).toInt();
    const QVariantList pointers = parameters.value(kImagePtrList).toList();

    // The stage images are read and written only when every entry has one.
    bool cached = !pointers.isEmpty() && pointers.size() >= chain.size();
    for (int i = 0; cached && i < chain.size(); ++i)
        cached = imageAt(pointers, i) != nullptr;

    QImage result = image;
    // A start index of 3 takes the image stored after entry 2 and runs from entry 3 on. An index
    // of 0, one past the last entry, or a run without stage images starts at the first entry with
    // the given image. The copy has pixels of its own, apart from the caller's stage image.
    if (cached && start > 0 && start < chain.size())
        result = imageAt(pointers, start - 1)->copy();
    else
        start = 0;

    // The workers live on between runs, so each is reset before it meets a possibly different
    // picture.
    for (FilterWorker *worker : qAsConst(mWorkers))
        worker->reset(QVariant());

    for (int i = start; i < chain.size(); ++i) {
        const QVariantMap entry = chain.at(i).toMap();
        const QString id = entry.value(kId).toString();
        FilterWorker *worker = mWorkers.value(id);
        if (worker) {
            worker->setController(controller());
            // Bounded here as well, since a chain can arrive without having gone through
            // boundedChain.
            const QVariantMap stepParameters = mSpecs.value(id).bounded(entry.value(kParameters).toMap());
            const QImage out = worker->processImage(result, stepParameters, progressStart, progressEnd);
            if (!out.isNull())
                result = out;
        }
        // Written for skipped entries too, with the unchanged picture, so that a later run can
        // start after any entry.
        if (cached)
            *imageAt(pointers, i) = result;
        // Checked after each entry; an aborted run returns what the steps so far have made.
        if (isAborted())
            break;
    }
    return result;
}

LV_FILTER_WORKER(FilterPresetWorker);

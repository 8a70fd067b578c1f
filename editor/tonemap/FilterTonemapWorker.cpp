#include "FilterTonemapWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterTonemappingEngine.h"
#include "FilterWorkerRegistry.h"
#include "Lut3D.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The operator ids whose tables the engine holds.
const char *const kTonemapOperatorIds[] = {
    "reinhard05", "reinhard02", "drago",       "ashikhmin", "pattanaik00", "mai",
    "durand",     "fattal02",   "ferradans11", "mantiuk06", "laplacian",
};

// The longest "type" text kept from outside.
constexpr int kTypeLength = 16;

// The cache key entry that names the photo a result was made from.
const QString kSourceKey = QStringLiteral("&&_tonemap_source_");
const QString kCacheName = QStringLiteral("tonemap");

// One kernel over the rows of src, writing dst.
void runRows(FilterWorker *worker, const char *kernel, const QVariantMap &keys, const QImage &src, QImage &dst,
             const QPair<double, double> &range)
{
    FilterThreadWorkerReq req;
    req.name = QString::fromLatin1(kernel);
    req.setImages(src, dst);
    worker->runThreadWorkerY(&req, keys, true, int(range.first), int(range.second));
}

// The pixels of from into to, of the same size and format.
void copyPixels(const QImage &from, QImage &to)
{
    const qsizetype bytes = qsizetype(from.width()) * 4;
    if (from.bytesPerLine() == to.bytesPerLine()) {
        std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
        return;
    }
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), size_t(bytes));
}

} // namespace

FilterTonemapWorker::FilterTonemapWorker() = default;

FilterTonemapWorker::~FilterTonemapWorker() = default;

const QList<ProgressUtil::ProgressData> &FilterTonemapWorker::stageList()
{
    static const QList<ProgressUtil::ProgressData> stages = {
        ProgressUtil::ProgressData("prepare", 800),
        ProgressUtil::ProgressData("tonemap", 40),
        ProgressUtil::ProgressData("lut3d", 800),
        ProgressUtil::ProgressData("amount", 2),
    };
    return stages;
}

QStringList FilterTonemapWorker::lastStages() const
{
    QMutexLocker lock(&mMutex);
    return mLastStages;
}

void FilterTonemapWorker::reset(const QVariant &)
{
    QMutexLocker lock(&mMutex);
    mCache.clear();
}

FilterParamSpec FilterTonemapWorker::parameterSpec() const
{
    // The keys of every table, one declaration per name: a name with an integer
    // range in one table and a real one in another is real, its bounds the
    // widest of all.
    QVector<FilterParamSpec::Key> keys;
    for (const char *id : kTonemapOperatorIds) {
        const FilterParamSpec spec = FilterTonemappingEngine::tonemapParamSpec(QString::fromLatin1(id));
        for (const FilterParamSpec::Key &key : spec.keys()) {
            if (key.name == QLatin1String("type"))
                continue;
            auto it = std::find_if(keys.begin(), keys.end(),
                                   [&key](const FilterParamSpec::Key &k) { return k.name == key.name; });
            if (it == keys.end()) {
                keys.append(key);
                continue;
            }
            if (it->type != key.type && (it->type == FilterParamSpec::Type::Int || key.type == FilterParamSpec::Type::Int)
                && (it->type == FilterParamSpec::Type::Real || key.type == FilterParamSpec::Type::Real))
                it->type = FilterParamSpec::Type::Real;
            it->minimum = std::min(it->minimum, key.minimum);
            it->maximum = std::max(it->maximum, key.maximum);
        }
    }
    FilterParamSpec spec;
    for (const FilterParamSpec::Key &key : keys) {
        if (key.name == QLatin1String("amount"))
            continue;
        switch (key.type) {
        case FilterParamSpec::Type::Bool:
            spec.addBool(key.name, key.defaultValue.toBool());
            break;
        case FilterParamSpec::Type::Int:
            spec.addInt(key.name, key.defaultValue.toInt(), int(key.minimum), int(key.maximum));
            break;
        case FilterParamSpec::Type::Real:
            spec.addReal(key.name, key.defaultValue.toDouble(), key.minimum, key.maximum);
            break;
        default:
            break;
        }
    }
    spec.addInt(QStringLiteral("amount"), 100, 0, 100);
    spec.addText(QStringLiteral("type"), QString(), kTypeLength);
    return spec;
}

QImage FilterTonemapWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    if (image.isNull())
        return QImage();
    // The kernels read 32-bit premultiplied words.
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();

    const QString type = parameters.value(QStringLiteral("type")).toString();
    // Only the operators of the engine's tables run, and only once built; any
    // other id (empty, of another version) leaves the photo as it is.
    const FilterTonemappingEngine::Operator *op = FilterTonemappingEngine::tonemapParams(type).isEmpty()
                                                      ? nullptr
                                                      : FilterTonemappingEngine::findOperator(type);
    if (!op || !op->run) {
        QMutexLocker lock(&mMutex);
        mLastStages.clear();
        return source.copy();
    }

    // The operator's own bounds, narrower than the declaration's for some keys.
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(type).bounded(parameters);
    const int amount = p.contains(QStringLiteral("amount")) ? p.value(QStringLiteral("amount")).toInt() : 100;
    const bool skintones = p.value(QStringLiteral("skintones")).toBool();
    const bool bluetones = p.value(QStringLiteral("bluetones")).toBool();

    QVariantMap cacheKey = p;
    cacheKey.remove(QStringLiteral("amount"));
    cacheKey.insert(kSourceKey, source.cacheKey());
    QImage result;
    {
        QMutexLocker lock(&mMutex);
        result = mCache.get(kCacheName, cacheKey, source.size());
    }
    const bool hit = !result.isNull();

    ProgressUtil::ProgressHelper plan(progressStart, progressEnd);
    QStringList stages;
    for (const ProgressUtil::ProgressData &stage : stageList()) {
        const QByteArray &name = stage.name;
        if (name == "amount" && amount == 100)
            continue;
        if (name == "lut3d" && (!op->onLookupImage || hit))
            continue;
        if (name == "tonemap" && hit)
            continue;
        if (name == "prepare" && (!op->statistics || !op->onLookupImage || hit))
            continue;
        plan.add(name.constData(), stage.weight);
        stages << QString::fromLatin1(name);
    }
    plan.analyze();
    {
        QMutexLocker lock(&mMutex);
        mLastStages = stages;
    }

    if (!hit) {
        result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return source.copy();
        FilterTonemappingEngine engine(this);
        engine.amount = 100;
        engine.skintones = skintones;
        engine.bluetones = bluetones;
        const QPair<double, double> tonemap = plan.range("tonemap");
        engine.setProgress(int(tonemap.first), int(tonemap.second));
        if (op->onLookupImage) {
            const QImage hald = Lut3D::generateHaldImage();
            QImage mapped = hald.copy();
            QVariantMap statistics;
            if (op->statistics) {
                FilterTonemappingEngine measuring(this);
                const QPair<double, double> prepare = plan.range("prepare");
                measuring.setProgress(int(prepare.first), int(prepare.second));
                statistics = op->statistics(measuring, source, p);
            }
            if (isAborted())
                return source.copy();
            op->run(engine, hald, mapped, p, statistics);
            if (isAborted())
                return source.copy();
            auto table = std::make_unique<Lut3D>();
            table->loadFromHaldimage(mapped);
            runRows(this, "Lut3D", {{QStringLiteral("lut"), bandAddress(table.get())}}, source, result,
                    plan.range("lut3d"));
        } else {
            op->run(engine, source, result, p, QVariantMap());
        }
        if (isAborted())
            return source.copy();
        QMutexLocker lock(&mMutex);
        mCache.add(kCacheName, 0, cacheKey, result, QSize());
    }

    if (amount != 100) {
        // Written into the worker's own copy: the cache keeps the pure result. The
        // copy goes into a recycled buffer, whose pages are already mapped (a
        // detach would fault in every page of a new one).
        QImage own = ImageUtil::newImage(result.size(), QImage::Format_ARGB32_Premultiplied);
        if (own.isNull())
            return source.copy();
        copyPixels(result, own);
        // Moved, not copied: a second reference would make the band set-up detach
        // the buffer, a second full copy into fresh pages.
        result = std::move(own);
        runRows(this, "TonemapAmount", {{QStringLiteral("amount"), amount}}, source, result, plan.range("amount"));
        if (isAborted())
            return source.copy();
    }
    // The last band's own report may still be on its way, and a hit without a
    // blend runs no band at all.
    progressChanged(progressEnd);
    return result;
}

LV_FILTER_WORKER(FilterTonemapWorker);

/*
 * Applies colour tables to images: one worker loads its table from a file, the other bakes a chain
 * of filters into one by running them on a Hald image. Both hand the table to the "Lut3D" kernel
 * through runLut3D. Because the chain runs in two passes, the baked colour steps reach the photo
 * after all photo steps, wherever they stand in the list.
 */
#include "Filter3DlutWorker.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "Lut3D.h"

namespace {

// The table over the rows of src into dst.
void runLut3D(FilterWorker *worker, const Lut3D &table, const QImage &src, QImage &dst, int from, int to)
{
    // The kernel gets the table by address, so the table and both images must stay alive and
    // unchanged until the call below returns.
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Lut3D");
    req.setImages(src, dst);
    worker->runThreadWorkerY(&req, {{QStringLiteral("lut"), bandAddress(&table)}}, true, from, to);
}

} // namespace

QImage Filter3DlutWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                       int progressEnd)
{
    const QString path = parameters.value(QStringLiteral("lutpath")).toString();
    const bool hald = parameters.value(QStringLiteral("hald")).toBool();
    const QImage source = hald ? Lut3D::generateHaldImage() : image;
    // Cleared before the path is looked at, so a run without a path counts as no failure.
    // mLoadError keeps its older text and has a meaning only while this flag is set.
    mLoadFailed = false;
    Lut3D table;
    if (path.isEmpty())
        return source;
    if (!table.load(path)) {
        {
            // The text is stored before the flag is raised, so a thread that sees the flag also
            // finds the reason for this failure.
            QMutexLocker lock(&mErrorLock);
            mLoadError = table.errorText();
        }
        mLoadFailed = true;
        return source;
    }
    table.resize(Lut3D::kMaxSize);
    QImage result = ImageUtil::newImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    // Running out of memory answers null, unlike an unreadable file, which answers the source.
    if (result.isNull())
        return QImage();
    runLut3D(this, table, source, result, progressStart, progressEnd);
    return result;
}

QString Filter3DlutWorker::lastLoadError() const
{
    QMutexLocker lock(&mErrorLock);
    return mLoadError;
}

Filter3DlutManagerWorker::~Filter3DlutManagerWorker()
{
    for (const Filter3DLutWorkerItem &item : qAsConst(mWorkers))
        delete item.worker;
}

void Filter3DlutManagerWorker::addWorker(const QString &name, FilterWorker *worker,
                                         Filter3DLutWorkerItem::LutWorkerType type)
{
    const auto it = mWorkers.constFind(name);
    // Adding the same worker again may only change its type, so it must not be deleted here. A
    // worker may stand under one name only, as the destructor deletes one per entry.
    if (it != mWorkers.constEnd() && it->worker != worker)
        delete it->worker;
    mWorkers.insert(name, Filter3DLutWorkerItem{worker, type});
}

FilterWorker *Filter3DlutManagerWorker::getWorker(const QString &name) const
{
    // An unknown name gives a default item and so null. The worker stays owned by this object.
    return mWorkers.value(name).worker;
}

QImage Filter3DlutManagerWorker::processImage(const QImage &image, const QVariantMap &parameters,
                                              int progressStart, int progressEnd)
{
    if (mResetWorkersOnRun) {
        for (const Filter3DLutWorkerItem &item : qAsConst(mWorkers)) {
            if (item.worker)
                item.worker->reset(QVariant());
        }
    }
    // Shared, not copied: each photo step gives a new image.
    QImage working = image;
    QImage hald = Lut3D::generateHaldImage();
    const QVariantList chain = parameters.value(QStringLiteral("filterList")).toList();

    struct Step
    {
        Filter3DLutWorkerItem item;
        QVariantMap parameters;
        bool valid = false;
    };
    QVector<Step> steps;
    steps.reserve(chain.size());
    for (const QVariant &element : chain) {
        const QVariantMap map = element.toMap();
        Step step;
        step.parameters = map.value(QStringLiteral("parameters")).toMap();
        const auto it = mWorkers.constFind(map.value(QStringLiteral("id")).toString());
        if (!step.parameters.isEmpty() && it != mWorkers.constEnd() && it->worker) {
            step.item = *it;
            step.valid = true;
        }
        // Steps without effect stay in the list too, and so still take their share of the progress
        // range.
        steps.append(step);
    }

    // The colour steps on the Hald image; this pass reports no progress.
    for (const Step &step : qAsConst(steps)) {
        if (!step.valid || step.item.type == Filter3DLutWorkerItem::RealOnly)
            continue;
        QVariantMap p = step.parameters;
        if (step.item.type == Filter3DLutWorkerItem::LutAndReal)
            p.insert(QStringLiteral("lut3dmode"), QStringLiteral("hald"));
        // The step's input is the Hald image, so the photo as it came in, before any photo step,
        // goes along by address.
        p.insert(QStringLiteral("orgImage"), bandAddress(&image));
        step.item.worker->setController(controller());
        const QImage out = step.item.worker->processImage(hald, p, progressStart, progressStart);
        if (!out.isNull())
            hald = out;
    }

    // The photo steps, each an equal share of the range; one more share for the table.
    const double share = double(progressEnd - progressStart) / (steps.size() + 1);
    // For 0 to 100 and three entries a share is 25: the entries cover 0 to 75 and the table 75 to
    // 100. The position stays a double so that rounding down does not add up over the steps.
    double position = progressStart;
    for (const Step &step : qAsConst(steps)) {
        if (step.valid && step.item.type != Filter3DLutWorkerItem::LutOnly) {
            QVariantMap p = step.parameters;
            if (step.item.type == Filter3DLutWorkerItem::LutAndReal)
                p.insert(QStringLiteral("lut3dmode"), QStringLiteral("real"));
            step.item.worker->setController(controller());
            const QImage out = step.item.worker->processImage(working, p, int(position), int(position + share));
            if (!out.isNull())
                working = out;
            progressChanged(int(position + share));
        }
        position += share;
    }

    Lut3D table;
    QImage result = working;
    // If no table can be read from the Hald image, the result of the photo steps is returned
    // without the colour steps.
    if (table.loadFromHaldimage(hald)) {
        result = ImageUtil::newImage(working.size(), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return QImage();
        runLut3D(this, table, working, result, int(position), progressEnd);
    }
    progressChanged(progressEnd);
    return result;
}

LV_FILTER_WORKER(Filter3DlutWorker);
LV_FILTER_WORKER(Filter3DlutManagerWorker);

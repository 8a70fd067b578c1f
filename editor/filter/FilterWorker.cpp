/*
 * Cuts a kernel request into band maps and hands it to the controller, which blocks until the
 * bands are done. The X, Y, YX and N splitters set the progress range and pick the length to
 * divide, _splitBands fills the bands and runThreadWorker dispatches them. Without a controller
 * the thread count is 1 and dispatches do nothing. The other methods are default answers for
 * subclasses to override, and the code that owns the preset and turns its levels into menu
 * actions.
 */
#include "FilterWorker.h"

#include "FilterBatchParameter.h"
#include "FilterWorkerController.h"
#include "FilterWorkerPreset.h"

#include <QAction>
#include <QVector>

FilterWorker::FilterWorker() = default;

FilterWorker::~FilterWorker()
{
    delete mPreset;
}

QImage FilterWorker::prepareSourceImage(const QImage &image)
{
    // QImage shares its pixels, so returning the image itself copies none.
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QSize FilterWorker::resultSize(const QSize &) const
{
    return QSize();
}

void FilterWorker::reset(const QVariant &)
{
}

QSize FilterWorker::presetImageSize() const
{
    // Without a preset this is 0 x 0, which QSize counts as valid though empty, unlike the invalid
    // QSize() of resultSize.
    return mPreset ? mPreset->imageSize() : QSize(0, 0);
}

void FilterWorker::setPresetImageSize(const QSize &size)
{
    if (mPreset)
        mPreset->setImageSize(size);
}

ActionProperty FilterWorker::presetActionProperty() const
{
    return ActionProperty();
}

QList<FilterBatchParameter *> FilterWorker::createBatchParameterList() const
{
    return {};
}

ActionProperty FilterWorker::actionPropertyFromBatchParameter(const QList<FilterBatchParameter *> &) const
{
    return ActionProperty();
}

FilterParamSpec FilterWorker::parameterSpec() const
{
    return FilterParamSpec();
}

void FilterWorker::setPreset(FilterWorkerPreset *preset)
{
    // Setting the current preset again must not reach the delete, or mPreset would point at a
    // freed object.
    if (preset == mPreset)
        return;
    delete mPreset;
    mPreset = preset;
}

void FilterWorker::resetPreset()
{
    if (mPreset)
        mPreset->reset();
}

void FilterWorker::progressChanged(int value)
{
    if (mController)
        mController->emitProgressChanged(value);
}

bool FilterWorker::isAborted() const
{
    return mController && mController->isAborted();
}

int FilterWorker::threadCount() const
{
    return mController ? mController->threadCount() : 1;
}

void FilterWorker::runThreadWorker(FilterThreadWorkerReq *req)
{
    // Nothing is dispatched here, so the destination pixels stay as they were.
    if (req->bandCount <= 0 || !mController)
        return;
    mController->runThreadWorker(req);
}

// Computes the band borders first, then writes one map for each neighbouring pair. A length of
// zero or less leaves fewer than two borders, so bandCount is not positive and the caller skips
// the dispatch.
bool FilterWorker::_splitBands(FilterThreadWorkerReq *req, const QVariantMap &common, int length,
                               const QString &startKey, const QString &endKey, int pass, int lineBlock) const
{
    const int threads = threadCount();
    req->bands.clear();
    // Band i covers [bounds[i], bounds[i + 1]).
    QVector<int> bounds;
    // For length 100, lineBlock 8 and 4 threads there are 13 blocks, dealt out as 4, 3, 3 and 3,
    // which puts the borders at 0, 32, 56, 80 and 100.
    if (lineBlock > 1) {
        // The blocks dealt out evenly, the first bands taking one more.
        const int blocks = length > 0 ? (length - 1) / lineBlock + 1 : 0;
        const int count = qMin(threads, blocks);
        for (int i = 0, block = 0; i <= count; ++i) {
            // The last block may be short, so its end is cut to length: 104 becomes 100 in the
            // example.
            bounds.append(qMin(length, block * lineBlock));
            // With no blocks count is 0 and the loop still runs once; qMax keeps that pass from
            // dividing by zero.
            block += blocks / qMax(1, count) + (i < blocks % qMax(1, count) ? 1 : 0);
        }
    } else {
        // The last band takes the remainder: 10 units on 4 threads give the borders 0, 2, 4, 6 and
        // 10. With fewer units than threads each unit is a band of its own, so 3 units on 4
        // threads make 3 bands.
        const int q = length / threads;
        const int step = q < 1 ? 1 : q;
        const int count = q < 1 ? length : threads;
        for (int i = 0; i <= count; ++i)
            bounds.append(i == count ? length : i * step);
    }
    req->bandCount = bounds.size() - 1;
    if (req->bandCount <= 0)
        return false;
    for (int i = 0; i < req->bandCount; ++i) {
        // The band's own keys go in after the common ones and replace entries of the same name.
        QVariantMap band = common;
        band.insert(QStringLiteral("threadIndex"), i);
        // Pass 0 stands for a single-pass split, whose maps get no "pass" key from here.
        if (pass > 0)
            band.insert(QStringLiteral("pass"), pass);
        band.insert(startKey, bounds.at(i));
        band.insert(endKey, bounds.at(i + 1));
        req->bands.append(band);
    }
    return true;
}

void FilterWorker::runThreadWorkerX(FilterThreadWorkerReq *req, const QVariantMap &common, bool bySource,
                                    int progressStart, int progressEnd)
{
    req->progressStart = progressStart;
    req->progressEnd = progressEnd;
    if (_splitBands(req, common, bySource ? req->srcWidth : req->dstWidth, QStringLiteral("startX"),
                    QStringLiteral("endX"), 0))
        runThreadWorker(req);
}

void FilterWorker::runThreadWorkerY(FilterThreadWorkerReq *req, const QVariantMap &common, bool bySource,
                                    int progressStart, int progressEnd)
{
    req->progressStart = progressStart;
    req->progressEnd = progressEnd;
    if (_splitBands(req, common, bySource ? req->srcHeight : req->dstHeight, QStringLiteral("startY"),
                    QStringLiteral("endY"), 0))
        runThreadWorker(req);
}

void FilterWorker::runThreadWorkerYX(FilterThreadWorkerReq *req, const QVariantMap &common, bool bySource,
                                     int progressStart, int progressEnd, int lineBlock)
{
    // The rows get the first half of the progress range and the columns the rest: 10 to 25 splits
    // at 17.
    const int mid = progressStart + (progressEnd - progressStart) / 2;
    req->progressStart = progressStart;
    req->progressEnd = mid;
    if (_splitBands(req, common, bySource ? req->srcHeight : req->dstHeight, QStringLiteral("startY"),
                    QStringLiteral("endY"), 1, lineBlock))
        runThreadWorker(req);
    req->progressStart = mid;
    req->progressEnd = progressEnd;
    // The row dispatch has returned by now, so the bands can be refilled in the same request and
    // the column pass can read what any row band wrote.
    if (_splitBands(req, common, bySource ? req->srcWidth : req->dstWidth, QStringLiteral("startX"),
                    QStringLiteral("endX"), 2, lineBlock))
        runThreadWorker(req);
}

void FilterWorker::runThreadWorkerN(FilterThreadWorkerReq *req, const QVariantMap &common, int count,
                                    int progressStart, int progressEnd)
{
    req->progressStart = progressStart;
    req->progressEnd = progressEnd;
    if (_splitBands(req, common, count, QStringLiteral("startN"), QStringLiteral("endN"), 0))
        runThreadWorker(req);
}

QList<QAction *> FilterWorker::createPresetQActionList(QObject *parent, const QString &action,
                                                       const QString &actionName, int flags) const
{
    QList<QAction *> list;
    if (!mPreset || mPreset->count() == 0)
        return list;
    const bool useLongName = flags & 1;
    for (int i = 0; i < mPreset->count(); ++i) {
        // A separator goes in front of its level's action, so positions in the list can run ahead
        // of level numbers; the "_level" property below keeps the real one.
        if (mPreset->hasSeparator(i)) {
            auto *separator = new QAction(parent);
            separator->setSeparator(true);
            separator->setEnabled(false);
            list.append(separator);
        }
        // The level must be set before presetActionProperty is asked, so that an override reading
        // the preset's current level answers for level i.
        mPreset->setLevel(i);
        ActionProperty property = presetActionProperty();
        property.setAction(action);
        property.setActionName(actionName);
        auto *qaction = new QAction(mPreset->levelName(i, useLongName), parent);
        qaction->setData(QVariant::fromValue(property));
        qaction->setEnabled(mPreset->levelEnabled(i));
        qaction->setProperty("_level", i);
        list.append(qaction);
    }
    return list;
}

ActionProperty FilterWorker::presetActionPropertyFromQAction(QAction *qaction)
{
    if (!qaction)
        return ActionProperty();
    const QVariant data = qaction->data();
    // Actions without an ActionProperty as data, such as the separators made above, give a default
    // one.
    if (data.canConvert<ActionProperty>())
        return data.value<ActionProperty>();
    return ActionProperty();
}

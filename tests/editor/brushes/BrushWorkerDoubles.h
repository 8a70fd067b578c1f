// A filter worker that records what it is handed, entered under a worker's class
// name for the life of a ScopedWorker, which puts back what was entered there
// before (or keeps the name empty, for a build without the worker).
#pragma once

#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"

#include <memory>

namespace BrushTest {

// What the last run of the recording workers of one ScopedWorker received.
struct WorkerRecord
{
    int runs = 0;
    QSize imageSize;
    QVariantMap parameters;
    bool hadController = false;
};

// Hands its input back unchanged (premultiplied), or a null image when told to.
class RecordingWorker : public FilterWorker
{
public:
    RecordingWorker(std::shared_ptr<WorkerRecord> record, bool giveNothing)
        : mRecord(std::move(record)), mGiveNothing(giveNothing)
    {
    }
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        ++mRecord->runs;
        mRecord->imageSize = image.size();
        mRecord->parameters = parameters;
        mRecord->hadController = controller() != nullptr;
        return mGiveNothing ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

private:
    std::shared_ptr<WorkerRecord> mRecord;
    bool mGiveNothing;
};

class ScopedWorker
{
public:
    enum Kind { Recording, GivingNothing, Absent };

    explicit ScopedWorker(const QString &className, Kind kind = Recording)
        : mName(className), mPrevious(FilterWorkerRegistry::constructor(className))
    {
        FilterWorkerRegistry::remove(mName);
        if (kind == Absent)
            return;
        std::shared_ptr<WorkerRecord> shared = record;
        const bool nothing = kind == GivingNothing;
        FilterWorkerRegistry::add(mName, [shared, nothing](const QVariant &) -> FilterWorker * {
            return new RecordingWorker(shared, nothing);
        });
    }
    ~ScopedWorker()
    {
        FilterWorkerRegistry::remove(mName);
        if (mPrevious)
            FilterWorkerRegistry::add(mName, mPrevious);
    }
    ScopedWorker(const ScopedWorker &) = delete;
    ScopedWorker &operator=(const ScopedWorker &) = delete;

    std::shared_ptr<WorkerRecord> record = std::make_shared<WorkerRecord>();

private:
    QString mName;
    FilterWorkerRegistry::Constructor mPrevious;
};

} // namespace BrushTest

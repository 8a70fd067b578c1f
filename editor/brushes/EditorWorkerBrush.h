#pragma once

#include "EditorBrush.h"

#include <memory>

class CoSliderBox;
class FilterWorker;

// A filter brush whose pixels come from one filter worker, taken by class name from
// FilterWorkerRegistry when the brush is made and owned until it dies. Brushes of
// this kind are offered only while their worker is entered (workerAvailable), so a
// build without the worker has no such brush. The worker serves one job at a time:
// the engine runs the jobs of a brush one after another.
class EditorWorkerBrush : public EditorBrush
{
    Q_OBJECT

public:
    explicit EditorWorkerBrush(const QString &workerClass);
    ~EditorWorkerBrush() override;

    QString workerClass() const { return mWorkerClass; }
    // Null when nothing was entered under the class name.
    FilterWorker *worker() const { return mWorker.get(); }
    static bool workerAvailable(const QString &workerClass);
    // The worker's caches of the picture go with it.
    void release() override;

    // A value read from a configuration or a stored parameter map as an integer held
    // to low .. high; fallback when it is no integer at all.
    static int boundedValue(const QVariant &value, int low, int high, int fallback);

protected:
    // An integer bar slider of the brush pages: low .. high at value, prefix before
    // it, reporting only where the user lets go.
    static CoSliderBox *createSlider(QWidget *parent, const QString &prefix, int low, int high, int value);
    // Runs the worker on image with the job's controller and progress range; the
    // parameters are held to the worker's own bounds first, as the filter
    // controller does for a job of its own. Null without a worker.
    QImage runWorker(const QImage &image, const QVariantMap &parameters, int progressStart, int progressEnd);
    // Filters rect of source together with margin pixels of its surroundings (fewer
    // where the photo ends) and crops them away again, so that neighbouring blocks
    // join without a seam. The result has rect's size in premultiplied ARGB (parts
    // of rect outside the photo stay transparent); null when the worker gave
    // nothing (a cancelled job).
    QImage filterWithMargin(const QImage &source, const QRect &rect, int margin, const QVariantMap &parameters,
                            int progressStart, int progressEnd);

private:
    QString mWorkerClass;
    std::unique_ptr<FilterWorker> mWorker;
};

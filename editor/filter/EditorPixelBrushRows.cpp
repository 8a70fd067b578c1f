#include "EditorPixelBrushRows.h"

#include "FilterKernelRegistry.h"
#include "FilterWorker.h"

namespace {

// Runs the row range at "rows" over the band's items "startN" .. "endN" - 1.
void kernelPixelBrushRows(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Q_UNUSED(req)
    Q_UNUSED(runner)
    const auto *range = static_cast<const PixelBrushRows::RowRange *>(band.value(QStringLiteral("rows")).value<void *>());
    if (!range || !*range)
        return;
    const int first = band.value(QStringLiteral("startN")).toInt();
    const int last = band.value(QStringLiteral("endN")).toInt();
    if (first < last)
        (*range)(first, last);
}

class PixelBrushRowsWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return image; }
    void runRows(int rows, const PixelBrushRows::RowRange &range, int progressStart, int progressEnd)
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("PixelBrushRows");
        const QVariantMap common{
            {QStringLiteral("rows"), QVariant::fromValue(static_cast<void *>(const_cast<PixelBrushRows::RowRange *>(&range)))}};
        runThreadWorkerN(&req, common, rows, progressStart, progressEnd);
    }
};

} // namespace

LV_FILTER_KERNEL("PixelBrushRows", kernelPixelBrushRows, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Items).addPointer(QStringLiteral("rows"), false));

void PixelBrushRows::run(FilterWorkerController *controller, int rows, int progressStart, int progressEnd,
                         const RowRange &range)
{
    if (rows <= 0)
        return;
    if (!controller) {
        range(0, rows);
        return;
    }
    PixelBrushRowsWorker worker;
    worker.setController(controller);
    worker.runRows(rows, range, progressStart, progressEnd);
}

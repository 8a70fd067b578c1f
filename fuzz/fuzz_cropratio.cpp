// Crop ratio files come from the bundle or an external resource folder. Whatever
// their text, the parser reads at most its row limit, and every row has a text
// and a ratio whose sides are the thousandfold of numbers within the side limit
// (so that they fit an int), with the defined ratio equal to it.
#include "FuzzSupport.h"

#include "FilterCropWorker.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(FilterCropWorker::kMaxRatioFileBytes) * 2)
        return 0;
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QList<CropRatioEntry> rows = FilterCropWorker::parseRatioText(text);
    if (rows.size() > FilterCropWorker::kMaxRatioRows)
        abort();
    const qint64 limit = qint64(FilterCropWorker::kMaxRatioSide * 1000.0);
    for (const CropRatioEntry &row : rows) {
        if (row.text.isEmpty() || row.ratio != row.definedRatio)
            abort();
        if (qAbs(qint64(row.ratio.width())) > limit || qAbs(qint64(row.ratio.height())) > limit)
            abort();
    }
    return 0;
}

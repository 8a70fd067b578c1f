// The Print tab's paper-photo size list comes from the bundle or an external
// resource folder. Whatever its bytes, the reader gives at most its entry limit,
// each with both sides finite, above 0 and within the side limit.
#include "FuzzSupport.h"

#include "PrintSizePreset.h"

#include <QtMath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(1) << 20)
        return 0;
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QList<PrintSizePreset> presets = PrintSizePreset::parse(text);
    if (presets.size() > PrintSizePreset::kMaxPresets)
        abort();
    for (const PrintSizePreset &preset : presets) {
        for (double side : {preset.size.width(), preset.size.height()}) {
            if (!qIsFinite(side) || side <= 0 || side > PrintSizePreset::kMaxSide)
                abort();
        }
        if (preset.name.size() > PrintSizePreset::kMaxLineLength)
            abort();
    }
    return 0;
}

// Batch recipe files: the bytes read as a container's memory form, and its recipe
// entry brought into the shape the recipe panel restores (old versions migrated,
// lists and values bounded).
#include "ProjectFuzz.h"

#include "BatchRecipeFile.h"

#include <QSize>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectReader reader;
    reader.loadFromMemory(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    QVariantMap state;
    if (!BatchRecipeFile::read(reader, state))
        return 0;
    // What the panel relies on after reading.
    if (state.value(QStringLiteral("film")).toList().size() > 6 ||
        state.value(QStringLiteral("light")).toList().size() > 6)
        __builtin_trap();
    const QSize box = state.value(QStringLiteral("resize")).toMap().value(QStringLiteral("size")).toSize();
    if (box.width() < 1 || box.height() < 1)
        __builtin_trap();
    return 0;
}

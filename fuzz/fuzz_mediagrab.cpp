// The media previews' frame grab on a clip from memory: open through the guarded
// opener, pick the picture stream, seek into it (or take an audio file's cover),
// decode one frame, shape it by its aspect ratio and turn it upright, within a
// small pixel budget. The first byte picks the budget.
#include "FuzzMemoryIo.h"
#include "FuzzSupport.h"

#include "IMGSys.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 4u << 20, &control, &rest))
        return 0;
    LvFuzz::MemoryIo memory(reinterpret_cast<const uint8_t *>(rest.constData()), size_t(rest.size()));
    if (!memory.io())
        return 0;
    const unsigned int budget = (control & 1) ? 0 : 512u * 512u;
    QSize shown;
    qint64 duration = 0;
    const QImage picture = IMG::VideoSys::grabFrame(QStringLiteral("memory"), budget, &shown, &duration, memory.io());
    if (!picture.isNull() && budget != 0 && qint64(picture.width()) * picture.height() > budget)
        __builtin_trap();
    return 0;
}

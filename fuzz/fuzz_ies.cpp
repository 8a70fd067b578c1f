// The IES profile reader on untrusted data: a loaded record must hold what its
// counts announce with non-decreasing angles, and its wall preview is drawn; a
// refused one says why.
#include "FuzzSupport.h"

#include "FilterIESLightEngine.h"

#include <cstdlib>
#include <vector>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The element renderer reads at most 1 MiB of a profile.
    if (size > (size_t(1) << 20))
        return 0;
    using namespace FilterIESLightEngine;
    IESFileInfo info;
    IESLoadHelper helper;
    if (!helper.load(reinterpret_cast<const char *>(data), size, info)) {
        if (info.valid() || info.error().empty())
            std::abort();
        return 0;
    }
    if (info.vAnglesNum < 1 || info.hAnglesNum < 1 || int(info.vAngles.size()) != info.vAnglesNum
        || int(info.hAngles.size()) != info.hAnglesNum
        || info.candalaValues.size() != size_t(info.vAnglesNum) * size_t(info.hAnglesNum))
        std::abort();
    for (size_t i = 1; i < info.vAngles.size(); ++i)
        if (!(info.vAngles[i] >= info.vAngles[i - 1]))
            std::abort();
    helper.setFactor(int(size % 201) - 100, int(size % 37) * 5 - 90, int(size % 23) * 10 - 110);
    std::vector<unsigned char> preview(64 * 64);
    if (!helper.saveAsPreview(info, preview.data(), 64, 64, 1))
        std::abort();
    return 0;
}

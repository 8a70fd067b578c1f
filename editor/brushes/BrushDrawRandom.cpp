#include "BrushDrawRandom.h"

#include <array>
#include <cstdint>

namespace {

// splitmix64 from a fixed seed; the top 31 bits of each output are uniform over
// 0 … 2^31 - 1. Our own generator rather than the C library's, so that saved strokes
// replay alike on every platform and build.
std::array<int, BrushDrawRandom::kTableSize> brushDrawRandomBuild()
{
    std::array<int, BrushDrawRandom::kTableSize> values{};
    uint64_t state = 999;
    for (int &value : values) {
        state += 0x9E3779B97F4A7C15ULL;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        value = int(z >> 33);
    }
    return values;
}

} // namespace

BrushDrawRandom::BrushDrawRandom(QObject *parent) : QObject(parent), mRandomBuf(table()) {}

const int *BrushDrawRandom::table()
{
    static const std::array<int, kTableSize> values = brushDrawRandomBuild();
    return values.data();
}

void BrushDrawRandom::resetRandom()
{
    mRandomPos = 0;
}

int BrushDrawRandom::getRandom()
{
    const int value = mRandomBuf[mRandomPos];
    mRandomPos = mRandomPos + 1 >= kTableSize ? 0 : mRandomPos + 1;
    return value;
}

#pragma once

// The sliding luminance histogram of the despeckle filter: the counters of the
// pixels around the current one by luminance level, and per level a ring of
// references to pixels of that level, from which the median pixel is picked.

#include <cstdint>

namespace FilterDespeckleEngine {

// The counters of one window: pixels at or below the black level, at or above the
// white level (both when white <= black), and in between; the two levels.
class Engine
{
public:
    Engine(int black, int white);
    // Zeroes the three counts; the levels stay.
    void reset();

    int32_t darkCount = 0;
    int32_t lightCount = 0;
    int32_t inRangeCount = 0;
    int32_t black = 0;
    int32_t white = 0;
    // When set, the luminance levels of the pixels from levelsFrom on (in the
    // order of the source), read instead of computed.
    const uint8_t *levels = nullptr;
    const uint32_t *levelsFrom = nullptr;
};

// The references a level holds at most: the pixels of the largest window, 61 x 61.
constexpr int kRingSize = 3721;
// The largest window radius (the window is 2 radius + 1 wide).
constexpr int kMaxRadius = 30;

// The pixels of one level in the window, oldest first: a removal drops the oldest
// reference, whichever pixel leaves (only its level matters).
struct Ring
{
    const uint32_t *refs[kRingSize];
    int32_t start;
    int32_t count;
};

// One histogram block (about 7.6 MB, allocated zeroed by its user): the count of
// each in-range level, its ring, and the window's inclusive bounds.
struct Histogram
{
    int32_t counts[256];
    Ring rings[256];
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The luminance level of a pixel: 0.2126 R + 0.7152 G + 0.0722 B in double,
// truncated.
int luminanceOf(uint32_t pixel);
// luminanceOf of each of count pixels.
void luminanceRow(const uint32_t *pixels, int count, uint8_t *levels);

// Zeroes the counts (the engine's and every level's) and sets the window to the
// pixels left .. right x top .. bottom of source (rows width pixels long), added
// row by row.
void despeckleFillWindow(Engine &engine, Histogram *h, const uint32_t *source, int width, int left, int top,
                         int right, int bottom);

} // namespace FilterDespeckleEngine

// Moves the window of h from its stored bounds to the new inclusive bounds and
// stores them: the pixels that leave are removed, those that enter are added
// (every level's ring keeps its pixels in the order they came).
void despeckleSlideWindow(FilterDespeckleEngine::Engine &engine, FilterDespeckleEngine::Histogram *h,
                          const uint32_t *source, int width, int left, int top, int right, int bottom);

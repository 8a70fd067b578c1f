#pragma once

// The square median filter of byte planes whose cost per pixel does not grow with
// the radius: every column keeps a histogram of the window rows, split into 16
// coarse bins (the high four bits) and 16 x 16 fine bins (the low four bits); the
// window histogram adds one column and drops one per pixel, and a fine part is
// brought up to date only when the median falls into its coarse bin. The plane is
// cut into vertical stripes that overlap by 2r columns so that the column
// histograms of one stripe stay within 941 window histograms' worth of memory.
//
// Counters are 16-bit, which holds windows up to radius 127; a larger radius is
// taken as 127. Every caller passes one channel (cn 1): the row step of source
// and destination is the width, which fits one-channel planes only. Runs on the
// calling thread.
class FilterMedianEngine
{
public:
    // The median of the (2r + 1)^2 window of every pixel of a width x height plane,
    // coordinates clamped to the plane (edge rows and columns repeated), into dst.
    static void ctmf(const unsigned char *src, unsigned char *dst, int width, int height, int r, int cn);
    // The same over rows startY .. endY (both included) as a plane of their own.
    static void ctmf_y(const unsigned char *src, unsigned char *dst, int width, int r, int cn, int startY,
                       int endY);
    // One stripe of width columns; padLeft and padRight say whether it touches the
    // plane's left and right edge, where the window repeats the edge column.
    static void ctmf_helper(const unsigned char *src, unsigned char *dst, int width, int height, int srcStep,
                            int dstStep, int r, int cn, bool padLeft, bool padRight);
};

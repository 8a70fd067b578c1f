#pragma OPENCL FP_CONTRACT OFF

// Grey median of premultiplied pixels 0xAARRGGBB, one work item per pixel: the
// median (the lower one for an even count) of the red values in the window of
// h pixels on every side, clipped to the image, as an opaque-or-not grey clamped
// to the pixel's alpha. The median is found bit by bit: the largest value v with
// at most k window values below it, k = (count - 1) / 2.
//
// A piece arrives with h rows above and below its own rows where the image has
// them: its own row y is row y + offset of the block of total rows, whose ends
// are the image's ends or lie beyond the window.

__kernel void median3(__global const uint *src, __global uint *dst, int width, int rows, int h, int offset,
                      int total)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    const int x0 = max(x - h, 0);
    const int x1 = min(x + h, width - 1);
    const int y0 = max(by - h, 0);
    const int y1 = min(by + h, total - 1);
    const int k = ((x1 - x0 + 1) * (y1 - y0 + 1) - 1) / 2;
    int m = 0;
    for (int bit = 128; bit > 0; bit >>= 1) {
        const int candidate = m | bit;
        int below = 0;
        for (int yy = y0; yy <= y1; ++yy) {
            __global const uint *row = src + (size_t)yy * width;
            for (int xx = x0; xx <= x1; ++xx)
                below += (int)((row[xx] >> 16) & 255u) < candidate;
        }
        if (below <= k)
            m = candidate;
    }
    const uint a = src[(size_t)by * width + x] >> 24;
    const uint v = min((uint)m, a);
    dst[(size_t)by * width + x] = (a << 24) | (v << 16) | (v << 8) | v;
}

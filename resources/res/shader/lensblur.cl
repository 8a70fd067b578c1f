#pragma OPENCL FP_CONTRACT OFF

// The lens blur: every premultiplied pixel 0xAARRGGBB becomes the mean of the
// pixels inside the image within the disk of radius r around it, the offsets with
// |dx| <= halfWidth[|dy|] for |dy| <= r. Integer arithmetic throughout, so the
// result is the CPU's.
//
// Both programs receive the source with r rows above and below each piece where
// the image has them: the piece's own row y is row y + offset of the block of
// total rows, whose ends are the image's ends or lie beyond every disk.

int4 channels(uint p)
{
    return convert_int4(as_uchar4(p));
}

// One work item per pixel: delta[y * width + x] is the disk sum at x minus the sum
// at x - 1 (the pixels entering on the right less those leaving on the left) and
// count[y * width + x] the number of disk pixels inside the image.
__kernel void prepare(__global const uint *src, __global int4 *delta, __global int *count,
                      __global const int *halfWidth, int width, int rows, int r, int offset, int total)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    int4 d = (int4)(0);
    int n = 0;
    for (int dy = max(-r, -by); dy <= min(r, total - 1 - by); ++dy) {
        const int w = halfWidth[abs(dy)];
        __global const uint *line = src + (size_t)(by + dy) * width;
        if (x + w < width)
            d += channels(line[x + w]);
        if (x - 1 - w >= 0)
            d -= channels(line[x - 1 - w]);
        n += min(x + w, width - 1) - max(x - w, 0) + 1;
    }
    delta[(size_t)y * width + x] = d;
    count[(size_t)y * width + x] = n;
}

// One work item per row: the disk sums at x = 0, then moved along the row by
// delta, each divided by the count (truncating); alpha is the mean alpha and each
// colour is lowered to it.
__kernel void lensblur(__global const uint *src, __global uint *dst, __global const int4 *delta,
                       __global const int *count, __global const int *halfWidth, int width, int rows, int r,
                       int R2, int offset, int total)
{
    const int y = get_global_id(0);
    if (y >= rows)
        return;
    const int by = y + offset;
    int4 s = (int4)(0);
    for (int dy = max(-r, -by); dy <= min(r, total - 1 - by); ++dy) {
        __global const uint *line = src + (size_t)(by + dy) * width;
        const int last = min(halfWidth[abs(dy)], width - 1);
        for (int dx = 0; dx <= last; ++dx)
            s += channels(line[dx]);
    }
    __global const int4 *rowDelta = delta + (size_t)y * width;
    __global const int *rowCount = count + (size_t)y * width;
    __global uint *out = dst + (size_t)by * width;
    for (int x = 0; x < width; ++x) {
        if (x > 0)
            s += rowDelta[x];
        const int4 q = s / rowCount[x];
        const uint a = (uint)q.w;
        out[x] = (a << 24) | (min((uint)q.z, a) << 16) | (min((uint)q.y, a) << 8) | min((uint)q.x, a);
    }
}

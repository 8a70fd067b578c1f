#pragma OPENCL FP_CONTRACT OFF

// The minimum of each colour over an s x s window of premultiplied pixels
// 0xAARRGGBB, one work item per pixel. The window covers offsets -s/2 .. s - s/2 - 1
// on both axes; positions outside the image are skipped (an empty window leaves
// the start value 255). The written pixel keeps its own alpha, each colour
// lowered to it.
//
// A piece arrives with s/2 rows above and s - s/2 - 1 below its own rows where the
// image has them: its own row y is row y + offset of the block of total rows, and
// the block's ends are the image's ends or lie beyond every window.

__kernel void erode(__global const uint *src, __global uint *dst, int width, int rows, int s, int offset,
                    int total)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    uchar4 e = (uchar4)(255);
    if (s > 0) {
        const int h = s / 2;
        const int x0 = max(x - h, 0);
        const int x1 = min(x + s - h - 1, width - 1);
        const int y0 = max(by - h, 0);
        const int y1 = min(by + s - h - 1, total - 1);
        for (int j = y0; j <= y1; ++j) {
            __global const uint *line = src + (size_t)j * width;
            for (int i = x0; i <= x1; ++i)
                e = min(e, as_uchar4(line[i]));
        }
    }
    const uint p = src[(size_t)by * width + x];
    const uchar a = (uchar)(p >> 24);
    e = min(e, (uchar4)(a));
    e.w = a;
    dst[(size_t)by * width + x] = as_uint(e);
}

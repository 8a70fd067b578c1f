#pragma OPENCL FP_CONTRACT OFF

// The "HistogramYuv" counts of Y, U and V (the arithmetic of the CPU path) in two
// steps. partial holds one row of counts per image row: 768 16-bit counters, Y at
// 0, U at 256, V at 512 (1536 bytes; the host keeps rows below 65536 pixels).

int yuv(uint p, int *u, int *v)
{
    const int r = (int)((p >> 16) & 255);
    const int g = (int)((p >> 8) & 255);
    const int b = (int)(p & 255);
    const int Y = (int)(0.299f * (float)r + 0.587f * (float)g + 0.114f * (float)b);
    *u = clamp((int)((float)(b - Y) * 0.565f + 128.0f), 0, 255);
    *v = clamp((int)((float)(r - Y) * 0.713f + 128.0f), 0, 255);
    return clamp(Y, 0, 255);
}

// One work item per row of the piece; row r is image row realoffset + r.
__kernel void histogramyuv(__global const uint *src, __global ushort *partial, int width, int rows, int realoffset)
{
    const int r = get_global_id(0);
    if (r >= rows)
        return;
    __global ushort *h = partial + (size_t)(realoffset + r) * 768;
    for (int i = 0; i < 768; ++i)
        h[i] = 0;
    __global const uint *line = src + (size_t)r * width;
    for (int x = 0; x < width; ++x) {
        int u, v;
        const int y = yuv(line[x], &u, &v);
        ++h[y];
        ++h[256 + u];
        ++h[512 + v];
    }
}

// The sums of every row's counts. The items of row 0 of the range do the work,
// item x taking the bins x, x + n, x + 2n, ... (n items in a row, whatever the
// image width), so that every bin of the three channels is written exactly once.
__kernel void consolidateHist(__global const ushort *partial, __global uint *h0, __global uint *h1,
                              __global uint *h2, int height)
{
    if (get_global_id(1) != 0)
        return;
    const int step = (int)get_global_size(0);
    for (int bin = (int)get_global_id(0); bin < 256; bin += step) {
        uint s0 = 0, s1 = 0, s2 = 0;
        for (int row = 0; row < height; ++row) {
            __global const ushort *p = partial + (size_t)row * 768;
            s0 += p[bin];
            s1 += p[256 + bin];
            s2 += p[512 + bin];
        }
        h0[bin] = s0;
        h1[bin] = s1;
        h2[bin] = s2;
    }
}

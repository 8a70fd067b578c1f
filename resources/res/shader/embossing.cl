#pragma OPENCL FP_CONTRACT OFF

// Embossing of premultiplied pixels 0xAARRGGBB, one work item per pixel, with the
// arithmetic of the CPU path: per colour channel the sum over the 3 x 3 emboss
// matrix (1 1 0 / 1 0 -1 / 0 -1 -1; neighbours outside the image mirrored, -1
// reading 1 and the far edge repeated), an exact integer, times s plus o in single
// precision, truncated to 0..255; then the grey 0.213 R + 0.715 G + 0.072 B,
// clamped to the pixel's alpha.
//
// A piece arrives with one row above and one below its own rows where the image
// has them: its own row y is row y + offset of the block of total rows.

int mirrorOf(int v, int size)
{
    if (v < 0)
        v = -v;
    if (v >= size)
        v = 2 * size - 1 - v;
    return clamp(v, 0, size - 1);
}

int channel(int sum, float s, float o)
{
    const float v = (float)sum * s + o;
    if (!(v >= 1.0f))
        return 0;
    return v >= 256.0f ? 255 : (int)v;
}

int ch(uint p, int shift)
{
    return (int)((p >> shift) & 255u);
}

__kernel void emboss(__global const uint *src, __global uint *dst, int width, int rows, float s, float o,
                     int offset, int total)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const int by = y + offset;
    __global const uint *above = src + (size_t)mirrorOf(by - 1, total) * width;
    __global const uint *middle = src + (size_t)by * width;
    __global const uint *below = src + (size_t)mirrorOf(by + 1, total) * width;
    const int l = mirrorOf(x - 1, width);
    const int r = mirrorOf(x + 1, width);
    int c[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 8 * i;
        c[i] = channel(ch(above[l], shift) + ch(middle[l], shift) + ch(above[x], shift) - ch(below[x], shift)
                           - ch(middle[r], shift) - ch(below[r], shift),
                       s, o);
    }
    const int grey = (int)(((float)c[2] * 0.213f + (float)c[1] * 0.715f) + (float)c[0] * 0.072f);
    const uint a = middle[x] >> 24;
    const uint v = min((uint)grey, a);
    dst[(size_t)by * width + x] = (a << 24) | (v << 16) | (v << 8) | v;
}

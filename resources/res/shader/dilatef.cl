#pragma OPENCL FP_CONTRACT OFF

// The maximum over a window of fractional size k of premultiplied pixels 0xAARRGGBB,
// one work item per pixel. For k <= 1 the pixel is copied. Otherwise Z = ceil(k),
// plus one when even, d = Z / 2: the extreme over offsets -d..d (outer) and over
// -(d - 1)..d - 1 (inner), positions outside the image skipped, are blended as
// trunc(outer * (1 - v) + inner * v) with v = (Z - k) * 0.5 in single precision;
// each result is lowered to the pixel's own alpha, which it keeps.
// "dilatef" does this for red, green and blue; "dilategray" for red alone and
// writes it into all three.
//
// A piece arrives with d rows above and d + 1 below its own rows where the image
// has them: its own row y is row y + offset of the block of total rows.

bool window(float k, int *d, float *v, float *w)
{
    if (!(k > 1.0f))
        return false;
    const int n = (int)ceil(k);
    const int Z = n % 2 == 0 ? n + 1 : n;
    *d = Z / 2;
    *v = ((float)Z - k) * 0.5f;
    *w = 1.0f - *v;
    return true;
}

// The extremes of both windows around (x, by).
void extremes(__global const uint *src, int width, int total, int x, int by, int d, uchar4 *outer, uchar4 *inner)
{
    uchar4 o = (uchar4)(0);
    uchar4 in = (uchar4)(0);
    const int y0 = max(by - d, 0);
    const int y1 = min(by + d, total - 1);
    const int x0 = max(x - d, 0);
    const int x1 = min(x + d, width - 1);
    for (int j = y0; j <= y1; ++j) {
        __global const uint *line = src + (size_t)j * width;
        const bool innerRow = j - by > -d && j - by < d;
        for (int i = x0; i <= x1; ++i) {
            const uchar4 p = as_uchar4(line[i]);
            o = max(o, p);
            if (innerRow && i - x > -d && i - x < d)
                in = max(in, p);
        }
    }
    *outer = o;
    *inner = in;
}

uint mix(uchar o, uchar i, float w, float v)
{
    return (uint)((float)o * w + (float)i * v);
}

// The blended red, green and blue (x, y, z: blue, green, red) of the work item's
// pixel, each lowered to its alpha; false when the pixel is copied (k <= 1).
bool blended(__global const uint *src, int width, float k, int offset, int total, size_t *at, uint *a, uint3 *c)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int by = y + offset;
    *at = (size_t)by * width + x;
    int d;
    float v, w;
    if (!window(k, &d, &v, &w))
        return false;
    uchar4 o, i;
    extremes(src, width, total, x, by, d, &o, &i);
    *a = src[*at] >> 24;
    *c = min((uint3)(mix(o.x, i.x, w, v), mix(o.y, i.y, w, v), mix(o.z, i.z, w, v)), (uint3)(*a));
    return true;
}

__kernel void dilatef(__global const uint *src, __global uint *dst, int width, int rows, float k, int offset,
                      int total)
{
    if ((int)get_global_id(0) >= width || (int)get_global_id(1) >= rows)
        return;
    size_t at;
    uint a;
    uint3 c;
    const bool mixed = blended(src, width, k, offset, total, &at, &a, &c);
    dst[at] = mixed ? (a << 24) | (c.z << 16) | (c.y << 8) | c.x : src[at];
}

__kernel void dilategray(__global const uint *src, __global uint *dst, int width, int rows, float k, int offset,
                         int total)
{
    if ((int)get_global_id(0) >= width || (int)get_global_id(1) >= rows)
        return;
    size_t at;
    uint a;
    uint3 c;
    const bool mixed = blended(src, width, k, offset, total, &at, &a, &c);
    dst[at] = mixed ? (a << 24) | (c.z << 16) | (c.z << 8) | c.z : src[at];
}

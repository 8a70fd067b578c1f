#pragma OPENCL FP_CONTRACT OFF

// The GPU passes of the dark-channel dehaze, on the CPU loops' steps in their
// order, one work item per pixel. Items past the piece (the global size is rounded
// up to the local size) write nothing.

// A neighbour index along n, mirrored without repeating the edge below 0 (-1 reads
// 1) and repeating it at n and beyond; farther indices (items past the piece) are
// held inside.
inline int dehaze_mirror(int i, int n)
{
    if (i < 0)
        i = -i;
    return min(i, n - 1);
}

// The dark channel smoothed by [1 2 1] x [1 2 1] / 16, the column sums truncated
// before the row sum as the two CPU passes do, scaled by cutoff and never above
// the unsmoothed value. A piece of bytes arrives with a row above and below its
// own rows where the plane has them: its own row y is row y + offset of the block
// of total rows, whose ends are the plane's ends where no margin row was added.
// The tile holds the group's pixels with one more on every side.
__kernel void gaussian(__global const uchar *src, __global uchar *dst, int width, int rows, int offset, int total,
                       float cutoff, __local uchar *tile)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    const int lx = get_local_id(0);
    const int ly = get_local_id(1);
    const int sx = get_local_size(0);
    const int sy = get_local_size(1);
    const int tw = sx + 2;
    const int x0 = get_group_id(0) * sx - 1;
    const int y0 = get_group_id(1) * sy - 1 + offset;
    for (int ty = ly; ty < sy + 2; ty += sy) {
        const int by = dehaze_mirror(y0 + ty, total);
        for (int tx = lx; tx < sx + 2; tx += sx)
            tile[ty * tw + tx] = src[(size_t)by * width + dehaze_mirror(x0 + tx, width)];
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (x >= width || y >= rows)
        return;
    int column[3];
    for (int k = 0; k < 3; ++k) {
        const int c = lx + k;
        column[k] = (tile[ly * tw + c] + 2 * tile[(ly + 1) * tw + c] + tile[(ly + 2) * tw + c]) >> 2;
    }
    const float s = (float)(column[0] + 2 * column[1] + column[2]) * 0.25f * cutoff;
    const float limit = (float)tile[(ly + 1) * tw + lx + 1];
    dst[(size_t)(y + offset) * width + x] = (uchar)min(s, limit);
}

// A plane scaled by cutoff and held under another: dst = max(0, min(dst x cutoff,
// src)).
__kernel void smooth(__global const uchar *src, __global uchar *dst, int width, int rows, float cutoff)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const size_t i = (size_t)y * width + x;
    dst[i] = (uchar)max(0.0f, min((float)dst[i] * cutoff, (float)src[i]));
}

// The integer HSL hue and saturation of a colour (hue -1 for a grey).
inline void dehaze_hue_saturation(int r, int g, int b, int *h, int *s)
{
    const int mx = max(r, max(g, b));
    const int mn = min(r, min(g, b));
    const int diff = mx - mn;
    if (diff == 0) {
        *h = -1;
        *s = 0;
        return;
    }
    const int sum = mx + mn;
    const int den = sum < 255 ? sum : 510 - sum;
    *s = (diff * 255 + den / 2) / den;
    if (r == mx) {
        const int q = ((g - b) * 60 + diff / 2) / diff;
        *h = q < 0 ? q + 360 : q;
    } else if (g == mx) {
        *h = 120 + ((b - r) * 60 + diff / 2) / diff;
    } else {
        *h = 240 + ((r - g) * 60 + diff / 2) / diff;
    }
}

inline int dehaze_channel(int o, float t, int airlight)
{
    const float v = (float)(o - airlight) / t + (float)airlight;
    return min((int)fabs(v), 255);
}

// The haze divided out of premultiplied pixels 0xAARRGGBB in place: transmission
// t = max(tolerance, 1 - dark x amount / airlight) (1 for an airlight of 0), each
// colour (o - airlight) / t + airlight by magnitude, skin tones keeping part of
// their colour, every colour limited to alpha; inverse works on the inverted
// colours and inverts back.
__kernel void dehaze(__global uint *src, __global const uchar *dark, int width, int rows, float amount,
                     float tolerance, int airlight, int inverse, int skintones)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const size_t i = (size_t)y * width + x;
    const uint p = src[i];
    float t = 1.0f;
    if (airlight != 0)
        t = max(tolerance, 1.0f - ((float)dark[i] * amount) / (float)airlight);
    const uint flip = inverse ? 0x00FFFFFFu : 0u;
    const uint q = p ^ flip;
    const int a = (int)(p >> 24);
    const int oR = (int)((q >> 16) & 255u);
    const int oG = (int)((q >> 8) & 255u);
    const int oB = (int)(q & 255u);
    int r = dehaze_channel(oR, t, airlight);
    int g = dehaze_channel(oG, t, airlight);
    int b = dehaze_channel(oB, t, airlight);
    if (skintones) {
        int h, s;
        dehaze_hue_saturation((int)((p >> 16) & 255u), (int)((p >> 8) & 255u), (int)(p & 255u), &h, &s);
        const int hue = (h + 15) % 360;
        if (hue >= 1 && hue <= 64) {
            const float ramp = hue < 36 ? (float)hue / 35.0f : (float)(65 - hue) / 30.0f;
            const float weight = (float)s * ramp / 255.0f;
            if (weight > 0.0f) {
                const int k = 100 - min((int)(weight * 200.0f), 100);
                r = oR + (r - oR) * k / 100;
                g = oG + (g - oG) * k / 100;
                b = oB + (b - oB) * k / 100;
            }
        }
    }
    r = min(r, a);
    g = min(g, a);
    b = min(b, a);
    uint out = ((uint)a << 24 | (uint)r << 16 | (uint)g << 8 | (uint)b) ^ flip;
    if (inverse)
        out = ((uint)a << 24) | (uint)min((int)((out >> 16) & 255u), a) << 16
              | (uint)min((int)((out >> 8) & 255u), a) << 8 | (uint)min((int)(out & 255u), a);
    src[i] = out;
}

#pragma OPENCL FP_CONTRACT OFF

// Highlights and shadows of premultiplied pixels 0xAARRGGBB, one work item per
// pixel, with the integer and single-precision arithmetic of the CPU path: the
// pixel's HSL lightness moves toward white in passes of 100 % of the shadow amount,
// weighted by the shadow table of the mask's red channel and the pixel's alpha,
// then toward black by the highlight amount and table; the pixel is converted back
// from HSL and clamped to its alpha. The result is written over the source.

int hueOf(int r, int g, int b, int hi, int diff)
{
    if (r == hi) {
        const int q = ((g - b) * 60 + diff / 2) / diff;
        return q < 0 ? q + 360 : q;
    }
    if (g == hi)
        return 120 + ((b - r) * 60 + diff / 2) / diff;
    return 240 + ((r - g) * 60 + diff / 2) / diff;
}

float component(float p, float q, int t)
{
    if (t < 60)
        return p + (q - p) * (float)t / 60.0f;
    if (t < 180)
        return q;
    if (t < 240)
        return p + (float)(240 - t) * (q - p) / 60.0f;
    return p;
}

int toChannel(float c)
{
    const float v = c * 255.0f;
    return v > 0.0f ? (v < 255.0f ? (int)v : 255) : 0;
}

int wrap(int t)
{
    if (t > 360)
        return t - 360;
    if (t < 0)
        return t + 360;
    return t;
}

__kernel void highshadow(__global uint *src, __global const uint *mask, __global const uchar *HL,
                         __global const uchar *SH, int width, int rows, int shadowAlpha, int highlightAlpha)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const size_t i = (size_t)y * width + x;
    const uint p = src[i];
    const int a = (int)(p >> 24);
    int r = (int)((p >> 16) & 255);
    int g = (int)((p >> 8) & 255);
    int b = (int)(p & 255);
    const int m = (int)((mask[i] >> 16) & 255);

    const int hi = max(r, max(g, b));
    const int lo = min(r, min(g, b));
    const int diff = hi - lo;
    int l = (hi + lo + 1) / 2;
    int h = -1;
    int s = 0;
    if (diff != 0) {
        const int sum = hi + lo;
        const int den = sum < 255 ? sum : 510 - sum;
        s = (diff * 255 + den / 2) / den;
        h = hueOf(r, g, b, hi, diff);
    }

    if (shadowAlpha > 0) {
        const int f = SH[m];
        int amount = shadowAlpha;
        do {
            const int k = (a != 0 && f != 255) ? amount * f / a : amount;
            const int target = l >= 128 ? 255 : (l * 255) >> 7;
            l = k < 100 ? l + k * (target - l) / 100 : target;
            amount -= 100;
        } while (amount > 0);
    }
    if (highlightAlpha > 0) {
        const int hv = HL[m];
        const int gv = 255 - hv;
        int amount = highlightAlpha;
        do {
            const int k = (a != 0 && hv != 0) ? amount * gv / a : amount;
            const int target = l < 128 ? 0 : 255 - (((255 - l) * 255) >> 7);
            l = k < 100 ? l + k * (target - l) / 100 : target;
            amount -= 100;
        } while (amount > 0);
    }

    if (h < 0 || s == 0 || l == 0) {
        r = g = b = l;
    } else {
        const float S = (float)s / 255.0f;
        const float L = (float)l / 255.0f;
        const float q = L <= 0.5f ? (1.0f + S) * L : S + L - S * L;
        const float pp = 2.0f * L - q;
        r = toChannel(component(pp, q, wrap(h + 120)));
        g = toChannel(component(pp, q, h > 360 ? h - 360 : h));
        b = toChannel(component(pp, q, wrap(h - 120)));
    }
    src[i] = ((uint)a << 24) | ((uint)min(r, a) << 16) | ((uint)min(g, a) << 8) | (uint)min(b, a);
}

#pragma OPENCL FP_CONTRACT OFF

// The "Lut" kernel over premultiplied pixels 0xAARRGGBB, one work item per pixel,
// with the arithmetic of its CPU path: the grey step (single precision, summed in
// this order), the RGB tables, then the HSL tables on every pixel that has a hue
// (the hue table indexed by the hue scaled to 0..255), and the premultiplied clamp.
// rgb and hsl each hold three 256-byte tables.

int hueOf(int r, int g, int b, int max, int diff)
{
    if (r == max) {
        const int q = ((g - b) * 60 + diff / 2) / diff;
        return q < 0 ? q + 360 : q;
    }
    if (g == max)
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

__kernel void lut(__global const uint *src, __global uint *dst, int width, int rows, int grayscale, int rgbInUse,
                  int hslInUse, __global const uchar *rgb, __global const uchar *hsl)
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
    if (grayscale) {
        const float v = ((float)r * 0.299f + (float)g * 0.587f) + (float)b * 0.114f;
        r = g = b = ((int)v) & 255;
    }
    if (rgbInUse) {
        r = rgb[r];
        g = rgb[256 + g];
        b = rgb[512 + b];
    }
    if (hslInUse) {
        const int hi = max(r, max(g, b));
        const int lo = min(r, min(g, b));
        const int diff = hi - lo;
        if (diff != 0) {
            const int sum = hi + lo;
            const int den = sum < 255 ? sum : 510 - sum;
            int s = (diff * 255 + den / 2) / den;
            int l = (sum + 1) / 2;
            int h = hueOf(r, g, b, hi, diff);
            const int k = h * 255 / 359;
            const int shifted = hsl[k];
            if (shifted != k)
                h = shifted * 359 / 255;
            s = hsl[256 + s];
            l = hsl[512 + l];
            if (s == 0 || l == 0) {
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
        }
    }
    dst[i] = ((uint)a << 24) | ((uint)min(r, a) << 16) | ((uint)min(g, a) << 8) | (uint)min(b, a);
}

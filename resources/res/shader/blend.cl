#pragma OPENCL FP_CONTRACT OFF

// Blend modes over premultiplied pixels 0xAARRGGBB, one work item per pixel, with
// the arithmetic of the CPU path: the base is the source pixel, the top a pixel of
// a tiled pattern ("blend") or of the destination ("blendbloom"); the top is
// applied by the mode at opacity percent, scaled by the top's alpha relative to
// the base's, and the result keeps the base's alpha with each colour lowered to it.
//
// Modes: 0 normal, 1 screen, 2 multiply, 3 overlay, 4 hard light, 5 add, 6 linear
// burn, 7 lighten, 8 darken, 9 average, 10 difference, 11 negation, 12 colour
// burn, 13 colour dodge, 14 exclusion, 15 xor, 16 soft light, 17 linear light,
// 18 vivid light, 19 hard mix, 20 pin light, 21 hue, 22 saturation, 23 colour,
// 24 luminosity.

int blendChannel(int B, int T, int mode)
{
    switch (mode) {
    case 0:
        return T;
    case 1:
        return 255 - (((255 - B) * (255 - T)) >> 8);
    case 2:
        return (B * T) >> 8;
    case 3:
        return B < 128 ? (B * T) >> 7 : 255 - (((255 - B) * (255 - T)) >> 7);
    case 4:
        return T < 128 ? (B * T) >> 7 : 255 - (((255 - B) * (255 - T)) >> 7);
    case 5:
        return min(B + T, 255);
    case 6:
        return max(B + T - 256, 0);
    case 7:
        return max(B, T);
    case 8:
        return min(B, T);
    case 9:
        return (B + T) >> 1;
    case 10:
        return abs(B - T);
    case 11:
        return 255 - abs(255 - B - T);
    case 12:
        return T == 0 ? 0 : max(255 - (255 - B) * 255 / T, 0);
    case 13:
        return T == 255 ? 255 : min(B * 255 / (255 - T), 255);
    case 14:
        return B + T - ((B * T) >> 7);
    case 15:
        return B ^ T;
    case 16: {
        const int m = (B * T) >> 8;
        const int s = 255 - (((255 - B) * (255 - T)) >> 8);
        return m + (((s - m) * B) >> 8);
    }
    case 17:
        return clamp(B + 2 * T - 256, 0, 255);
    case 18:
        if (T < 128)
            return T == 0 ? 0 : max(255 - (255 - B) * 255 / (2 * T), 0);
        return T == 255 ? 255 : min(B * 255 / (511 - 2 * T), 255);
    case 19:
        return B + T > 255 ? 255 : 0;
    case 20:
        return T < 128 ? min(B, 2 * T) : max(B, 2 * T - 256);
    default:
        return B;
    }
}

int saturationOf(int r, int g, int b)
{
    return max(r, max(g, b)) - min(r, min(g, b));
}

// The channels, largest to smallest (ties in the order red, green, blue), given
// the saturation s.
void setSat(int *c, int s)
{
    int order[3] = {0, 1, 2};
    for (int i = 1; i < 3; ++i) {
        for (int j = i; j > 0 && c[order[j]] > c[order[j - 1]]; --j) {
            const int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    }
    const int hi = c[order[0]];
    const int mid = c[order[1]];
    const int lo = c[order[2]];
    if (hi > lo) {
        c[order[1]] = (mid - lo) * s / (hi - lo);
        c[order[0]] = s;
    } else {
        c[order[1]] = 0;
        c[order[0]] = 0;
    }
    c[order[2]] = 0;
}

// The luminosity 0.3 r + 0.59 g + 0.11 b rounded half up (exact in integers).
int getL(int r, int g, int b)
{
    return (30 * r + 59 * g + 11 * b + 50) / 100;
}

// floor(v + 0.5) limited to 0..255 (NaN gives 0).
int roundToByte(float v)
{
    const float f = floor(v);
    const float r = v - f >= 0.5f ? f + 1.0f : f;
    if (!(r > 0.0f))
        return 0;
    return r < 255.0f ? (int)r : 255;
}

float pick(float a, float b, bool first)
{
    return first ? a : b;
}

// The colour moved to luminosity l, brought back into range about its luminosity.
void setL(int *c, int l)
{
    float R = (float)c[0] / 255.0f;
    float G = (float)c[1] / 255.0f;
    float B = (float)c[2] / 255.0f;
    const float d = (float)l / 255.0f - (0.3f * R + 0.59f * G + 0.11f * B);
    R += d;
    G += d;
    B += d;
    const float L = 0.3f * R + 0.59f * G + 0.11f * B;
    const float n = pick(R, pick(G, B, G < B), R < pick(G, B, G < B));
    const float x = pick(R, pick(G, B, G > B), R > pick(G, B, G > B));
    if (n < 0.0f) {
        R = L + (R - L) * L / (L - n);
        G = L + (G - L) * L / (L - n);
        B = L + (B - L) * L / (L - n);
    }
    if (x > 1.0f) {
        R = L + (R - L) * (1.0f - L) / (x - L);
        G = L + (G - L) * (1.0f - L) / (x - L);
        B = L + (B - L) * (1.0f - L) / (x - L);
    }
    c[0] = roundToByte(R * 255.0f);
    c[1] = roundToByte(G * 255.0f);
    c[2] = roundToByte(B * 255.0f);
}

uint blendPixel(uint base, uint top, int mode, int opacity)
{
    if (opacity <= 0)
        return base;
    const int bA = (int)(base >> 24);
    const int bR = (int)((base >> 16) & 255), bG = (int)((base >> 8) & 255), bB = (int)(base & 255);
    const int tA = (int)(top >> 24);
    const int tR = (int)((top >> 16) & 255), tG = (int)((top >> 8) & 255), tB = (int)(top & 255);
    int c[3] = {bR, bG, bB};
    switch (mode) {
    case 21:
        c[0] = tR;
        c[1] = tG;
        c[2] = tB;
        setSat(c, saturationOf(bR, bG, bB));
        setL(c, getL(bR, bG, bB));
        break;
    case 22:
        setSat(c, saturationOf(tR, tG, tB));
        setL(c, getL(bR, bG, bB));
        break;
    case 23:
        c[0] = tR;
        c[1] = tG;
        c[2] = tB;
        setL(c, getL(bR, bG, bB));
        break;
    case 24:
        setL(c, getL(tR, tG, tB));
        break;
    default:
        c[0] = blendChannel(bR, tR, mode);
        c[1] = blendChannel(bG, tG, mode);
        c[2] = blendChannel(bB, tB, mode);
        break;
    }
    if (bA != 0 && tA != 255)
        opacity = tA * opacity / bA;
    if (opacity < 100) {
        c[0] = bR + (c[0] - bR) * opacity / 100;
        c[1] = bG + (c[1] - bG) * opacity / 100;
        c[2] = bB + (c[2] - bB) * opacity / 100;
    }
    const int r = c[0] & 255, g = c[1] & 255, b = c[2] & 255;
    return ((uint)bA << 24) | ((uint)min(r, bA) << 16) | ((uint)min(g, bA) << 8) | (uint)min(b, bA);
}

// The pattern (patternWidth x patternHeight, rows without gaps) tiled from the
// image's top-left corner; firstRow is the image row of the piece's first row.
__kernel void blend(__global const uint *src, __global uint *dst, __global const uint *pattern, int width,
                    int rows, int patternWidth, int patternHeight, int firstRow, int mode, int opacity)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const size_t i = (size_t)y * width + x;
    const uint top = pattern[(size_t)((firstRow + y) % patternHeight) * patternWidth + x % patternWidth];
    dst[i] = blendPixel(src[i], top, mode, opacity);
}

// The destination holds the top layer and receives the blend.
__kernel void blendbloom(__global const uint *src, __global uint *dst, int width, int rows, int mode, int opacity)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= rows)
        return;
    const size_t i = (size_t)y * width + x;
    dst[i] = blendPixel(src[i], dst[i], mode, opacity);
}

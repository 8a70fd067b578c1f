#pragma once

#include <QPainter>
#include <QString>

#include <cstdint>
#include <cstring>

// The shared colour arithmetic: conversions between 8-bit RGB and HSL, HSV, YUV,
// CMYK, CIE XYZ and CIE L*a*b*, four colour differences on L*a*b*, the blend
// modes with an opacity, and the text ids under which blend modes and painter
// composition modes are stored. Everything is static and stateless, so any thread
// may call it. Channels are ints 0..255; hues are degrees 0..359, -1 for a grey.
//
// The conversions the band kernels run once per pixel (HSL, RGB to HSV, YUV) are
// inline; HSL and YUV are integer or single precision in a fixed order, so that a
// kernel's OpenCL program can give the same values.
class ColorUtil
{
public:
    // The values are stored in presets and project files. Average, Negation and
    // LinearLight have no id and are not offered.
    enum BlendMode {
        BlendNormal = 0,
        BlendScreen = 1,
        BlendMultiply = 2,
        BlendOverlay = 3,
        BlendHardLight = 4,
        BlendAdd = 5,
        BlendLinearBurn = 6,
        BlendLighten = 7,
        BlendDarken = 8,
        BlendAverage = 9,
        BlendDifference = 10,
        BlendNegation = 11,
        BlendColorBurn = 12,
        BlendColorDodge = 13,
        BlendExclusion = 14,
        BlendXor = 15,
        BlendSoftLight = 16,
        BlendLinearLight = 17,
        BlendVividLight = 18,
        BlendHardMix = 19,
        BlendPinLight = 20,
        BlendHue = 21,
        BlendSaturation = 22,
        BlendColor = 23,
        BlendLuminosity = 24,
    };

    // HSL: hue 0..359 (-1 grey), saturation and lightness 0..255.
    static inline int RgbToHsl_Hue(int r, int g, int b);
    static inline int RgbToHsl_Luminance(int r, int g, int b);
    static inline void RgbToHsl(int r, int g, int b, int &h, int &s, int &l);
    static inline void HslToRgb(int h, int s, int l, int &r, int &g, int &b);
    // The hue rounded to the nearest whole degree, 0..359 (-1 grey), for showing
    // a colour to the user; the conversions above keep their own hue steps.
    static int hueDegrees(int r, int g, int b);
    // HSV: hue 0..359 (-1 grey), saturation and value 0..255.
    static inline void RgbToHsv(int r, int g, int b, int &h, int &s, int &v);
    static void HsvToRgb(int h, int s, int v, int &r, int &g, int &b);
    // JPEG-style luma with scaled colour differences centred on 128, all 0..255.
    static inline void RgbToYuv(int r, int g, int b, int &y, int &u, int &v);
    static inline void YuvToRgb(int y, int u, int v, int &r, int &g, int &b);
    // Cyan, magenta, yellow, black 0..1 through the generic CMYK profile.
    static void RgbToCmyk(int r, int g, int b, float &c, float &m, float &y, float &k);
    // sRGB and D65, white at Y = 100.
    static void RgbToXyz(int r, int g, int b, float &x, float &y, float &z);
    static void XyzToRgb(float x, float y, float z, int &r, int &g, int &b);
    // L 0..100, a and b roughly -128..127.
    static void RgbToLab(int r, int g, int b, float &l, float &a, float &bb);
    // RgbToXyz's linear light of the channel values 0..255 (times 100), 256 doubles.
    static const double *linearChannels();
    // The cube root of t above RgbToLab's threshold (0.008856), within two units in
    // the last place: two Halley steps and a Newton step from the first guess. The
    // same operations for a double or a vector of doubles, so that a conversion of
    // several pixels at once gives RgbToLab's bits.
    static inline double labCubeRootGuess(double t);
    template <typename T>
    static inline T labCubeRoot(T t, T y);
    static void LabToRgb(float l, float a, float bb, int &r, int &g, int &b);

    // Colour differences on L*a*b*, or on two colours 0xAARRGGBB (alpha ignored).
    static double colorDistanceCie1976(float L1, float a1, float b1, float L2, float a2, float b2);
    static double colorDistanceCie1976(unsigned int rgb1, unsigned int rgb2);
    static double colorDistanceCie94(float L1, float a1, float b1, float L2, float a2, float b2);
    static double colorDistanceCie94(unsigned int rgb1, unsigned int rgb2);
    static double colorDistanceCieDe2000(float L1, float a1, float b1, float L2, float a2, float b2);
    static double colorDistanceCieDe2000(unsigned int rgb1, unsigned int rgb2);
    // CMC l:c with lightness weight 2 and chroma weight 1, weighted by the first colour.
    static double colorDistanceCmc(float L1, float a1, float b1, float L2, float a2, float b2);
    static double colorDistanceCmc(unsigned int rgb1, unsigned int rgb2);
    // The difference of a numbered formula: 2 CIE94, 3 CIEDE2000, 4 CMC, any other CIE76.
    using LabDistance = double (*)(float, float, float, float, float, float);
    static LabDistance colorDistanceOfType(int type);

    // The blend of a value with itself, moved amount percent of the way from the
    // value; for tone tables (dodge, burn, screen, multiply, overlay, vivid light).
    static int blendValue(int value, BlendMode mode, int amount);
    // top over base (both 0xAARRGGBB) by the mode at opacity percent, scaled by the
    // top's alpha relative to the base's; the result keeps the base's alpha.
    static unsigned int blendPixel(unsigned int base, unsigned int top, BlendMode mode, int opacity);
    // Luminosity with the weights 0.3, 0.59, 0.11, and the colour moved to a luminosity.
    static int getL(int r, int g, int b);
    static void setL(int &r, int &g, int &b, int l);

    // Ids of the modes as stored ("multiply"); empty for modes without one.
    static QString idOfBlendMode(BlendMode mode);
    // Exact, case-sensitive match; normal for an unknown id.
    static BlendMode blendModeFromId(const QString &id);
    static QString idOfCompositiondMode(QPainter::CompositionMode mode);
    // SourceOver for an unknown id.
    static QPainter::CompositionMode compositionModeFromId(const QString &id);

private:
    static int _hue(int r, int g, int b, int max, int diff);
    static inline float _hslComponent(float p, float q, int t);
};

inline int ColorUtil::_hue(int r, int g, int b, int max, int diff)
{
    if (diff == 0)
        return -1;
    if (r == max) {
        const int q = ((g - b) * 60 + diff / 2) / diff;
        return q < 0 ? q + 360 : q;
    }
    if (g == max)
        return 120 + ((b - r) * 60 + diff / 2) / diff;
    return 240 + ((r - g) * 60 + diff / 2) / diff;
}

inline int ColorUtil::RgbToHsl_Hue(int r, int g, int b)
{
    const int max = qMax(r, qMax(g, b));
    const int min = qMin(r, qMin(g, b));
    return _hue(r, g, b, max, max - min);
}

inline int ColorUtil::RgbToHsl_Luminance(int r, int g, int b)
{
    return (qMax(r, qMax(g, b)) + qMin(r, qMin(g, b)) + 1) / 2;
}

inline void ColorUtil::RgbToHsl(int r, int g, int b, int &h, int &s, int &l)
{
    const int max = qMax(r, qMax(g, b));
    const int min = qMin(r, qMin(g, b));
    const int diff = max - min;
    l = (max + min + 1) / 2;
    if (diff == 0) {
        h = -1;
        s = 0;
        return;
    }
    const int sum = max + min;
    const int den = sum < 255 ? sum : 510 - sum;
    s = (diff * 255 + den / 2) / den;
    h = _hue(r, g, b, max, diff);
}

inline float ColorUtil::_hslComponent(float p, float q, int t)
{
    if (t < 60)
        return p + (q - p) * float(t) / 60.0f;
    if (t < 180)
        return q;
    if (t < 240)
        return p + float(240 - t) * (q - p) / 60.0f;
    return p;
}

inline void ColorUtil::HslToRgb(int h, int s, int l, int &r, int &g, int &b)
{
    if (h < 0 || s == 0 || l == 0) {
        r = g = b = l;
        return;
    }
    const float S = float(s) / 255.0f;
    const float L = float(l) / 255.0f;
    const float q = L <= 0.5f ? (1.0f + S) * L : S + L - S * L;
    const float p = 2.0f * L - q;
    int tr = h + 120;
    if (tr > 360)
        tr -= 360;
    else if (tr < 0)
        tr += 360;
    const int tg = h > 360 ? h - 360 : h;
    int tb = h - 120;
    if (tb > 360)
        tb -= 360;
    else if (tb < 0)
        tb += 360;
    // Clamped before truncation, so that no value out of range is converted.
    auto channel = [](float c) {
        const float v = c * 255.0f;
        return v > 0.0f ? (v < 255.0f ? int(v) : 255) : 0;
    };
    r = channel(_hslComponent(p, q, tr));
    g = channel(_hslComponent(p, q, tg));
    b = channel(_hslComponent(p, q, tb));
}

inline void ColorUtil::RgbToHsv(int r, int g, int b, int &h, int &s, int &v)
{
    const int max = qMax(r, qMax(g, b));
    const int min = qMin(r, qMin(g, b));
    const int diff = max - min;
    v = max;
    if (diff == 0) {
        h = -1;
        s = 0;
        return;
    }
    s = diff * 255 / max;
    double f;
    if (r == max)
        f = double(g - b) / diff;
    else if (g == max)
        f = double(b - r) / diff + 2.0;
    else
        f = double(r - g) / diff + 4.0;
    double H = 60.0 * f;
    if (H < 0.0)
        H += 360.0;
    else if (H >= 360.0)
        H -= 360.0;
    h = int(H);
}

inline double ColorUtil::labCubeRootGuess(double t)
{
    uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    bits = bits / 3 + 0x2A9F7893782DA1CEull;
    double y;
    std::memcpy(&y, &bits, sizeof y);
    return y;
}

template <typename T>
inline T ColorUtil::labCubeRoot(T t, T y)
{
    for (int i = 0; i < 2; ++i) {
        const T y3 = y * y * y;
        y = y * (y3 + 2.0 * t) / (y3 + y3 + t);
    }
    return y - (y * y * y - t) / (3.0 * y * y);
}

inline void ColorUtil::RgbToYuv(int r, int g, int b, int &y, int &u, int &v)
{
    const int Y = int(0.299f * float(r) + 0.587f * float(g) + 0.114f * float(b));
    const int U = int(float(b - Y) * 0.565f + 128.0f);
    const int V = int(float(r - Y) * 0.713f + 128.0f);
    y = qBound(0, Y, 255);
    u = qBound(0, U, 255);
    v = qBound(0, V, 255);
}

inline void ColorUtil::YuvToRgb(int y, int u, int v, int &r, int &g, int &b)
{
    const float U = float(u - 128);
    const float V = float(v - 128);
    const float Y = float(y);
    r = qBound(0, int(1.403f * V + Y), 255);
    g = qBound(0, int(-0.344f * U + Y - 0.714f * V), 255);
    b = qBound(0, int(1.77f * U + Y), 255);
}

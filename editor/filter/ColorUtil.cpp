/*
 * Converts colours between spaces, measures how far apart two colours are, and maps blend and
 * composition modes to and from their text ids. The way to L*a*b* runs from RGB through linear
 * light and XYZ; the way back reverses these steps and rounds and clamps only at the end, in
 * roundToByte. The distance formulas work on L*a*b* values, and their packed-colour overloads
 * convert both colours first and then forward. Blending is delegated to ColorBlend, and the id
 * lookups scan the rows of BlendModeTable from the start. The only shared state here is the linear
 * light table, which is filled on first use and then just read.
 */
#include "ColorUtil.h"

#include "BlendModeTable.h"
#include "ColorBlend.h"
#include "IMGColorProfile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Rounds half upward and clamps to 0..255; NaN gives 0.
int roundToByte(double v)
{
    const double r = std::floor(v + 0.5);
    // The negated test is also true for NaN, so neither NaN nor a value beyond the int range
    // reaches the conversion below.
    if (!(r > 0.0))
        return 0;
    return r < 255.0 ? int(r) : 255;
}

// sRGB channel to linear light, times 100; from a table, since the Lab kernels
// convert every pixel of an image.
double linearOf(int c)
{
    const double x = c / 255.0;
    return (x > 0.04045 ? std::pow((x + 0.055) / 1.055, 2.4) : x / 12.92) * 100.0;
}

const std::array<double, 256> &linearTable()
{
    // A function-local static is initialised exactly once even when several threads arrive
    // together, so callers need no lock.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = linearOf(i);
        return t;
    }();
    return table;
}

double linear(int c)
{
    // Values outside 0..255 are computed directly instead of indexing past the table, so the
    // result is the same formula either way.
    return c >= 0 && c < 256 ? linearTable()[size_t(c)] : linearOf(c);
}

// The inverse of linearOf, but for light on a 0..1 scale without the factor 100. Negative light
// from colours outside the RGB range takes the straight branch, so pow does not see a negative
// base.
double encode(double v)
{
    return v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
}

// The cube root is used only above the threshold, which also keeps zero and negative values away
// from the bit-pattern guess. Below it a straight line takes over and meets the root at about
// 0.2069; t = 0 gives 16 / 116, which makes L zero for black.
double labF(double t)
{
    return t > 0.008856 ? ColorUtil::labCubeRoot(t, ColorUtil::labCubeRootGuess(t)) : (903.3 * t + 16.0) / 116.0;
}

// Chroma with the squares and their sum in single precision.
double chroma(float a, float b)
{
    return std::sqrt(double(a * a + b * b));
}

void toLab(unsigned int rgb, float &L, float &a, float &b)
{
    ColorUtil::RgbToLab(int((rgb >> 16) & 255), int((rgb >> 8) & 255), int(rgb & 255), L, a, b);
}

} // namespace

// Splits the hue circle into six sectors of 60 degrees: i picks the sector and f is the position
// inside it. One channel stays at V, one at the minimum p, and one moves along q (falling) or t
// (rising). For h = 90, s = 255, v = 200, i is 1 and f is 0.5, so p is 0, q stands for 100 and the
// result is (100, 200, 0). Hues of 360 and above wrap round.
void ColorUtil::HsvToRgb(int h, int s, int v, int &r, int &g, int &b)
{
    if (h < 0 || s == 0) {
        r = g = b = v;
        return;
    }
    const double x = (h % 360) / 60.0;
    const int i = int(x);
    const double f = x - i;
    const double S = s / 255.0;
    const double V = v / 255.0;
    const double p = (1.0 - S) * V;
    const double q = (1.0 - S * f) * V;
    const double t = (1.0 - (1.0 - f) * S) * V;
    double R, G, B;
    switch (i) {
    case 0:
        R = V, G = t, B = p;
        break;
    case 1:
        R = q, G = V, B = p;
        break;
    case 2:
        R = p, G = V, B = t;
        break;
    case 3:
        R = p, G = q, B = V;
        break;
    case 4:
        R = t, G = p, B = V;
        break;
    default:
        R = V, G = p, B = q;
        break;
    }
    r = roundToByte(R * 255.0);
    g = roundToByte(G * 255.0);
    b = roundToByte(B * 255.0);
}

int ColorUtil::hueDegrees(int r, int g, int b)
{
    const int max = qMax(r, qMax(g, b));
    const int diff = max - qMin(r, qMin(g, b));
    if (diff == 0)
        return -1;
    // 60 (x - y) / diff has a denominator of at most 255, so the double quotient
    // lands on the right side of every half.
    int base, x, y;
    // Red is tested first, so a tie between red and another channel uses the red sector. For (255,
    // 0, 128), 60 * -128 / 255 rounds to -30, which the wrap below turns into 330.
    if (r == max) {
        base = 0, x = g, y = b;
    } else if (g == max) {
        base = 120, x = b, y = r;
    } else {
        base = 240, x = r, y = g;
    }
    const int h = base + qRound(double(60 * (x - y)) / double(diff));
    return h < 0 ? h + 360 : (h >= 360 ? h - 360 : h);
}

void ColorUtil::RgbToCmyk(int r, int g, int b, float &c, float &m, float &y, float &k)
{
    int ci = 0, mi = 0, yi = 0, ki = 0;
    IMG::ColorProfile::RgbToCmyk(r, g, b, ci, mi, yi, ki);
    c = float(ci / 255.0);
    m = float(mi / 255.0);
    y = float(yi / 255.0);
    k = float(ki / 255.0);
}

// The returned pointer stays valid until static objects are destroyed and must not be freed; entry
// c is exactly what RgbToXyz uses for channel value c.
const double *ColorUtil::linearChannels()
{
    return linearTable().data();
}

void ColorUtil::RgbToXyz(int r, int g, int b, float &x, float &y, float &z)
{
    const double R = linear(r);
    const double G = linear(g);
    const double B = linear(b);
    x = float(0.4124 * R + 0.3576 * G + 0.1805 * B);
    y = float(0.2126 * R + 0.7152 * G + 0.0722 * B);
    z = float(0.0193 * R + 0.1192 * G + 0.9505 * B);
}

// Divides by 100 first because encode works on 0..1. Colours that RGB cannot show are clipped
// channel by channel, which can shift their hue.
void ColorUtil::XyzToRgb(float x, float y, float z, int &r, int &g, int &b)
{
    const double X = x / 100.0;
    const double Y = y / 100.0;
    const double Z = z / 100.0;
    const double R = 3.2406 * X - 1.5372 * Y - 0.4986 * Z;
    const double G = -0.9689 * X + 1.8758 * Y + 0.0415 * Z;
    const double B = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
    r = roundToByte(encode(R) * 255.0);
    g = roundToByte(encode(G) * 255.0);
    b = roundToByte(encode(B) * 255.0);
}

void ColorUtil::RgbToLab(int r, int g, int b, float &l, float &a, float &bb)
{
    float x, y, z;
    RgbToXyz(r, g, b, x, y, z);
    // The divisors are the XYZ values of the reference white. The rows in RgbToXyz add up to 95.05
    // and 108.9, slightly more, so white and other greys get a tiny non-zero a and b instead of
    // exact zeros.
    const double fx = labF(x / 95.047);
    const double fy = labF(y / 100.0);
    const double fz = labF(z / 108.883);
    // Rounding can leave the lightness of black a hair below zero.
    l = float(qMax(0.0, 116.0 * fy - 16.0));
    a = float(500.0 * (fx - fy));
    bb = float(200.0 * (fy - fz));
}

void ColorUtil::LabToRgb(float l, float a, float bb, int &r, int &g, int &b)
{
    const double fy = (l + 16.0) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - bb / 200.0;
    const double fx3 = fx * fx * fx;
    const double fz3 = fz * fz * fz;
    const double x = fx3 > 0.008856 ? fx3 : (fx - 16.0 / 116.0) / 7.787;
    const double z = fz3 > 0.008856 ? fz3 : (fz - 16.0 / 116.0) / 7.787;
    // The limit is 903.3 * 0.008856, so lightness switches between cube and straight line at the
    // same point as labF; x and z test the cubes against 0.008856 itself.
    const double y = l > 7.9996248 ? fy * fy * fy : l / 903.3;
    XyzToRgb(float(95.047 * x), float(100.0 * y), float(108.883 * z), r, g, b);
}

double ColorUtil::colorDistanceCie1976(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double dL = double(L1) - L2;
    const double da = double(a1) - a2;
    const double db = double(b1) - b2;
    return std::sqrt(dL * dL + da * da + db * db);
}

// Both weights use only the first colour's chroma, so swapping the colours can change the result.
// The hue part is what remains of the a/b distance after the chroma difference is taken out,
// clamped because rounding can make it negative. For (50, 3, 4) against (50, 0, 0), dC is 5, the
// hue part is 0 and SC is 1.225, giving about 4.08.
double ColorUtil::colorDistanceCie94(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double C1 = chroma(a1, b1);
    const double C2 = chroma(a2, b2);
    const double dL = double(L1) - L2;
    const double dC = C1 - C2;
    const double da = double(a1) - a2;
    const double db = double(b1) - b2;
    const double dH2 = qMax(0.0, da * da + db * db - dC * dC);
    const double SC = 1.0 + 0.045 * C1;
    const double SH = 1.0 + 0.015 * C1;
    return std::sqrt(dL * dL + (dC / SC) * (dC / SC) + dH2 / (SH * SH));
}

// Computes the CIEDE2000 difference: a is stretched for weak colours, chroma and hue are derived
// from it, and the three differences are weighted by the mean lightness, chroma and hue of the
// pair.
double ColorUtil::colorDistanceCieDe2000(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double pow25_7 = 6103515625.0;
    const double C1 = chroma(a1, b1);
    const double C2 = chroma(a2, b2);
    const double Cbar = (C1 + C2) / 2.0;
    const double Cbar7 = std::pow(Cbar, 7.0);
    // G runs from 0.5 near grey towards 0 for strong colours, so a is enlarged by up to half where
    // chroma is low and hardly changed where it is high. 6103515625 is 25 to the power 7.
    const double G = 0.5 * (1.0 - std::sqrt(Cbar7 / (Cbar7 + pow25_7)));
    const double a1p = a1 * (1.0 + G);
    const double a2p = a2 * (1.0 + G);
    const double C1p = std::sqrt(a1p * a1p + double(b1) * b1);
    const double C2p = std::sqrt(a2p * a2p + double(b2) * b2);
    auto hue = [](double b, double a) {
        const double h = std::atan2(b, a) * 180.0 / kPi;
        return std::fmod(h + 360.0, 360.0);
    };
    const double h1p = hue(b1, a1p);
    const double h2p = hue(b2, a2p);
    const double dLp = double(L2) - L1;
    const double dCp = C2p - C1p;
    // A colour without chroma has no hue. If either chroma is zero, dHp is zero too, so the mean
    // hue left at 0 does not affect the result.
    const bool achromatic = C1p * C2p == 0.0;
    double dhp = 0.0;
    if (!achromatic) {
        // Takes the shorter way round the circle: from 350 to 10 the raw difference is -340, which
        // becomes 20.
        dhp = h2p - h1p;
        if (dhp > 180.0)
            dhp -= 360.0;
        else if (dhp < -180.0)
            dhp += 360.0;
    }
    const double dHp = 2.0 * std::sqrt(C1p * C2p) * std::sin(radians(dhp / 2.0));
    const double Lbarp = (double(L1) + L2) / 2.0;
    const double Cbarp = (C1p + C2p) / 2.0;
    double Hbarp = 0.0;
    if (!achromatic) {
        Hbarp = h1p + h2p;
        // Hues more than 180 apart have their mean on the far side of zero. For 10 and 300 the sum
        // 310 grows to 670 and gives 335; for 350 and 20 the sum 370 shrinks to 10 and gives 5.
        if (std::abs(h1p - h2p) > 180.0)
            Hbarp += Hbarp < 360.0 ? 360.0 : -360.0;
        Hbarp /= 2.0;
    }
    const double T = 1.0 - 0.17 * std::cos(radians(Hbarp - 30.0)) + 0.24 * std::cos(radians(2.0 * Hbarp))
                     + 0.32 * std::cos(radians(3.0 * Hbarp + 6.0))
                     - 0.20 * std::cos(radians(4.0 * Hbarp - 63.0));
    // A bell curve that peaks at 30 for a mean hue of 275, in the blues, and fades quickly on both
    // sides; it limits the chroma-hue coupling RT below to that region.
    const double dTheta = 30.0 * std::exp(-((Hbarp - 275.0) / 25.0) * ((Hbarp - 275.0) / 25.0));
    const double Cbarp7 = std::pow(Cbarp, 7.0);
    const double RC = 2.0 * std::sqrt(Cbarp7 / (Cbarp7 + pow25_7));
    const double L50 = (Lbarp - 50.0) * (Lbarp - 50.0);
    const double SL = 1.0 + 0.015 * L50 / std::sqrt(20.0 + L50);
    const double SC = 1.0 + 0.045 * Cbarp;
    const double SH = 1.0 + 0.015 * Cbarp * T;
    const double RT = -std::sin(radians(2.0 * dTheta)) * RC;
    const double l = dLp / SL;
    const double c = dCp / SC;
    const double h = dHp / SH;
    // RT lies between about -1.74 and 0, so the mixed term cannot outweigh c * c + h * h and the
    // root gets no truly negative sum.
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

// The weights come from the first colour alone, so it acts as the reference and the order of the
// arguments matters. The divisors stay positive: SL is at least about 0.511, SC at least 0.638,
// and T at least 0.36.
double ColorUtil::colorDistanceCmc(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double C1 = chroma(a1, b1);
    const double C2 = chroma(a2, b2);
    double H1 = std::atan2(double(b1), double(a1)) * 180.0 / kPi;
    if (H1 < 0.0)
        H1 += 360.0;
    const double T = H1 >= 164.0 && H1 <= 345.0 ? 0.56 + std::abs(0.2 * std::cos(radians(H1 + 168.0)))
                                                : 0.36 + std::abs(0.4 * std::cos(radians(H1 + 35.0)));
    const double C14 = C1 * C1 * C1 * C1;
    const double F = std::sqrt(C14 / (C14 + 1900.0));
    // Dark references use a constant, which meets the curve at L1 = 16, where the curve also gives
    // about 0.511.
    const double SL = L1 < 16.0f ? 0.511 : 0.040975 * L1 / (1.0 + 0.01765 * L1);
    const double SC = 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638;
    const double SH = SC * (F * T + 1.0 - F);
    const double dL = double(L1) - L2;
    const double dC = C1 - C2;
    const double da = double(a1) - a2;
    const double db = double(b1) - b2;
    // Rounding can leave the hue term a hair below zero for close colours.
    const double dH = std::sqrt(qMax(0.0, da * da + db * db - dC * dC));
    const double l = dL / (2.0 * SL);
    const double c = dC / SC;
    const double h = dH / SH;
    return std::sqrt(l * l + c * c + h * h);
}

// Defines the packed-colour overload of a formula. The inner call passes six floats, so overload
// resolution picks the L*a*b* version and the function does not call itself.
#define LV_RGB_DISTANCE(name)                                                                                \
    double ColorUtil::name(unsigned int rgb1, unsigned int rgb2)                                             \
    {                                                                                                        \
        float L1, a1, b1, L2, a2, b2;                                                                        \
        toLab(rgb1, L1, a1, b1);                                                                             \
        toLab(rgb2, L2, a2, b2);                                                                             \
        return name(L1, a1, b1, L2, a2, b2);                                                                 \
    }
LV_RGB_DISTANCE(colorDistanceCie1976)
LV_RGB_DISTANCE(colorDistanceCie94)
LV_RGB_DISTANCE(colorDistanceCieDe2000)
LV_RGB_DISTANCE(colorDistanceCmc)
#undef LV_RGB_DISTANCE

int ColorUtil::getL(int r, int g, int b)
{
    // The weights add up to 1, so a grey keeps its value. Halves go up: pure red gives 76.5 and
    // returns 77.
    const float l = float(0.3 * r + 0.59 * g + 0.11 * b);
    return int(std::floor(l + 0.5f));
}

// Adds the same amount to all channels to reach the wanted luminosity, then pulls channels that
// left 0..1 towards that luminosity, which keeps it unchanged. For (255, 0, 0) and l = 128 the
// shift gives about (1.202, 0.202, 0.202); scaling the distances from 0.502 by 0.711 gives (255,
// 74, 74).
void ColorUtil::setL(int &r, int &g, int &b, int l)
{
    float R = float(r) / 255.0f;
    float G = float(g) / 255.0f;
    float B = float(b) / 255.0f;
    const float d = float(l) / 255.0f - (0.3f * R + 0.59f * G + 0.11f * B);
    R += d;
    G += d;
    B += d;
    const float L = 0.3f * R + 0.59f * G + 0.11f * B;
    // Both extremes are taken before either correction. With channels from 0..255 the shift keeps
    // their spread at 1 or less, so apart from rounding only one of the two corrections applies
    // and x is not outdated by the first.
    const float n = qMin(R, qMin(G, B));
    const float x = qMax(R, qMax(G, B));
    float *c[3] = {&R, &G, &B};
    if (n < 0.0f) {
        for (float *v : c)
            *v = L + (*v - L) * L / (L - n);
    }
    if (x > 1.0f) {
        for (float *v : c)
            *v = L + (*v - L) * (1.0f - L) / (x - L);
    }
    r = roundToByte(double(R * 255.0f));
    g = roundToByte(double(G * 255.0f));
    b = roundToByte(double(B * 255.0f));
}

unsigned int ColorUtil::blendPixel(unsigned int base, unsigned int top, BlendMode mode, int opacity)
{
    return ColorBlend::pixel(base, top, mode, opacity);
}

int ColorUtil::blendValue(int value, BlendMode mode, int amount)
{
    return ColorBlend::value(value, mode, amount);
}

QString ColorUtil::idOfBlendMode(BlendMode mode)
{
    const BlendModeTable::BlendRow *rows = BlendModeTable::blendRows();
    for (int i = 0; i < BlendModeTable::blendRowCount(); ++i) {
        // Rows without an id are skipped before the comparison, so a mode listed only that way
        // yields the empty string. If several rows match, the first one wins.
        if (rows[i].id && rows[i].mode == int(mode))
            return QString::fromLatin1(rows[i].id);
    }
    return QString();
}

ColorUtil::BlendMode ColorUtil::blendModeFromId(const QString &id)
{
    const BlendModeTable::BlendRow *rows = BlendModeTable::blendRows();
    for (int i = 0; i < BlendModeTable::blendRowCount(); ++i) {
        // The null check must come first, since the id is then read as a Latin-1 string; the row's
        // int is cast back to the enum unchecked.
        if (rows[i].id && id == QLatin1String(rows[i].id))
            return BlendMode(rows[i].mode);
    }
    return BlendNormal;
}

QString ColorUtil::idOfCompositiondMode(QPainter::CompositionMode mode)
{
    const BlendModeTable::CompositionRow *rows = BlendModeTable::compositionRows();
    for (int i = 0; i < BlendModeTable::compositionRowCount(); ++i) {
        if (rows[i].id && rows[i].mode == mode)
            return QString::fromLatin1(rows[i].id);
    }
    return QString();
}

QPainter::CompositionMode ColorUtil::compositionModeFromId(const QString &id)
{
    const BlendModeTable::CompositionRow *rows = BlendModeTable::compositionRows();
    for (int i = 0; i < BlendModeTable::compositionRowCount(); ++i) {
        if (rows[i].id && id == QLatin1String(rows[i].id))
            return rows[i].mode;
    }
    return QPainter::CompositionMode_SourceOver;
}

// The return type selects the six-float overload of each name. The default covers every other
// number, negatives included, so the result is never null and a caller can choose the formula once
// and reuse the pointer for many colours.
ColorUtil::LabDistance ColorUtil::colorDistanceOfType(int type)
{
    switch (type) {
    case 2:
        return &ColorUtil::colorDistanceCie94;
    case 3:
        return &ColorUtil::colorDistanceCieDe2000;
    case 4:
        return &ColorUtil::colorDistanceCmc;
    default:
        return &ColorUtil::colorDistanceCie1976;
    }
}

/*
 * Builds and combines 4x5 colour matrices in one flat array of twenty floats, where 0, 6, 12 and
 * 18 are the diagonal and 4, 9, 14 and 19 the offsets. The builders first zero the array or set it
 * to the identity, then write just the elements that differ, so nothing of the earlier transform
 * survives. Both chaining calls end in setConcat, which is where two transforms become one.
 * Results are not clamped here: elements may be negative and may carry a channel outside 0..255.
 */
#include "ColorMatrix.h"

#include <QStringList>
#include <cmath>
#include <cstring>

namespace {
// The comma operator drops the returned type id and yields true, so the initialiser exists to run
// the registration during static initialisation, which lets Qt find the type by its name.
const bool registered = (qRegisterMetaType<ColorMatrix>("ColorMatrix"), true);
}

void ColorMatrix::_clear()
{
    for (float &v : m)
        v = 0.0f;
}

void ColorMatrix::reset()
{
    _clear();
    m[0] = m[6] = m[12] = m[18] = 1.0f;
}

void ColorMatrix::set(const ColorMatrix &other)
{
    std::memcpy(m, other.m, sizeof m);
}

// Copies the whole array, since sizeof applies to the member array and not to a pointer; values
// must therefore point to at least twenty floats.
void ColorMatrix::set(const float *values)
{
    std::memcpy(m, values, sizeof m);
}

bool ColorMatrix::equals(const ColorMatrix &other) const
{
    for (int i = 0; i < 20; ++i) {
        if (!(m[i] == other.m[i]))
            return false;
    }
    return true;
}

bool ColorMatrix::isIdentity() const
{
    for (int i = 0; i < 20; ++i) {
        const bool diagonal = i == 0 || i == 6 || i == 12 || i == 18;
        // Compares as floats, with no tolerance. Negative zero counts as zero, so the -s that
        // setRotate stores for 0 degrees still passes, while an element that is off by one
        // rounding step does not.
        if (!(m[i] == (diagonal ? 1.0f : 0.0f)))
            return false;
    }
    return true;
}

QString ColorMatrix::toString() const
{
    QStringList parts;
    for (float v : m)
        parts.append(QStringLiteral("%1").arg(double(v)));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void ColorMatrix::setScale(float r, float g, float b, float a)
{
    _clear();
    m[0] = r;
    m[6] = g;
    m[12] = b;
    m[18] = a;
}

// Starts from the identity, so the axis channel and alpha pass through unchanged and the default
// case has nothing to write. For axis 2 and 90 degrees, c is about 0 and s is 1: output red
// becomes input green, and output green becomes minus input red.
void ColorMatrix::setRotate(int axis, float degrees)
{
    reset();
    const float radians = degrees * float(M_PI) / 180.0f;
    const float c = float(std::cos(double(radians)));
    const float s = float(std::sin(double(radians)));
    switch (axis) {
    case 0:
        m[6] = c;
        m[7] = s;
        m[11] = -s;
        m[12] = c;
        break;
    case 1:
        m[0] = c;
        m[2] = -s;
        m[10] = s;
        m[12] = c;
        break;
    case 2:
        m[0] = c;
        m[1] = s;
        m[5] = -s;
        m[6] = c;
        break;
    default:
        break;
    }
}

void ColorMatrix::setConcat(const ColorMatrix &a, const ColorMatrix &b)
{
    // The product is gathered in a temporary because preConcat and postConcat pass this matrix as
    // an operand; writing into m directly would change elements that later sums still read.
    float t[20];
    for (int r = 0; r < 4; ++r) {
        for (int j = 0; j < 5; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[r * 5 + k] * b.m[k * 5 + j];
            // The offset column acts as if both matrices had a fifth row 0 0 0 0 1, so a's own
            // offset is added once. If a scales red by 2 and adds 10, and b adds 5, the combined
            // offset is 2 * 5 + 10 = 20.
            if (j == 4)
                sum += a.m[r * 5 + 4];
            t[r * 5 + j] = sum;
        }
    }
    std::memcpy(m, t, sizeof m);
}

void ColorMatrix::preConcat(const ColorMatrix &other)
{
    setConcat(*this, other);
}

void ColorMatrix::postConcat(const ColorMatrix &other)
{
    setConcat(other, *this);
}

// The three weights add up to 1, so each colour row sums to t + s = 1 and greys keep their value.
// s = 1 gives the identity, s = 0 gives three equal rows and so a grey image, and s above 1 makes
// the off-diagonal weights negative, which strengthens colours.
void ColorMatrix::setSaturation(float s)
{
    _clear();
    const float t = 1.0f - s;
    const float r = 0.213f * t;
    const float g = 0.715f * t;
    const float b = 0.072f * t;
    m[0] = r + s;
    m[1] = g;
    m[2] = b;
    m[5] = r;
    m[6] = g + s;
    m[7] = b;
    m[10] = r;
    m[11] = g;
    m[12] = b + s;
    m[18] = 1.0f;
}

// The fifteen values fill the three colour rows, and alpha is set separately. The offsets stay 0,
// so the two colour differences are signed and centred on 0, unlike those of ColorUtil::RgbToYuv;
// setYuv2Rgb expects this signed form.
void ColorMatrix::setRgb2Yuv()
{
    _clear();
    const float v[15] = {0.299f, 0.587f, 0.114f, 0, 0, -0.16874f, -0.33126f, 0.5f, 0, 0, 0.5f, -0.41869f, -0.08131f, 0, 0};
    std::memcpy(m, v, sizeof v);
    m[18] = 1.0f;
}

void ColorMatrix::setYuv2Rgb()
{
    _clear();
    const float v[15] = {1.0f, 0, 1.402f, 0, 0, 1.0f, -0.34414f, -0.71414f, 0, 0, 1.0f, 1.772f, 0, 0, 0};
    std::memcpy(m, v, sizeof v);
    m[18] = 1.0f;
}

// Each whole step doubles or halves the colours: ev 1 gives a factor of 2, ev -1 gives 0.5, and 0
// leaves them unchanged.
void ColorMatrix::setExposure(float ev)
{
    _clear();
    const float f = float(std::pow(2.0, double(ev)));
    m[0] = m[6] = m[12] = f;
    m[18] = 1.0f;
}

// Blends towards white for positive x and towards black for negative x. With x = 1, a is 0.5, so
// black maps to 127.5 and white stays at 255; with x = -1 the offset is 0 and white drops to
// 127.5.
void ColorMatrix::setBrightness(float x)
{
    _clear();
    const float a = x * 0.5f;
    m[0] = m[6] = m[12] = 1.0f - std::fabs(a);
    const float offset = a >= 0.0f ? 255.0f * a : 0.0f;
    m[4] = m[9] = m[14] = offset;
    m[18] = 1.0f;
}

void ColorMatrix::setContrast(float c)
{
    _clear();
    m[0] = m[6] = m[12] = 1.0f + c;
    // This offset keeps 128 fixed: 128 * (1 + c) - 128 * c = 128. At c = -1 every colour becomes
    // 128.
    m[4] = m[9] = m[14] = -128.0f * c;
    m[18] = 1.0f;
}

// In each row the constants add up to 1 and the cosine and sine factors to 0, so greys keep their
// value at any angle. At 0 degrees the result is the identity only up to float rounding, so
// isIdentity need not hold.
void ColorMatrix::setHue(float degrees)
{
    _clear();
    const float theta = float(double(degrees) * M_PI / 180.0);
    const float co = float(std::cos(double(theta)));
    const float si = float(std::sin(double(theta)));
    m[0] = 0.213f + 0.787f * co - 0.213f * si;
    m[1] = 0.715f - 0.715f * co - 0.715f * si;
    m[2] = 0.072f - 0.072f * co + 0.928f * si;
    m[5] = 0.213f - 0.213f * co + 0.143f * si;
    m[6] = 0.715f + (1.0f - 0.715f) * co + 0.140f * si;
    m[7] = 0.072f - 0.072f * co - 0.283f * si;
    m[10] = 0.213f - 0.213f * co - 0.787f * si;
    m[11] = 0.715f - 0.715f * co + 0.715f * si;
    m[12] = 0.072f + 0.928f * co + 0.072f * si;
    m[18] = 1.0f;
}

// These weights differ from those of setSaturation, so the two are not interchangeable: pure green
// 255 becomes about 150 here but about 182 with setSaturation(0).
void ColorMatrix::setGrayscale()
{
    _clear();
    for (int r = 0; r < 3; ++r) {
        m[r * 5 + 0] = 0.299f;
        m[r * 5 + 1] = 0.587f;
        m[r * 5 + 2] = 0.114f;
    }
    m[18] = 1.0f;
}

void ColorMatrix::setNegative()
{
    _clear();
    m[0] = m[6] = m[12] = -1.0f;
    m[4] = m[9] = m[14] = 255.0f;
    m[18] = 1.0f;
}

namespace {

// Values <= 0 become 0, values >= 256 become 255.
int clampChannel(double v)
{
    // The conversion comes before the range test, so v must fit an int; the fraction is cut off,
    // not rounded.
    const int i = int(v);
    return i <= 0 ? 0 : i >= 256 ? 255 : i;
}

} // namespace

// Approximates the colour of a light source at the given temperature, then turns it into channel
// gains relative to green. At 2000 the colour is (255, 136, 13), which gives gains of about 1.39,
// 0.74 and 0.07. Within the clamped range green is at least 67, so the divisions by g cannot hit
// zero, and the branches keep the arguments of log and pow positive.
void ColorMatrix::setTemperature(int kelvin)
{
    reset();
    const int k = qBound(1000, kelvin, 40000);
    const double t = k / 100.0;
    int red;
    int green;
    int blue;
    if (t <= 66) {
        red = 255;
        green = clampChannel(99.4708025861 * std::log(t) - 161.1195681661);
    } else {
        red = clampChannel(329.698727446 * std::pow(t - 60, -0.1332047592));
        green = clampChannel(288.1221695283 * std::pow(t - 60, -0.0755148492));
    }
    if (t >= 66)
        blue = 255;
    else if (t <= 19)
        blue = 0;
    else
        blue = clampChannel(138.5177312231 * std::log(t - 10) - 305.0447927307);
    // The fitted curves give (255, 254, 250) at 6500, a slight tint; forcing equal channels around
    // that value makes the matrix an exact identity.
    if (kelvin >= 6491 && kelvin <= 6509)
        red = green = blue = 255;

    const float r = red / 255.0f;
    const float g = green / 255.0f;
    const float b = blue / 255.0f;
    const float qr = r / g;
    const float qb = b / g;
    float o;
    // Lowers the common gain to make up for the brightness added by whichever of red or blue is
    // the stronger channel, using the luminance weights of setSaturation.
    if (r > g)
        o = 1.0f - float((double(qr) - 1.0) * double(0.213f) / double(0.715f));
    else
        o = 1.0f - float((double(qb) - 1.0) * double(0.072f) / double(0.715f));
    m[0] = qr * o;
    m[6] = o;
    m[12] = qb * o;
}

// Positive t moves towards green, negative t towards magenta: 100 gives 0.75 for red and blue and
// about 1.0996 for green. The green factor offsets the other two, so white keeps its luminance
// almost exactly under the weights of setSaturation.
void ColorMatrix::setTint(int t)
{
    _clear();
    const double b = t / 400.0;
    m[0] = m[12] = float(1.0 - b);
    m[6] = float(1.0 + 0.39829240531462984 * b);
    m[18] = 1.0f;
}

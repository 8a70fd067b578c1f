/*
 * Holds the settings of the look within their ranges and evaluates its two contrast curves. A
 * whole record enters through apply_parameters, which passes it through the virtual setters and
 * then has the derived class rebuild what depends on it; func evaluates the curve with the stored
 * family and strength.
 */
#include "ToneMappingBase.h"

#include <cmath>

namespace {

// x within lo .. hi, a NaN taken as lo.
float toneClamp(float x, float lo, float hi)
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

} // namespace

ToneMappingBase::ToneMappingBase() = default;

ToneMappingBase::~ToneMappingBase() = default;

QImage ToneMappingBase::processImage(const QImage &, const QVariantMap &, int, int)
{
    return QImage();
}

void ToneMappingBase::set_blur(int i, float x)
{
    if (i >= 0 && i < 4)
        params.passes[i].blur = toneClamp(x, 0.0f, 10000.0f);
}

void ToneMappingBase::set_power(int i, float x)
{
    if (i >= 0 && i < 4)
        params.passes[i].power = toneClamp(x, 0.0f, 100.0f);
}

void ToneMappingBase::set_low_saturation(int v)
{
    params.low_saturation = qBound(0, v, 100);
}

void ToneMappingBase::set_high_saturation(int v)
{
    params.high_saturation = qBound(0, v, 100);
}

void ToneMappingBase::set_stretch_contrast(bool b)
{
    params.stretch_contrast = b;
}

void ToneMappingBase::set_function_id(int id)
{
    params.function_id = id < 0 ? 0 : id >= 2 ? 1 : id;
}

void ToneMappingBase::apply_parameters(const ToneMappingParameters &record)
{
    // The plain copy carries the fields without a setter, such as pixel_bytes and the enabled
    // flags; the calls below overwrite the others with clamped values.
    params = record;
    set_low_saturation(record.low_saturation);
    set_high_saturation(record.high_saturation);
    set_stretch_contrast(record.stretch_contrast);
    set_function_id(record.function_id);
    for (int i = 0; i < 4; ++i) {
        set_power(i, record.passes[i].power);
        set_blur(i, record.passes[i].blur);
    }
    // Last, so that the rebuild sees the clamped values.
    update_preprocessed_values();
}

float ToneMappingBase::curve(int family, float p, float x, float m)
{
    if (family == 0) {
        // 1 for a middle surrounding, up to 10^(0.02 p) for black or white ones.
        const float e = powf(10.0f, p * fabsf(2.0f * m - 1.0f) * 0.02f);
        // With p 50 and m 1, e is 10 and x 0.5 falls to about 0.001; with m 0 the mirrored form
        // lifts it to about 0.999.
        if (m >= 0.5f)
            return powf(x, e);
        return float(1.0 - std::pow(1.0 - double(x), double(e)));
    }
    if (family == 1) {
        // k is 0.5 at m 0.5, which gives the identity; p 50 and m 1 give about 0.88. Both lines
        // meet at (k, 1 - k).
        const float k = 1.0f / (1.0f + expf(-0.04f * p * (2.0f * m - 1.0f)));
        if (x < k)
            return (1.0f - k) * x / k;
        return (1.0f - k) + (x - k) * k / (1.0f - k);
    }
    return 0.5f;
}

float ToneMappingBase::func(float x, float m) const
{
    return curve(params.function_id, function_power, x, m);
}

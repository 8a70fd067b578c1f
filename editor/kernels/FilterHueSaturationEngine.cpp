#include "FilterHueSaturationEngine.h"

namespace {

// The gain grows slowly up to setting 50 (twice the saturation) and steeply
// after it, so that 100 saturates every colour fully.
const float kSaturationGain[101] = {
    1.0f, 1.0083f, 1.0166f, 1.0249f, 1.0332f, 1.0415f, 1.0622f, 1.0711f, 1.08f, 1.0889f,
    1.1067f, 1.1148f, 1.134f, 1.1435f, 1.1531f, 1.1722f, 1.1818f, 1.1914f, 1.2105f, 1.226f,
    1.2373f, 1.2599f, 1.2712f, 1.2938f, 1.3051f, 1.3277f, 1.3448f, 1.3586f, 1.3724f, 1.3862f,
    1.4138f, 1.4276f, 1.4552f, 1.469f, 1.4966f, 1.5103f, 1.5517f, 1.5655f, 1.5931f, 1.6207f,
    1.6483f, 1.6759f, 1.7034f, 1.731f, 1.7742f, 1.8065f, 1.8387f, 1.871f, 1.9032f, 1.9435f,
    1.9919f, 2.0f, 2.0577f, 2.0577f, 2.1346f, 2.1731f, 2.2308f, 2.25f, 2.3077f, 2.3654f,
    2.4423f, 2.5f, 2.5577f, 2.6731f, 2.7308f, 2.8077f, 2.8654f, 2.9808f, 3.0385f, 3.1731f,
    3.2308f, 3.3654f, 3.4808f, 3.5962f, 3.7308f, 3.8462f, 4.0385f, 4.2115f, 4.4038f, 4.6818f,
    4.9091f, 5.0909f, 5.4091f, 5.7273f, 6.0909f, 6.3636f, 6.9091f, 7.2727f, 8.0455f, 8.9091f,
    9.4091f, 10.5909f, 11.25f, 13.25f, 14.75f, 17.75f, 20.625f, 27.5f, 36.0f, 64.0f,
    128.0f,
};

} // namespace

const float *FilterHueSaturationEngine::get_saturation_buff()
{
    return kSaturationGain;
}

float FilterHueSaturationEngine::rangeWeight(int hue, int r0, int r1, int r2, int r3)
{
    // Unwrapped so that the limits rise from r0.
    const int e1 = r1 < r0 ? r1 + 360 : r1;
    const int e2 = r2 < r0 ? r2 + 360 : r2;
    const int e3 = r3 < r0 ? r3 + 360 : r3;
    const int u = hue < r0 ? hue + 360 : hue;
    if (e1 <= u && u <= e2)
        return 1.0f;
    // Neither ramp can be empty here: u == r0 == e1 is taken above, as e2 >= r0.
    if (r0 <= u && u <= e1)
        return float(u - r0) / float(e1 - r0);
    if (u < e2 || u > e3)
        return 0.0f;
    return 1.0f - float(u - e2) / float(e3 - e2);
}

FilterParamSpec FilterHueSaturationEngine::channelKeys()
{
    FilterParamSpec spec;
    spec.addInt(QStringLiteral("channel"), 0, 0, kChannels);
    for (int i = 0; i < kChannels; ++i) {
        const QString n = QString::number(i);
        spec.addInt(QStringLiteral("hue") + n, 0, -180, 180)
            .addInt(QStringLiteral("saturation") + n, 0, -100, 100)
            .addInt(QStringLiteral("lightness") + n, 0, -100, 100);
        for (int k = 0; k < 4; ++k)
            spec.addInt(QStringLiteral("hr%1_").arg(k) + n, 0, 0, 359);
    }
    return spec;
}

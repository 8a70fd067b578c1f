/*
 * Turns the five values of a levels channel into 256-entry tables and chains the channels' tables
 * into one Lut. The setters clamp the points and keep the midtone position in step with the gamma,
 * while setGammaLinear works the other way and derives the gamma from a position. fromVariant
 * bypasses the setters, so the table builder has to cope with points in any order. The midtone
 * position is not part of the variant map.
 */
#include "Level.h"

#include "FilterMath.h"
#include "FilterValueType.h"

#include <QVariantMap>

#include <cmath>

namespace {
// Stored names shared by toVariant and fromVariant; a map written under another spelling silently
// reads as defaults.
const QString kGamma = QStringLiteral("gamma");
const QString kInputLow = QStringLiteral("inputLow");
const QString kInputHigh = QStringLiteral("inputHigh");
const QString kOutputLow = QStringLiteral("outputLow");
const QString kOutputHigh = QStringLiteral("outputHigh");

// The fallback covers only an absent key: a value that is present but does not convert reads as 0.
float readReal(const QVariantMap &map, const QString &key, float fallback)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? fallback : it->toFloat();
}

// Registered when this library loads.
const bool levelRegistered = registerFilterValueType<Level>(QStringLiteral("level"), "Level");
} // namespace

bool LevelChannel::operator==(const LevelChannel &o) const
{
    // The midtone position is left out: setGammaLinear rounds the gamma but not the position, so
    // equal channels may differ slightly there.
    return mGamma == o.mGamma && mInputLow == o.mInputLow && mInputHigh == o.mInputHigh &&
           mOutputLow == o.mOutputLow && mOutputHigh == o.mOutputHigh;
}

bool LevelChannel::isIdentity() const
{
    return *this == LevelChannel();
}

bool LevelChannel::reset()
{
    if (isIdentity())
        return false;
    *this = LevelChannel();
    return true;
}

void LevelChannel::updateGammaLinear()
{
    const float h = (mInputHigh - mInputLow) * 0.5f;
    const float m = mInputLow + h;
    const float quotient = 1.0f / mGamma;
    // Base-10 logarithm of 1/gamma. Over 0..255, gamma 1 gives 0 and the middle, 127.5; gamma 0.1
    // gives 1 and 255; gammas outside 0.1..10 land outside the input range.
    const float log10 = float(std::log(double(quotient)) / 2.302585092994046);
    mGammaLinear = m + h * log10;
}

void LevelChannel::setGamma(float gamma)
{
    mGamma = gamma;
    updateGammaLinear();
}

void LevelChannel::setInputLow(float value)
{
    // The low point stops at the current high point, so order matters when both move: going from
    // 0..50 to 100..200, the high point must be set first.
    mInputLow = qMax(qMin(value, mInputHigh), 0.0f);
    updateGammaLinear();
}

void LevelChannel::setInputHigh(float value)
{
    mInputHigh = qMax(qMin(value, 255.0f), mInputLow);
    updateGammaLinear();
}

void LevelChannel::setOutputLow(float value)
{
    mOutputLow = qBound(0.0f, value, 255.0f);
}

void LevelChannel::setOutputHigh(float value)
{
    mOutputHigh = qBound(0.0f, value, 255.0f);
}

void LevelChannel::setGammaLinear(float position)
{
    mGammaLinear = qBound(mInputLow, position, mInputHigh);
    const float h = (mInputHigh - mInputLow) * 0.5f;
    // Below an input range of 1 the division by h is skipped; the position is stored but the gamma
    // stays as it was.
    if (h < 0.5f)
        return;
    const float exponent = (mGammaLinear - (mInputLow + h)) / h;
    const float power = float(std::pow(10.0, double(exponent)));
    // Inverse of updateGammaLinear, rounded to two decimals: over 0..255, position 191.25 gives
    // exponent 0.5, power 3.162 and gamma 0.32.
    mGamma = std::floor(100.0f * (1.0f / power) + 0.5f) / 100.0f;
}

void LevelChannel::toLut(unsigned char *table) const
{
    const float range = mInputHigh - mInputLow;
    for (int i = 0; i < 256; ++i) {
        float x = float(i) / 255.0f * 255.0f - mInputLow;
        // Equal input points skip the division and give a step: with both at 100 and gamma 1,
        // entry 100 takes the low output and 101 the high one.
        if (mInputHigh != mInputLow)
            x /= range;
        x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
        // Gamma 0 has no reciprocal, so it leaves the ramp linear.
        if (mGamma != 0.0f)
            x = float(std::pow(double(x), double(1.0f / mGamma)));
        const float v = mOutputLow <= mOutputHigh ? x * (mOutputHigh - mOutputLow) + mOutputLow
                                                  : mOutputLow - x * (mOutputLow - mOutputHigh);
        // Values read from a file are not clamped: a NaN or an out-of-range value
        // gives a defined entry.
        table[i] = static_cast<unsigned char>(FilterMath::truncateToByte(v + 0.5f));
    }
}

Lut Level::toLut() const
{
    const int n = channelCount();
    if (n == 0)
        return Lut();
    unsigned char composite[256];
    channel(0)->toLut(composite);
    if (n == 1)
        return Lut(composite, composite, composite);
    unsigned char colours[3][256];
    const unsigned char *tables[3] = {nullptr, nullptr, nullptr};
    // n counts the composite too, so two channels fill only the red table; the null pointers left
    // over become identity tables in Lut.
    for (int c = 0; c < 3 && c + 1 < n; ++c) {
        channel(c + 1)->toLut(colours[c]);
        // The colour table's output indexes the composite, so the composite acts last.
        for (int i = 0; i < 256; ++i)
            colours[c][i] = composite[colours[c][i]];
        tables[c] = colours[c];
    }
    return Lut(tables[0], tables[1], tables[2]);
}

QVariant LevelChannel::toVariant() const
{
    QVariantMap map;
    map.insert(kGamma, QVariant::fromValue(mGamma));
    map.insert(kInputLow, QVariant::fromValue(mInputLow));
    map.insert(kInputHigh, QVariant::fromValue(mInputHigh));
    map.insert(kOutputLow, QVariant::fromValue(mOutputLow));
    map.insert(kOutputHigh, QVariant::fromValue(mOutputHigh));
    return map;
}

void LevelChannel::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Written directly, because each input setter clamps against the other point's current value
    // and the result would depend on the previous state.
    mGamma = readReal(map, kGamma, 1.0f);
    mInputLow = readReal(map, kInputLow, 0.0f);
    mInputHigh = readReal(map, kInputHigh, 255.0f);
    mOutputLow = readReal(map, kOutputLow, 0.0f);
    mOutputHigh = readReal(map, kOutputHigh, 255.0f);
    updateGammaLinear();
}

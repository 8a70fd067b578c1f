#include "Level.h"

#include "FilterChannels.h"
#include "JsonConverter.h"

#include <QVariantMap>

#include <cmath>

namespace {
const QString kGamma = QStringLiteral("gamma");
const QString kInputLow = QStringLiteral("inputLow");
const QString kInputHigh = QStringLiteral("inputHigh");
const QString kOutputLow = QStringLiteral("outputLow");
const QString kOutputHigh = QStringLiteral("outputHigh");

float readReal(const QVariantMap &map, const QString &key, float fallback)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? fallback : it->toFloat();
}

// Registered when this library loads: the common converter cannot include editor
// headers, so it learns of curves and levels through its hook.
const bool registered = [] {
    JsonConverter::registerValueType({QStringLiteral("level"), QStringLiteral("Level"), qRegisterMetaType<Level>("Level"),
                                      FilterChannels::toForm<Level>, FilterChannels::fromForm<Level>});
    return true;
}();
} // namespace

bool Level::Channel::operator==(const Channel &o) const
{
    return mGamma == o.mGamma && mInputLow == o.mInputLow && mInputHigh == o.mInputHigh &&
           mOutputLow == o.mOutputLow && mOutputHigh == o.mOutputHigh;
}

bool Level::Channel::isIdentity() const
{
    return *this == Channel();
}

bool Level::Channel::reset()
{
    if (isIdentity())
        return false;
    *this = Channel();
    return true;
}

void Level::Channel::updateGammaLinear()
{
    const float h = (mInputHigh - mInputLow) * 0.5f;
    const float m = mInputLow + h;
    const float quotient = 1.0f / mGamma;
    const float log10 = float(std::log(double(quotient)) / 2.302585092994046);
    mGammaLinear = m + h * log10;
}

void Level::Channel::setGamma(float gamma)
{
    mGamma = gamma;
    updateGammaLinear();
}

void Level::Channel::setInputLow(float value)
{
    mInputLow = qMax(qMin(value, mInputHigh), 0.0f);
    updateGammaLinear();
}

void Level::Channel::setInputHigh(float value)
{
    mInputHigh = qMax(qMin(value, 255.0f), mInputLow);
    updateGammaLinear();
}

void Level::Channel::setOutputLow(float value)
{
    mOutputLow = qBound(0.0f, value, 255.0f);
}

void Level::Channel::setOutputHigh(float value)
{
    mOutputHigh = qBound(0.0f, value, 255.0f);
}

void Level::Channel::setGammaLinear(float position)
{
    mGammaLinear = qBound(mInputLow, position, mInputHigh);
    const float h = (mInputHigh - mInputLow) * 0.5f;
    if (h < 0.5f)
        return;
    const float exponent = (mGammaLinear - (mInputLow + h)) / h;
    const float power = float(std::pow(10.0, double(exponent)));
    mGamma = std::floor(100.0f * (1.0f / power) + 0.5f) / 100.0f;
}

QVariant Level::Channel::toVariant() const
{
    QVariantMap map;
    map.insert(kGamma, QVariant::fromValue(mGamma));
    map.insert(kInputLow, QVariant::fromValue(mInputLow));
    map.insert(kInputHigh, QVariant::fromValue(mInputHigh));
    map.insert(kOutputLow, QVariant::fromValue(mOutputLow));
    map.insert(kOutputHigh, QVariant::fromValue(mOutputHigh));
    return map;
}

void Level::Channel::fromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    mGamma = readReal(map, kGamma, 1.0f);
    mInputLow = readReal(map, kInputLow, 0.0f);
    mInputHigh = readReal(map, kInputHigh, 255.0f);
    mOutputLow = readReal(map, kOutputLow, 0.0f);
    mOutputHigh = readReal(map, kOutputHigh, 255.0f);
    updateGammaLinear();
}

Level::Level()
{
    setChannelCount(4);
}

void Level::setChannelCount(int n)
{
    FilterChannels::setCount(mChannels, n);
}

Level::Channel *Level::channel(int index)
{
    return FilterChannels::at(mChannels, index);
}

void Level::reset()
{
    for (Channel &c : mChannels)
        c.reset();
}

bool Level::isIdentity() const
{
    return FilterChannels::isIdentity(mChannels);
}

QVariant Level::toVariant() const
{
    return FilterChannels::toVariant(mChannels);
}

void Level::fromVariant(const QVariant &value)
{
    FilterChannels::fromVariant(mChannels, value);
}

#pragma once

// Photometric light profiles in the IES LM-63 text format: the reader, and the
// samplers that turn the candela table into a profile over the vertical angle, a
// table over both angles, or a grey picture of the lamp lighting a wall.
//
// The text comes from outside: every count is checked against the bytes left
// before it is believed, and values are stored as they are read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace FilterIESLightEngine {

// The parsed file. The numbers are 0 until a load succeeds.
class IESFileInfo
{
public:
    float lightCount = 0;
    float totalLumens = 0;
    float candalaMult = 0;
    int photometricType = 0;
    int unitType = 0;
    int hAnglesNum = 0;
    int vAnglesNum = 0;
    float width = 0, length = 0, height = 0;
    float ballastFactor = 0, futureUse = 0, inputWatts = 0;
    std::string mError = "No data loaded"; // empty once loaded
    std::string version;
    std::vector<float> hAngles;
    std::vector<float> vAngles;
    // hAnglesNum x vAnglesNum values times candalaMult, horizontal-major: (h, v)
    // is at h * vAnglesNum + v.
    std::vector<float> candalaValues;

    bool valid() const { return mError.empty(); }
    const std::string &error() const { return mError; }
};

// The reader and the samplers; brightness, zoom, distance and offset shape only
// the preview.
class IESLoadHelper
{
public:
    IESLoadHelper() = default;
    ~IESLoadHelper() = default;

    int brightness = 0;
    int zoom = 0;
    int distance = 0;
    float offset = 0;

    void setFactor(int brightness, int zoom, int distance);
    void setOffset(float offset);

    // False with the reason in info's error; info must not have been loaded.
    bool load(const char *data, size_t length, IESFileInfo &info);
    bool load(const std::string &data, IESFileInfo &info);

    // Token readers. A blank is any byte that is at most 32 as a signed char (the
    // control characters and every byte from 128 on). rest receives what follows
    // the token without its blanks (and then commas, with stopAtComma); text and
    // rest may be one string.
    static void getLineContent(const std::string &text, std::string &rest, std::string &token, bool stopAtBlank,
                               bool stopAtComma);
    static void getFloat(const std::string &text, std::string &rest, float &value, bool stopAtBlank,
                         bool stopAtComma);
    static void getInt(const std::string &text, std::string &rest, int &value, bool stopAtBlank, bool stopAtComma);
    static void skipSpaceAndLineEnd(const std::string &text, std::string &rest, bool skipComma);

    // The samplers: false (and a logged message) for a null buffer, a zero size, a
    // channel count other than 1, 3 or 4, or an unloaded info. channel 3 writes each
    // value three times, 4 adds the full value (1 or 255).
    bool saveAs1D(const IESFileInfo &info, float *data, unsigned width, unsigned char channel) const;
    bool saveAs2D(const IESFileInfo &info, float *data, unsigned width, unsigned height,
                  unsigned char channel) const;
    bool saveAsPreview(const IESFileInfo &info, unsigned char *data, unsigned width, unsigned height,
                       unsigned char channel) const;
    // The same picture with its rows spread over up to threads threads.
    bool saveAsPreview(const IESFileInfo &info, unsigned char *data, unsigned width, unsigned height,
                       unsigned char channel, int threads) const;

    // 1 / the largest value; 0 when that is not a positive number, so that an
    // all-dark table samples as zeros.
    float computeInvMax(const std::vector<float> &candalaValues) const;
    // The fractional index of an angle in a non-decreasing list, clamped to it.
    float computeFilterPos(float angle, const std::vector<float> &angles) const;
    float interpolate1D(const IESFileInfo &info, float vAngle) const;
    float interpolate2D(const IESFileInfo &info, float vAngle, float hAngle) const;
    float interpolateBilinear(const IESFileInfo &info, float hPos, float vPos) const;
    float interpolatePoint(const IESFileInfo &info, unsigned h, unsigned v) const;
};

// Runs of repeated values become linear ramps to the next change, in place.
void sampleInterpolate(std::vector<float> &values);

} // namespace FilterIESLightEngine

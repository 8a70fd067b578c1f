#include "FilterIESLightEngine.h"

#include "CoParallel.h"

#include <QEasingCurve>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace FilterIESLightEngine {

namespace {

// Precondition failures are the caller's mistakes: logged, and the call refused.
bool iesRequire(bool condition, const char *text)
{
    if (!condition)
        qWarning("editor/filterieslightengine: precondition failed: %s", text);
    return condition;
}

bool iesBlank(char c)
{
    return static_cast<signed char>(c) <= 32;
}

bool iesLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

std::string_view iesSkip(std::string_view text, bool skipComma)
{
    size_t i = 0;
    while (i < text.size() && iesBlank(text[i]))
        ++i;
    if (skipComma)
        while (i < text.size() && text[i] == ',')
            ++i;
    return text.substr(i);
}

// The token at the start of text (no blanks skipped before it) and what follows
// it without its blanks and commas.
std::string_view iesToken(std::string_view text, std::string_view &rest, bool stopAtBlank, bool stopAtComma)
{
    size_t i = 0;
    while (i < text.size() && !iesLineEnd(text[i]) && !(stopAtBlank && iesBlank(text[i]))
           && !(stopAtComma && text[i] == ','))
        ++i;
    rest = iesSkip(text.substr(i), stopAtComma);
    return text.substr(0, i);
}

// A decimal floating-point number at the token's start (sign, digits, fraction,
// exponent); 0 when it does not begin with one.
float iesFloat(std::string_view token)
{
    size_t start = 0;
    if (!token.empty() && token[0] == '+')
        start = 1;
    const size_t digit = start < token.size() && token[start] == '-' ? start + 1 : start;
    if (digit >= token.size()
        || !((token[digit] >= '0' && token[digit] <= '9')
             || (token[digit] == '.' && digit + 1 < token.size() && token[digit + 1] >= '0'
                 && token[digit + 1] <= '9')))
        return 0.0f;
    double value = 0;
    const auto result = std::from_chars(token.data() + start, token.data() + token.size(), value,
                                        std::chars_format::general);
    if (result.ec != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

// A decimal integer at the token's start, saturated to int; 0 without digits.
int iesInt(std::string_view token)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    std::int64_t value = 0;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
        value = std::min<std::int64_t>(value * 10 + (token[i] - '0'), std::int64_t(1) << 32);
        ++i;
    }
    if (negative)
        value = -value;
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool iesStartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The reading half of one load: the text left, and the refusal.
struct IESReader
{
    std::string_view rest;
    IESFileInfo &info;

    bool fail(const char *message)
    {
        info.mError = message;
        return false;
    }
    // The next token; false at the end of the text or for an empty value.
    bool next(std::string_view &token, bool comma)
    {
        rest = iesSkip(rest, false);
        if (rest.empty())
            return fail("Unexpected end of data.");
        token = iesToken(rest, rest, true, comma);
        if (token.empty())
            return fail("Empty value in data.");
        return true;
    }
    bool readFloat(float &value, bool comma = false)
    {
        std::string_view token;
        if (!next(token, comma))
            return false;
        value = iesFloat(token);
        return true;
    }
    bool readInt(int &value)
    {
        std::string_view token;
        if (!next(token, false))
            return false;
        value = iesInt(token);
        return true;
    }
    // count non-decreasing angles.
    bool readAngles(int count, std::vector<float> &angles, const char *message)
    {
        for (int i = 0; i < count; ++i) {
            float angle = 0;
            if (!readFloat(angle, true))
                return false;
            if (!angles.empty() && !(angle >= angles.back()))
                return fail(message);
            angles.push_back(angle);
        }
        return true;
    }
};

// Whether count values of at least one byte each, blank-separated, fit in bytes.
bool iesFits(std::int64_t count, size_t bytes)
{
    return count * 2 - 1 <= std::int64_t(bytes);
}

} // namespace

void IESLoadHelper::setFactor(int brightnessValue, int zoomValue, int distanceValue)
{
    brightness = brightnessValue;
    zoom = zoomValue;
    distance = distanceValue;
}

void IESLoadHelper::setOffset(float offsetValue)
{
    offset = offsetValue;
}

bool IESLoadHelper::load(const char *data, size_t length, IESFileInfo &info)
{
    return load(data ? std::string(data, length) : std::string(), info);
}

bool IESLoadHelper::load(const std::string &data, IESFileInfo &info)
{
    if (!iesRequire(!info.valid(), "!info.valid()"))
        return false;
    IESReader reader{std::string_view(data), info};
    const std::string_view version = iesToken(data, reader.rest, false, false);
    if (version.empty())
        return reader.fail("Unknown IES version");
    info.version = std::string(version);

    while (!reader.rest.empty()) {
        const std::string_view line = iesToken(reader.rest, reader.rest, false, false);
        if (iesStartsWith(line, "TILT=NONE") || iesStartsWith(line, "TILT= NONE") || iesStartsWith(line, "TILT =NONE")
            || iesStartsWith(line, "TILT = NONE"))
            break;
        if (iesStartsWith(line, "TILT=") || iesStartsWith(line, "TILT ="))
            return reader.fail("Not supported yet.");
    }

    if (!reader.readFloat(info.lightCount))
        return false;
    if (!(info.lightCount >= 0 && info.lightCount <= 32767))
        return reader.fail("Light Count is not valid");
    if (!reader.readFloat(info.totalLumens))
        return false;
    if (!(info.totalLumens >= 0))
        return reader.fail("TotalLumens is not positive number");
    if (!reader.readFloat(info.candalaMult))
        return false;
    if (!(info.candalaMult >= 0))
        return reader.fail("CandalaMult is not positive number");
    // The counts are believed only as far as the text left can hold their values.
    if (!reader.readInt(info.vAnglesNum))
        return false;
    if (info.vAnglesNum < 1 || info.vAnglesNum > 32767 || !iesFits(info.vAnglesNum, reader.rest.size()))
        return reader.fail("VAnglesNum is not valid");
    if (!reader.readInt(info.hAnglesNum))
        return false;
    const std::int64_t values = std::int64_t(info.vAnglesNum) + info.hAnglesNum
                                + std::int64_t(info.vAnglesNum) * info.hAnglesNum;
    if (info.hAnglesNum < 1 || info.hAnglesNum > 32767 || !iesFits(values, reader.rest.size()))
        return reader.fail("HAnglesNum is not valid");
    if (!reader.readInt(info.photometricType) || !reader.readInt(info.unitType) || !reader.readFloat(info.width)
        || !reader.readFloat(info.length) || !reader.readFloat(info.height) || !reader.readFloat(info.ballastFactor)
        || !reader.readFloat(info.futureUse) || !reader.readFloat(info.inputWatts))
        return false;

    if (!reader.readAngles(info.vAnglesNum, info.vAngles, "V Values is not valid")
        || !reader.readAngles(info.hAnglesNum, info.hAngles, "H Values is not valid"))
        return false;
    const std::int64_t candelas = std::int64_t(info.vAnglesNum) * info.hAnglesNum;
    for (std::int64_t i = 0; i < candelas; ++i) {
        float value = 0;
        if (!reader.readFloat(value, true))
            return false;
        info.candalaValues.push_back(value * info.candalaMult);
    }

    reader.rest = iesSkip(reader.rest, false);
    if (!reader.rest.empty()) {
        const std::string_view last = iesToken(reader.rest, reader.rest, true, false);
        (void)last; // "END", or one stray token, may close the data
        if (!reader.rest.empty())
            return reader.fail("Unexpected content after END.");
    }
    info.mError.clear();
    return true;
}

void IESLoadHelper::getLineContent(const std::string &text, std::string &rest, std::string &token, bool stopAtBlank,
                                   bool stopAtComma)
{
    // One string for both: its blanks go first, so the token starts after them.
    const std::string_view from = &text == &rest ? iesSkip(text, false) : std::string_view(text);
    std::string_view after;
    const std::string found(iesToken(from, after, stopAtBlank, stopAtComma));
    rest = std::string(after);
    token = found;
}

void IESLoadHelper::getFloat(const std::string &text, std::string &rest, float &value, bool stopAtBlank,
                             bool stopAtComma)
{
    std::string token;
    getLineContent(text, rest, token, stopAtBlank, stopAtComma);
    value = iesFloat(token);
}

void IESLoadHelper::getInt(const std::string &text, std::string &rest, int &value, bool stopAtBlank,
                           bool stopAtComma)
{
    std::string token;
    getLineContent(text, rest, token, stopAtBlank, stopAtComma);
    value = iesInt(token);
}

void IESLoadHelper::skipSpaceAndLineEnd(const std::string &text, std::string &rest, bool skipComma)
{
    rest = std::string(iesSkip(text, skipComma));
}

float IESLoadHelper::computeInvMax(const std::vector<float> &candalaValues) const
{
    const auto it = std::max_element(candalaValues.begin(), candalaValues.end());
    if (it == candalaValues.end() || !(*it > 0) || !std::isfinite(*it))
        return 0.0f;
    return 1.0f / *it;
}

float IESLoadHelper::computeFilterPos(float angle, const std::vector<float> &angles) const
{
    const int n = int(angles.size());
    if (n == 0 || angles[0] > angle)
        return 0.0f;
    if (angle > angles[n - 1])
        return float(n - 1);
    if (!(angle == angle))
        return 0.0f;
    int start = 0;
    int end = n - 1;
    while (start < end) {
        const int mid = (start + end + 1) / 2;
        if (angle >= angles[mid])
            start = mid;
        else
            end = mid - 1;
    }
    float fraction = 0.0f;
    if (start + 1 < n && angles[start + 1] - angles[start] > 1e-5f)
        fraction = (angle - angles[start]) / (angles[start + 1] - angles[start]);
    return float(start) + fraction;
}

float IESLoadHelper::interpolate1D(const IESFileInfo &info, float vAngle) const
{
    const int V = int(info.vAngles.size());
    const int H = int(info.hAngles.size());
    if (V == 0 || H == 0 || info.candalaValues.size() < size_t(V) * size_t(H))
        return 0.0f;
    const float p = computeFilterPos(vAngle, info.vAngles);
    const int floorIndex = int(std::floor(p));
    const float f = p - float(floorIndex);
    const int vb = (floorIndex + 1) % V;
    const int va = floorIndex % V;
    float sum = 0.0f;
    for (int h = 0; h < H; ++h) {
        const float a = info.candalaValues[size_t(h) * V + va];
        const float b = info.candalaValues[size_t(h) * V + vb];
        sum += a + (b - a) * f;
    }
    return sum / float(H);
}

float IESLoadHelper::interpolateBilinear(const IESFileInfo &info, float hPos, float vPos) const
{
    const int V = int(info.vAngles.size());
    const int H = int(info.hAngles.size());
    if (V == 0 || H == 0 || info.candalaValues.size() < size_t(V) * size_t(H) || !std::isfinite(hPos)
        || !std::isfinite(vPos))
        return 0.0f;
    const auto wrap = [](long long i, int n) { return int(((i % n) + n) % n); };
    const long long hFloor = (long long)std::floor(hPos);
    const long long vFloor = (long long)std::floor(vPos);
    const float fh = hPos - float(hFloor);
    const float fv = vPos - float(vFloor);
    const int hb = wrap(hFloor + 1, H), ha = wrap(hFloor, H);
    const int vb = wrap(vFloor + 1, V), va = wrap(vFloor, V);
    const auto cd = [&](int h, int v) { return info.candalaValues[size_t(h) * V + v]; };
    const float a = cd(ha, va) + (cd(ha, vb) - cd(ha, va)) * fv;
    const float b = cd(hb, va) + (cd(hb, vb) - cd(hb, va)) * fv;
    return a + (b - a) * fh;
}

float IESLoadHelper::interpolate2D(const IESFileInfo &info, float vAngle, float hAngle) const
{
    return interpolateBilinear(info, computeFilterPos(hAngle, info.hAngles), computeFilterPos(vAngle, info.vAngles));
}

float IESLoadHelper::interpolatePoint(const IESFileInfo &info, unsigned h, unsigned v) const
{
    const size_t V = info.vAngles.size();
    const size_t H = info.hAngles.size();
    if (V == 0 || H == 0 || info.candalaValues.size() < V * H)
        return 0.0f;
    return info.candalaValues[(h % H) * V + (v % V)];
}

namespace {

template <typename T>
void iesWrite(T *&out, T value, unsigned char channel, T full)
{
    *out++ = value;
    if (channel >= 3) {
        *out++ = value;
        *out++ = value;
    }
    if (channel == 4)
        *out++ = full;
}

bool iesSamplerReady(const void *data, bool sizes, const char *sizeText, unsigned char channel,
                     const IESFileInfo &info)
{
    return iesRequire(data != nullptr, "data") && iesRequire(sizes, sizeText)
           && iesRequire(channel == 1 || channel == 3 || channel == 4, "channel == 1 || channel == 3 || channel == 4")
           && iesRequire(info.valid(), "info.valid()");
}

} // namespace

bool IESLoadHelper::saveAs1D(const IESFileInfo &info, float *data, unsigned width, unsigned char channel) const
{
    if (!iesSamplerReady(data, width > 0, "width > 0", channel, info))
        return false;
    const float inv = computeInvMax(info.candalaValues);
    const float step = 1.0f / float(width);
    for (unsigned i = 0; i < width; ++i)
        iesWrite(data, interpolate1D(info, float(i) * step * 180.0f) * inv, channel, 1.0f);
    return true;
}

bool IESLoadHelper::saveAs2D(const IESFileInfo &info, float *data, unsigned width, unsigned height,
                             unsigned char channel) const
{
    if (!iesSamplerReady(data, width > 0 && height > 0, "width > 0 && height > 0", channel, info))
        return false;
    const float inv = computeInvMax(info.candalaValues);
    const float rowStep = 1.0f / float(height);
    const float columnStep = 1.0f / float(width);
    for (unsigned i = 0; i < height; ++i) {
        const float hAngle = float(i) * rowStep * 180.0f;
        for (unsigned j = 0; j < width; ++j)
            iesWrite(data, interpolate2D(info, float(j) * columnStep * 180.0f, hAngle) * inv, channel, 1.0f);
    }
    return true;
}

namespace {

// Bisection over the floats of [lo, hi] (in their order, through keys that sort
// as the values do): the smallest value at which reached() holds, given that it
// holds at hi and, in the floats' order, once it holds it keeps holding.
std::uint32_t iesFloatKey(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

float iesKeyFloat(std::uint32_t key)
{
    const std::uint32_t bits = key & 0x80000000u ? key & 0x7fffffffu : ~key;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <typename Reached>
float iesFirstReached(float lo, float hi, const Reached &reached)
{
    std::uint32_t a = iesFloatKey(lo), b = iesFloatKey(hi);
    if (reached(lo))
        return lo;
    while (b - a > 1) {
        const std::uint32_t mid = a + (b - a) / 2;
        (reached(iesKeyFloat(mid)) ? b : a) = mid;
    }
    return iesKeyFloat(b);
}

// A step function given by its rising edges: level n holds from edges[n] up to
// edges[n + 1], with edges[0] below and edges[levels] above every argument. A
// coarse table of the level at evenly spaced arguments gives the start of the
// search. An argument closer to an edge than the margin is left to the exact
// computation (near() is true), so the table stands only where the rounding of
// the functions it was built from cannot move the edge.
template <int Levels, int Buckets>
struct IESSteps
{
    float edges[Levels + 1] = {};
    std::vector<std::uint16_t> start = std::vector<std::uint16_t>(Buckets + 1);
    float low = 0, scale = 0, margin = 0;

    void finish(float from, float to, float near)
    {
        low = from;
        scale = float(Buckets) / (to - from);
        margin = near;
        int level = 0;
        for (int b = 0; b <= Buckets; ++b) {
            const float at = from + float(b) / scale;
            while (level + 1 < Levels && edges[level + 1] <= at)
                ++level;
            start[b] = std::uint16_t(level);
        }
    }
    // The level of v (inside the table's range), or -1 near an edge.
    int level(float v) const { return level(v, start[std::clamp(int((v - low) * scale), 0, Buckets)]); }
    // The same, searched from level n (a neighbour's, say).
    int level(float v, int n) const
    {
        while (n > 0 && v < edges[n])
            --n;
        while (n + 1 < Levels && v >= edges[n + 1])
            ++n;
        if (v - edges[n] < margin || edges[n + 1] - v < margin)
            return -1;
        return n;
    }
};

// The preview's picture, row by row. Each pixel is the lamp's light on the wall:
// the profile index of the ray's angle and the eased, inverse-square brightness.
// The arc cosine's index and the byte of the brightness step through levels, so
// both are read from tables of their edges, found with the very functions each
// pixel would call; only arguments within a few millionths of an edge (and
// factors for which the byte does not rise with the brightness) take the exact
// computation, so the bytes are those of the formula.
class IESPreviewRows
{
public:
    IESPreviewRows(const std::vector<float> &profile, unsigned width, unsigned height, float s, float df, float bf,
                   double r0)
        : mProfile(profile), mWidth(width), mHeight(height), mS(s), mDf(df), mBf(bf), mR0(r0),
          mCurve(QEasingCurve::OutExpo), mXs(width)
    {
        const float W = float(width);
        for (unsigned j = 0; j < width; ++j)
            mXs[j] = (2.0f * float(((double(j) - width * 0.5) * s + width * 0.5)) / W - 1.0f) * -2.2f;
        // Building the tables takes about as long as 20,000 pixels of the formula:
        // a smaller picture takes the formula alone.
        mAngleTable = (qint64(width) / 2 + 1) * height >= 16384;
        if (mAngleTable)
            _buildAngles();
        // For these factors the byte never falls as the brightness rises on 0 .. 1.
        mLevelTable = mAngleTable && std::isfinite(bf) && bf > 0 && std::isfinite(df) && df > 0 && df <= 2;
        if (mLevelTable)
            _buildLevels();
    }

    void rows(unsigned char *data, unsigned first, unsigned end, unsigned char channel) const
    {
        const size_t step = channel;
        const size_t rowBytes = size_t(mWidth) * step;
        for (unsigned i = first; i < end; ++i) {
            const float u = float((double(i) - mR0) * mS / mHeight);
            const float y = ((1.0f - 2.0f * u) - 1.0f) * -2.4f;
            unsigned char *row = data + size_t(i) * rowBytes;
            // The picture is the mirror image of itself about the lamp: the right
            // half copies the left one.
            const unsigned half = mWidth / 2 + 1 < mWidth ? mWidth / 2 + 1 : mWidth;
            unsigned char *out = row;
            // Along the row the ray's cosine only rises or only falls, so each
            // index is searched from the one before it.
            int k = 0;
            for (unsigned j = 0; j < half; ++j) {
                const unsigned char v = _byteAt(mXs[j], y, k);
                *out++ = v;
                if (channel >= 3) {
                    *out++ = v;
                    *out++ = v;
                }
                if (channel == 4)
                    *out++ = 255;
            }
            for (unsigned j = half; j < mWidth; ++j) {
                const unsigned char *same = row + size_t(mWidth - j) * step;
                for (size_t c = 0; c < step; ++c)
                    *out++ = same[c];
            }
        }
    }

private:
    // The formula's profile index of a ray at cosine c to the upward direction.
    static int _angleIndex(float c)
    {
        const float theta = std::acos(c);
        return std::clamp(int((1.0f - theta / 3.141592654f) * 1023.0f), 0, 1023);
    }

    // The formula's byte of a brightness.
    unsigned char _levelByte(float I) const
    {
        // The curve is 0 and 1 at its ends (it clamps its progress).
        const float eased = I >= 1.0f ? 1.0f : I <= 0.0f ? 0.0f : float(mCurve.valueForProgress(I));
        const float B = mDf < 1.0f ? eased : eased * (2.0f - mDf) + I * 4.0f * (mDf - 1.0f);
        const float q = B * mBf * 255.0f;
        const float byte = (std::max(5.0f, q) - 5.0f) / 250.0f * 255.0f;
        return byte == byte ? (unsigned char)std::clamp(int(std::min(byte, 1e6f)), 0, 255) : 0;
    }

    // hint: the index of the pixel before, replaced by this one's.
    unsigned char _byteAt(float x, float y, int &hint) const
    {
        const float r = std::sqrt(x * x + y * y + 0.25f);
        const float c = -y / r;
        int k = mAngleTable && c >= -1.0f && c <= 1.0f ? mAngles.level(c, hint) : -1;
        if (k < 0)
            k = _angleIndex(c);
        hint = k;
        const float I = ((mProfile[size_t(k)] * mDf) / (r * r)) / 0.1f;
        if (mLevelTable && I > 0.0f && I < 1.0f) {
            const int level = mLevels.level(I);
            if (level >= 0)
                return (unsigned char)level;
        }
        return _levelByte(I);
    }

    void _buildAngles()
    {
        // The index rises with the cosine from 0 at -1 to 1023 at 1.
        mAngles.edges[0] = -2.0f;
        for (int k = 1; k < 1024; ++k)
            mAngles.edges[k] = iesFirstReached(-1.0f, 1.0f, [k](float c) { return _angleIndex(c) >= k; });
        mAngles.edges[1024] = 3.0f;
        // Far above the arc cosine's rounding: its slope is at least 1.
        mAngles.finish(-1.0f, 1.0f, 1e-5f);
    }

    void _buildLevels()
    {
        const float top = std::nextafter(1.0f, 0.0f);
        const float least = std::nextafter(0.0f, 1.0f);
        mLevels.edges[0] = -1.0f;
        for (int b = 1; b < 256; ++b)
            mLevels.edges[b] = _levelByte(top) >= b
                                   ? iesFirstReached(least, top, [&](float I) { return _levelByte(I) >= b; })
                                   : 2.0f;
        mLevels.edges[256] = 2.0f;
        // The curve rises by more than 0.006 per unit on 0 .. 1: 1e-7 apart its
        // values differ far beyond the power's rounding.
        mLevels.finish(0.0f, 1.0f, 1e-7f);
    }

    const std::vector<float> &mProfile;
    unsigned mWidth, mHeight;
    float mS, mDf, mBf;
    double mR0;
    QEasingCurve mCurve;
    std::vector<float> mXs;
    IESSteps<1024, 4096> mAngles;
    IESSteps<256, 65536> mLevels;
    bool mAngleTable = false;
    bool mLevelTable = false;
};

} // namespace

bool IESLoadHelper::saveAsPreview(const IESFileInfo &info, unsigned char *data, unsigned width, unsigned height,
                                  unsigned char channel) const
{
    return saveAsPreview(info, data, width, height, channel, 1);
}

bool IESLoadHelper::saveAsPreview(const IESFileInfo &info, unsigned char *data, unsigned width, unsigned height,
                                  unsigned char channel, int threads) const
{
    if (!iesSamplerReady(data, width > 0 && height > 0, "width > 0 && height > 0", channel, info))
        return false;
    std::vector<float> profile(1024, 0.0f);
    if (!saveAs1D(info, profile.data(), 1024, 1))
        return false;
    const float zf = zoom >= 0 ? float((zoom / -100.0 * 0.75 + 1.0) * 10.0) : float(((-zoom) / 100.0 * 3.0 + 1.0) * 10.0);
    const float df = distance != 0 ? float(distance / -100.0 * 0.9 + 1.0) : 1.0f;
    const float s = distance != 0 ? zf * std::sqrt(df) : zf;
    const float bf = float(brightness / 100.0 + 1.0);
    const double rows = double(offset) * height;
    const double r0 = std::isfinite(rows) ? std::trunc(std::clamp(rows, -1e9, 1e9)) : 0.0;
    const IESPreviewRows preview(profile, width, height, s, df, bf, r0);
    // Rows are independent of each other.
    CoParallel::inBands(int(height), std::max(1, threads),
                        [&](int first, int end) { preview.rows(data, unsigned(first), unsigned(end), channel); });
    return true;
}

void sampleInterpolate(std::vector<float> &values)
{
    long long lastIndex = -1;
    float lastValue = -1.0f;
    for (size_t i = 0; i < values.size(); ++i) {
        const float value = values[i];
        if (value == lastValue)
            continue;
        if (lastIndex >= 0 && lastIndex < (long long)i - 1) {
            const float step = (value - lastValue) / float((long long)i - lastIndex);
            for (long long k = lastIndex + 1; k < (long long)i; ++k)
                values[size_t(k)] = lastValue + float(k - lastIndex) * step;
        }
        lastIndex = (long long)i;
        lastValue = value;
    }
}

} // namespace FilterIESLightEngine

#pragma once

#include <memory>

struct FilterWhiteBalanceEnginePrivate;

// The colour model of the white balance: channel multipliers from a colour
// temperature (kelvin) and a green tint through the daylight locus and the sRGB
// primaries, the search of the temperature and tint that make a picked colour
// neutral, and a tone table that also deepens the darkest shadows. prepare() fills
// the multipliers and the table; afterwards the engine is only read, so any
// number of threads may call adjustPixel() at once.
class FilterWhiteBalanceEngine
{
public:
    FilterWhiteBalanceEngine();
    ~FilterWhiteBalanceEngine();
    FilterWhiteBalanceEngine(const FilterWhiteBalanceEngine &) = delete;
    FilterWhiteBalanceEngine &operator=(const FilterWhiteBalanceEngine &) = delete;

    // Keep each pixel's luminance (0.3 R + 0.59 G + 0.11 B); off after construction.
    bool preserveLuminosity = false;

    // Stores the values and computes the multipliers and the tone table.
    void prepare(double black, double exposure, double temperature, double green, double dark, double gamma,
                 double saturation);
    // The multipliers from the stored temperature and green.
    void setRGBmult();
    // The multipliers for a temperature and tint, the smallest exactly 1; a
    // temperature above 12000 K is lowered to 12000 K, also in the caller's variable.
    static void setRGBmult(double &temperature, double &green, float &redMultiplier, float &greenMultiplier,
                           float &blueMultiplier);
    // The tone table from the stored values and the current green multiplier.
    void setLUTv();
    // One premultiplied ARGB pixel corrected; each colour limited to the alpha.
    unsigned int adjustPixel(unsigned int pixel) const;
    // adjustPixel on count pixels from src into dst (which may be src), eight or
    // sixteen at a time: the same results. With stream, where the processor can,
    // the results go around the caches (for results larger than the caches; the
    // caller ends the band with KernelSimd::endStream).
    void adjustRow(const unsigned int *src, unsigned int *dst, int count, bool stream = false) const;
    // The temperature (2000 .. 12000 K) and green tint that make color (ARGB, alpha
    // ignored) neutral. Channel bytes of 0 count as 1, so every result is finite.
    static void autoWBAdjustementFromColor(const unsigned int &color, double &temperature, double &green);

    // Read access for the panel and tests.
    float redMultiplier() const;
    float greenMultiplier() const;
    float blueMultiplier() const;
    int blackPoint() const;
    int whitePoint() const;
    float curve(int level) const;

private:
    // The corrected red, green and blue of a pixel (0..255) before the luminosity
    // is restored and the colours are limited to the alpha.
    void adjustColours(unsigned int pixel, int out[3]) const;

    std::unique_ptr<FilterWhiteBalanceEnginePrivate> d;
};

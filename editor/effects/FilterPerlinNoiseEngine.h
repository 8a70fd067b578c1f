#pragma once

// Perlin's gradient noise in one, two and three dimensions over 256 lattice
// entries, and its turbulence sum. The tables come from the calling thread's
// random generator (KernelRandom): a caller that wants the same noise on every run
// seeds it before init(). The noise values are scaled by 2.3 (one dimension) and
// 1.5 (two and three).
//
// The evaluation functions build the tables on first use when init() was not
// called; that first build is not guarded, so an engine shared between threads is
// initialised on one thread first. After init() they only read the tables.
class FilterPerlinNoiseEngine
{
public:
    static constexpr int kEntries = 256;
    // The tables' length: the entries, then the first 258 repeated.
    static constexpr int kTableLength = 2 * kEntries + 2;

    FilterPerlinNoiseEngine();
    virtual ~FilterPerlinNoiseEngine();

    FilterPerlinNoiseEngine(const FilterPerlinNoiseEngine &) = delete;
    FilterPerlinNoiseEngine &operator=(const FilterPerlinNoiseEngine &) = delete;

    // Builds all tables anew from the next draws of the thread's generator.
    void init();
    bool isInitialized() const { return !mStart; }

    float noise1(float x);
    float noise2(float x, float y);
    float noise3(float x, float y, float z);
    float evaluate(float x) { return noise1(x); }
    float evaluate(float x, float y) { return noise2(x, y); }
    float evaluate(float x, float y, float z) { return noise3(x, y, z); }

    // The sum over f = 1, 2, 4, ... up to maxFrequency of |noise(f·p)| / f; 0 when
    // maxFrequency is below 1.
    float turbulence2(float x, float y, float maxFrequency);
    float turbulence3(float x, float y, float z, float maxFrequency);

    // The tables as built, for comparing two engines.
    const int *permutation() const { return mP; }
    const float *gradients1() const { return mG1; }
    const float *gradients3() const { return &mG3[0][0]; }

private:
    int mP[kTableLength];
    float mG1[kTableLength];
    float mG2[kTableLength][2];
    float mG3[kTableLength][3];
    bool mStart = true;
};

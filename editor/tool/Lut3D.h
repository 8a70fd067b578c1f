#pragma once

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>

class QFile;
class QImage;

// A three-dimensional colour lookup table: up to 68 x 68 x 68 output colours indexed
// by the input red, green and blue. Filled from cube, 3dl, dat, m3d (also "mga") and
// look files, from a 512 x 512 Hald image or as the identity; written as cube or 3dl;
// maps one premultiplied pixel at a time.
//
// The storage holds the full 68-point grid and is allocated once; entry (r, g, b)
// lies at r * 68 * 68 + g * 68 + b whatever the size in use, so lookups use fixed
// strides. Built on one thread, then only read: every filter thread may call the
// lookups at the same time.
class Lut3D
{
public:
    static constexpr int kMaxSize = 68;
    // Floats in the storage: three per entry of the 68-point grid.
    static constexpr int kCapacity = kMaxSize * kMaxSize * kMaxSize * 3;
    // One float more is allocated, so that the last entry can be read as four.
    static constexpr int kAllocated = kCapacity + 1;
    // Table files larger than this are not read.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    // Zeroed storage, no entries in use (size 0).
    Lut3D();
    virtual ~Lut3D();

    Lut3D(const Lut3D &) = delete;
    Lut3D &operator=(const Lut3D &) = delete;

    // The identity table of n points per axis, n limited to 2..68.
    void reset(int n);
    // Sets the size in use, n limited to 1..68; entries untouched.
    void setLutsize(int n);
    // Resamples the table to n points per axis (2..68) by trilinear interpolation.
    void resize(int n);

    // Reads a table file by its extension: "cube", "3dl", "dat", "m3d"/"mga" or
    // "look" (any case). Only regular files of at most 64 MiB are read. The table is
    // not reset first; a failed read leaves it changed, to be discarded.
    bool load(const QString &path);
    // Why the last load refused its file (the file, its form or the first value
    // that does not fit, and where); empty after a load that took its file.
    QString errorText() const { return mError; }

    // Premultiplied 0xAARRGGBB in, out: tetrahedral, trilinear or nearest-point
    // lookup, each colour channel clamped to 0..alpha, alpha kept.
    uint32_t getValue(const uint32_t &pixel) const;
    // getValue of count pixels from src into dst (which may be src), eight at a
    // time where the processor has AVX2; the same results.
    void getValues(const uint32_t *src, uint32_t *dst, int count) const;
    uint32_t getLinearValue(const uint32_t &pixel) const;
    uint32_t getNearestValue(const uint32_t &pixel) const;

    // Every component v of the entries in use becomes 1 - v (tables of 2 points or more).
    void negative();

    // The identity Hald image of level 8: 512 x 512, 64 points per axis, pixel
    // b * 4096 + g * 64 + r carrying grid point (r, g, b).
    static QImage generateHaldImage();
    static bool isHaldImageSize(const QImage &image);
    // A 64-point table from a Hald image; true when its colours differ from the
    // identity Hald image's. Any other size gives the 64-point identity and false.
    bool loadFromHaldimage(const QImage &image);

    // Write a table resampled to n points per axis (2..68), replacing the file in
    // one step; false on any failure, leaving an existing file as it was.
    bool writeCube(const QString &path, int n) const;
    bool write3dl(const QString &path, int n) const;

    int getLutsize() const { return lutsize; }
    double getScale() const { return scale; }
    // The three output components of grid point (r, g, b), each index 0..67.
    const float *entry(int r, int g, int b) const { return table.get() + _offset(r, g, b); }

private:
    static int _offset(int r, int g, int b) { return ((r * kMaxSize + g) * kMaxSize + b) * 3; }

    // Sets N, the scale and the per-byte grid coordinates of the lookups.
    void _setSize(int n);
    // The identity entries of the size in use.
    void _fillIdentity();
    // Interpolated colour at grid coordinates 0..N-1 (clamped into the grid).
    void _interpolateLinear(float xr, float xg, float xb, float out[3]) const;
    // Resamples the table onto the full 68-point grid of inputs 0..1, each input
    // first taken through map(channel, value) to grid coordinates of the table read.
    template <typename Map> void _remapInputs(const Map &map);
    // Trilinear colour at the grid coordinates of three input bytes.
    void _linearAtBytes(int r, int g, int b, float out[3]) const;
    typedef float _Vec4 __attribute__((vector_size(16)));
    static _Vec4 _load4(const float *p)
    {
        _Vec4 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // A level (0..255 scale) + 0.5 in single precision, truncated, within 0..limit;
    // NaN and values below 0 give 0.
    static uint32_t _roundedLevel(float v, uint32_t limit)
    {
        const float x = v + 0.5f;
        const uint32_t q = !(x > 0.0f) ? 0u : x < 255.0f ? uint32_t(x) : 255u;
        return q < limit ? q : limit;
    }

    bool parse_dat(QFile &file);
    bool parse_cube(QFile &file);
    bool parse_3dl(QFile &file);
    bool parse_m3d(QFile &file);
    bool parse_look(QFile &file);

    std::unique_ptr<float[]> table;
    QString mError;
    int lutsize = 0;
    double scale = 0;
    // For each input byte: the lower grid index, the upper one (at most N - 1) and
    // the fraction between them, as the trilinear lookup computes them from the scale.
    int lower[256] = {};
    int upper[256] = {};
    float fraction[256] = {};
    // For the tetrahedral lookup, per axis (red, green, blue) and input byte v, from
    // v x (N - 1) = 255 i + f exactly: the offset of grid index i into the storage,
    // and a key that holds f (0..254) in its top byte and the offset step to index
    // i + 1 (0 at the last index) below it, so that keys sort by fraction.
    int offset[3][256] = {};
    uint32_t key[3][256] = {};
};

// Inline: the row form calls it for the pixels it does not take in groups.
inline uint32_t Lut3D::getValue(const uint32_t &pixel) const
{
    const uint32_t a = pixel >> 24;
    const uint32_t r = (pixel >> 16) & 255, g = (pixel >> 8) & 255, b = pixel & 255;
    // The tetrahedron that holds the point runs from E000 along the axis of the
    // largest fraction, then along the axis of the middle one, to E111, with the
    // weights 1 - max, max - mid, mid - min and min (here in 255ths, exact). Where
    // fractions tie, the corner between them has weight 0, so either order gives
    // the same colour.
    const uint32_t kr = key[0][r], kg = key[1][g], kb = key[2][b];
    const uint32_t hi = kr > kg ? kr : kg;
    const uint32_t lo = kr > kg ? kg : kr;
    const uint32_t hiB = hi < kb ? hi : kb;
    const uint32_t kMax = hi > kb ? hi : kb;
    const uint32_t kMid = lo > hiB ? lo : hiB;
    const uint32_t kMin = lo < kb ? lo : kb;
    const int fMax = int(kMax >> 24), fMid = int(kMid >> 24), fMin = int(kMin >> 24);
    const float *e0 = table.get() + (offset[0][r] + offset[1][g] + offset[2][b]);
    const float *e1 = e0 + (kMax & 0xffffffu);
    const float *e2 = e1 + (kMid & 0xffffffu);
    const float *e3 = e0 + ((kr & 0xffffffu) + (kg & 0xffffffu) + (kb & 0xffffffu));
    // Each corner is read as four floats, its three and one beyond (the storage
    // has room for it), so that the three channels are blended side by side; with
    // the weights in 255ths the blend is the colour in levels.
    const _Vec4 v = ((float(255 - fMax) * _load4(e0) + float(fMax - fMid) * _load4(e1)) + float(fMid - fMin) * _load4(e2))
                    + float(fMin) * _load4(e3);
    return a << 24 | _roundedLevel(v[0], a) << 16 | _roundedLevel(v[1], a) << 8 | _roundedLevel(v[2], a);
}

// '0'-'9', 'A'-'F', 'a'-'f' give 0..15 and true; any other character 0 and false.
bool hexasciitoint(char &out, char c);
// Eight hexadecimal digits: the four bytes of a single-precision float in memory
// order, least significant first ("0000803F" is 1.0). False, out unchanged, when
// any of the eight is not a hexadecimal digit.
bool hexasciitofloat(float &out, const char *digits);

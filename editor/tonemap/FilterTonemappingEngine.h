#pragma once

#include "Array2D.h"
#include "FilterParamSpec.h"
#include "FilterWorker.h"
#include "ProgressUtil.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

// The records of the Reinhard 2005 operator that the shared steps fill and read.
struct LuminanceProperties
{
    float max = 0.0f;            // ln of the largest gray value
    float min = 0.0f;            // ln of the smallest gray value
    float adaptedAverage = 0.0f; // mean log-table value of the gray values
    float average = 0.0f;        // mean gray value
    float imageKey = 0.0f;
    float imageContrast = 0.0f;
    float imageBrightness = 0.0f;
};

struct Reinhard05Params
{
    float brightness = 0.0f;
    float chadapt = 0.0f; // chromatic adaptation, 0 .. 1
    float liadapt = 0.0f; // light adaptation, 0 .. 1
};

// The frame the tone-mapping operators run in. It owns the float planes one
// operator run shares (red, green, blue, gray: one float per pixel, 0 .. 1 once
// prepared, then transformed in place), the run's staged progress and the result
// settings. It is a FilterWorker only to borrow its caller's controller: its band
// runs, abort test and progress belong to the caller's run. It is driven through
// its entry points; processImage does nothing.
//
// It also holds the vocabulary of tone mapping, usable from any thread without
// an instance: the operator list offered to the user, every operator's parameter
// table, the typed defaults and bounds made from those tables, the progress-stage
// table of every entry point, and the table of built operators through which the
// tone-mapping worker runs an operator id.
class FilterTonemappingEngine : public FilterWorker
{
public:
    // The entry points that stage their progress.
    enum class Stages {
        Reinhard05Params,
        Reinhard05,
        Reinhard02Param,
        Reinhard02,
        DragoParam,
        Drago,
        Mantiuk06,
        Ashikhmin,
        Durand,
        Fattal02,
        Pattanaik00,
        Mai,
        Laplacian,
    };

    // A built operator: how the tone-mapping worker runs an operator id. Both
    // calls read the action's keys of the operator (a missing key reads 0, 0.0 or
    // false) and call its entry points on engine.
    struct Operator
    {
        const char *id = "";
        // Run on the identity lookup image, whose result becomes a 3-D table
        // applied to the photo; otherwise on the photo itself.
        bool onLookupImage = false;
        // The statistics of the photo that run takes in place of measuring its
        // own input (an empty map when aborted); null when the operator has none.
        QVariantMap (*statistics)(FilterTonemappingEngine &engine, const QImage &photo,
                                  const QVariantMap &parameters) = nullptr;
        void (*run)(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                    const QVariantMap &statistics) = nullptr;
    };

    explicit FilterTonemappingEngine(FilterWorker *caller);
    ~FilterTonemappingEngine() override;

    // The range the next analysis of stages divides.
    void setProgress(int start, int end);
    // Does nothing: a null image.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // The operator list: display key, operator id, two at a time, ended by a pair
    // whose display key is empty.
    static const char *const *getTonemapDefines();
    // The parameter rows of an operator (exact id), each a map of "name",
    // "dispname", "type", "def", "range", "related" texts; empty for an unknown id.
    static QList<QVariant> tonemapParams(const QString &type);
    // The typed defaults of an operator's rows, and "type" = the id.
    static QVariantMap tonemapDefaultParams(const QString &type);
    // Bounds of an operator's keys for values from presets, recipes and history:
    // integer and real rows within their range's first and last number, switches
    // as bools, "type" as text; the local Laplacian with its panel's ranges.
    static FilterParamSpec tonemapParamSpec(const QString &type);
    // The stage table of an entry point, weights relative.
    static QList<ProgressUtil::ProgressData> stageTable(Stages stages);

    // The built operator of an id (exact), null when none is built.
    static const Operator *findOperator(const QString &type);
    // Enters an operator beside its code (LV_TONEMAP_OPERATOR); true, for a static.
    static bool addOperator(const Operator &op);
    // Takes an id out of the table again (tests that enter stand-ins).
    static void removeOperator(const QString &type);

    // Shared steps. Each runs one kernel in bands over its stage's share of the
    // progress and blocks until it is done. The preparing steps return false when
    // the planes cannot be allocated (they are then empty and every later step
    // does nothing).
    bool run_prepare(const QImage &src, float gamma);
    bool run_prepare_gray(const QImage &src);
    // avg holds the three means afterwards; the caller sets it to 0 first.
    void computeAverage(Array2D<float> &r, Array2D<float> &g, Array2D<float> &b, float *avg);
    float computeLuminanceProperties(LuminanceProperties *p, float brightness);
    void transformChannel(float *avg, float &minSample, float &maxSample, Reinhard05Params *params,
                          LuminanceProperties *p);
    void normalizeChannel(float min, float max);
    // The log-average luminance; maxLum and minLum the merged extremes.
    float calculateLuminance(float &avLum, float &maxLum, float &minLum);
    void scaleProcess(Array2D<float> &level);
    float getMaxValue(Array2D<float> &level);
    void getMinMax(float *data, int width, int height, float &min, float &max, int progressStart, int progressEnd);
    void run_result(const QImage &src, QImage &dst);

    // The photoreceptor operator of 2005: the photo's statistics ("cav0" ..
    // "cav2", the channel means, and "prop", the luminance properties; always all
    // of them) and the mapping, which uses a supplied map in place of measuring in
    // and then normalises the channels by the transform's extremes.
    QVariantMap run_hdr_reinhard05_params(const QImage &image, float gamma, float brightness);
    void run_hdr_reinhard05(const QImage &in, QImage &out, float gamma, float brightness, float chadapt,
                            float liadapt, const QVariantMap &stats);
    // The photographic operator of 2002: the photo's statistics ("logavg",
    // "maxval"; empty when aborted) and the mapping, which takes a supplied map's
    // values; phi, num, low, high and usescale have no effect. A source with
    // nothing to compress (a largest level of 0) passes through.
    QVariantMap run_hdr_reinhard02_param(const QImage &image, float key);
    void run_hdr_reinhard02(const QImage &in, QImage &out, float gamma, float key, float phi, int num, int low,
                            int high, bool usescale, const QVariantMap &stats);
    // The rod-and-cone operator of 2000. Its adaptation state: the cone and rod
    // adaptation luminances (60 and 60 with local, acon and brod, or both
    // 5 (e^logMean - 0.0001) with autolum), their bleaching factors and
    // half-saturation constants, and the display mapping (x, y, z) of a scene
    // response S to (S - x) y + z; not valid when an adaptation luminance is not
    // above 0 or a constant is no number.
    struct PattanaikState
    {
        float coneLum = 60.0f;
        float rodLum = 60.0f;
        float coneBleach = 0.999970018863678f;
        float rodBleach = 0.0006662224768660963f;
        float sigmaCone = 0.0f;
        float sigmaRod = 0.0f;
        float dispX = 0.0f;
        float dispY = 1.0f;
        float dispZ = 0.0f;
        bool valid = false;
    };
    static PattanaikState pattanaik00State(bool local, float acon, float brod, bool autolum, float logMean);
    // The display mapping of a scene response range xlo .. xhi.
    static void pattanaikDisplayMapping(float xhi, float xlo, float &x, float &y, float &z);
    // The photo's statistics: "logmean", the mean of ln(gray + 0.0001) (empty when
    // aborted); the operator takes it for autolum in place of its input's.
    QVariantMap run_hdr_pattanaik00_param(const QImage &image);
    // An invalid adaptation state passes the source through.
    void run_hdr_pattanaik00(const QImage &src, QImage &dst, float gamma, bool local, float multiplier, float acon,
                             float brod, bool autolum, const QVariantMap &stats = QVariantMap());
    // The curve of Mai et al.: the 256-entry table of log10(max(i / 255, 1e-5)),
    // the 150 bin counts of log luminances in steps of 0.1 from -6, the curve's
    // 150 nodes (empty for an empty histogram) and a table of log luminances
    // resampled to curve values.
    static std::vector<float> maiLogTable();
    static std::vector<int> maiHistogram(const float *logLuminance, qint64 count);
    static std::vector<double> maiCurveNodes(const std::vector<int> &histogram);
    static void maiResample(const std::vector<double> &nodes, std::vector<float> &table);
    // The photo's statistics: "histogram", its 150 bin counts (empty when
    // aborted); the operator takes them in place of its input's. An empty
    // histogram passes the source through.
    QVariantMap run_hdr_mai_param(const QImage &image);
    void run_hdr_mai(const QImage &src, QImage &dst, float gamma, const QVariantMap &stats = QVariantMap());
    // The fast local Laplacian filter of the log luminance with K reference
    // levels (iteration, 0 meaning 40), a global curve and the colour written back
    // by luminance ratio; dst (the source's size, 32-bit) receives every pixel. A
    // source with a side of 1, one needing more than 20 levels, a flat log
    // luminance or pyramids that cannot be had pass through.
    void run_hdr_laplacian(const QImage &src, QImage &dst, float gamma, float alpha, float beta, float sigma,
                           int iteration);
    // The number of pyramid levels of a source (0 for a side below 2), and the
    // level sizes: level 0 is width x height, each next the half rounded up.
    static int laplacianLevelCount(int width, int height);
    static void laplacianLevelSizes(int width, int height, QSize sizes[20]);
    void remap_lum(const float *src, float *dst, int width, int height, float ref, float alpha, float beta,
                   float sigma, int progressStart, int progressEnd);
    void postprocessing(float *dst, int width, int height, double lummax, double exponent, int progressStart,
                        int progressEnd);
    // Coarse level `level` from fine level `level` - 1 (the coarse level zero on
    // entry), and fine level `level` combined with the upsampled level + 1.
    void pyramid_down(const float *fine, float *coarse, const QSize *sizes, int level, int progressStart,
                      int progressEnd);
    void pyramid_up(const float *coarse, float *fine, float (*algebra)(float, float), const QSize *sizes, int level,
                    int progressStart, int progressEnd);
    // The operator of Ashikhmin: simple (one global curve of the perceptual
    // capacity) or with a local adaptation luminance from a pyramid of 20 levels
    // of the luminance (levels 1, 5, 10 and 20 made by a 5 x 5 blur at half size,
    // the others blended from their made neighbours). Any eq but 2 acts as 4. A
    // constant new luminance passes the source through.
    struct AdaptationLevel
    {
        int width = 0;
        int height = 0;
        int size = 0;
        int scaleNumber = 0;
        double factor = 0.0; // level coordinate = full-resolution coordinate x factor
        std::unique_ptr<Array2D<float>> plane;
        int built = 0;
    };
    void run_hdr_ashikhmin(const QImage &src, QImage &dst, float gamma, bool simple, float lc, int eq);
    // Linear sRGB (D65) to CIE XYZ and back, plane by plane; the outputs may be
    // the inputs.
    void transformRGB2XYZ(const Array2D<float> *in1, const Array2D<float> *in2, const Array2D<float> *in3,
                          Array2D<float> *out1, Array2D<float> *out2, Array2D<float> *out3, int progressStart,
                          int progressEnd);
    void transformXYZ2RGB(const Array2D<float> *in1, const Array2D<float> *in2, const Array2D<float> *in3,
                          Array2D<float> *out1, Array2D<float> *out2, Array2D<float> *out3, int progressStart,
                          int progressEnd);
    static float perceptualCapacity(float l);
    // Cap(maxLum) - Cap(minLum), 0.00001 when that is 0.
    static float ashikhminCapRange(float minLum, float maxLum);
    // The simple form's table: (Cap(i / 255) - Cap(minLum)) x 500 / the range.
    static std::vector<float> ashikhminSimpleTable(float minLum, float maxLum);
    static std::vector<AdaptationLevel> ashikhminPyramid(const Array2D<float> &y);
    static float samplePyramidLevel(const std::vector<AdaptationLevel> &levels, size_t x, size_t y, int s);
    // The adaptation luminance of a pixel: the first scale s (1 .. 10) whose value
    // differs from scale 2s by lc of itself or more; scale receives s.
    static float ashikhminAdaptation(const std::vector<AdaptationLevel> &levels, size_t x, size_t y, float lc,
                                     int *scale);
    // The adaptive logarithmic operator: the photo's statistics ("av", "max",
    // "min"; empty when aborted) and the mapping, which uses a supplied map in
    // place of measuring in.
    QVariantMap run_hdr_drago_param(const QImage &image);
    void run_hdr_drago(const QImage &in, QImage &out, float gamma, float bias, const QVariantMap &stats);
    // The bilateral-filter operator: log intensity split into a base layer (the
    // bilateral blur, range sigma sigmas, spatial sigma sigmar) and detail; the
    // base compressed to contrast over its 1 % .. 99 % range, detail and colour
    // put back through the sRGB curve. A base without spread, or planes that
    // cannot be had, pass the source through.
    void run_hdr_durand(const QImage &source, QImage &out, float gamma, float sigmas, float sigmar, float contrast);
    // The float bilateral blur of src into dst (same size, distinct planes);
    // false when its bordered copy or tables cannot be had (dst not written).
    bool bilateralFilter(Array2D<float> *src, Array2D<float> *dst, float rangeSigma, float spatialSigma,
                         int progressStart, int progressEnd);
    // The neighbourhood of the bilateral blur over rows stride floats apart: the
    // spatial weights and offsets of the taps within the radius (answered; a
    // spatial sigma <= 0 acts as 1).
    static int bilateralTaps(float spatialSigma, qint64 stride, std::vector<float> &weights,
                             std::vector<int> &offsets);
    // The values below which lowFraction and highFraction of the values lie, by
    // a histogram of at most 65536 bins with interpolated positions; no values
    // leave low and high as they are.
    void findMinMaxPercentile(const float *data, int width, int height, float lowFraction, float &low,
                              float highFraction, float &high, int progressStart, int progressEnd);

    // The gradient-domain operator of 2002: log-luminance gradients attenuated by
    // factors built over a Gaussian pyramid, integrated back by a Poisson solve,
    // cut at the 0.1 % and 99.5 % percentiles and recoloured. A black source, a
    // side of one pixel, a result without spread or planes that cannot be had
    // pass the source through.
    void run_hdr_fattal02(const QImage &source, QImage &out, float gamma, float alpha, float beta, float saturation,
                          float noise, int detail);
    // Pyramid levels of a cols × rows plane: one per halving while the smaller
    // side exceeds 7, at least one.
    static int fattalLevelCount(qint64 cols, qint64 rows);
    // Fills pyramids[1 .. nlevels - 1] (new planes the caller deletes; pyramids[0]
    // is H). False when a level cannot be had.
    bool createGaussianPyramids(Array2D<float> &H, Array2D<float> **pyramids, int nlevels);
    // The 1-2-1 blur (src and dst may be one plane); a side of 2 or less copies.
    bool gaussianBlur(const Array2D<float> &src, Array2D<float> &dst, int progressStart, int progressEnd);
    void downSample(const Array2D<float> &src, Array2D<float> &dst, int progressStart, int progressEnd);
    void upSample(const Array2D<float> &src, Array2D<float> &dst, int progressStart, int progressEnd);
    // Gradient magnitudes of H at a level into G (its size); their mean.
    float calculateGradients(Array2D<float> &H, Array2D<float> &G, int level, int progressStart, int progressEnd);
    // The attenuation factors into FI (the size of gradients[0]); false when a
    // factor plane cannot be had.
    bool calculateFiMatrix(Array2D<float> &FI, Array2D<float> **gradients, float *avgGrad, int nlevels, int detail,
                           float alfa, float beta, float noise, bool newfattal);
    // U = the solution of the discrete Poisson equation of F whose largest value
    // is 0 (as computed when none is positive); B is overwritten. False when a
    // side is below 2 or a plane cannot be had.
    bool solvePdeFft(Array2D<float> &F, Array2D<float> &U, Array2D<float> &B);
    // T = the normalised two-dimensional cosine transform of A, and back (A is
    // scaled in place first).
    bool transform_normal2ev(Array2D<float> &A, Array2D<float> &T, int progressStart, int progressEnd);
    bool transform_ev2normal(Array2D<float> &A, Array2D<float> &T, int progressStart, int progressEnd);
    // The contrast-domain operator of 2006: log-luminance gradients on every
    // scale taken into response space, scaled there (conteq, or a scale of 0 or
    // below: their distribution equalised), taken back, integrated by a
    // weighted Poisson solve, fitted between the 0.1 % and 99.9 % points and
    // recoloured. A black or constant photo, a side under 3 or planes that
    // cannot be had pass the source through.
    void run_hdr_mantiuk06(const QImage &src, QImage &dst, float gamma, float scale, float saturation, float detail,
                           bool conteq);
    // The solver iterations of the last run of it.
    int mantiukIterations = 0;

    // The two-stage operator of 2011: every channel adapted on its own, then its
    // local contrast enhanced by sweeps of Gaussian-weighted differences taken
    // by FFT, until the mean change is at most 0.01 (or 100 sweeps). A single
    // pixel, or a working set that cannot be had, passes the source through.
    void run_hdr_ferradans11(const QImage &src, QImage &dst, float gamma, float rho, float alpha);
    // The planes transformed in place; the sweeps run, or one of these (the
    // planes then as they were). aborted is asked after stage one and after
    // every channel update; lastChange receives the last sweep's summed change.
    static constexpr int kFerradansAborted = -1;
    static constexpr int kFerradansRefused = -2;
    // The per-pixel loops and the transforms run on worker's filter threads when
    // given (with the same values).
    static constexpr int kFerradansSweepBound = 100;
    static int tmo_ferradans11(Array2D<float> &red, Array2D<float> &green, Array2D<float> &blue, float rho,
                               float alpha, const std::function<bool()> &aborted = {},
                               int maxSweeps = kFerradansSweepBound, float *lastChange = nullptr,
                               FilterWorker *worker = nullptr);
    // The adaptation level mu moved by rho, and the adaptation curve at x.
    static float ferradansAdaptationLevel(float mu, float rho);
    static float ferradansAdapt(float x, float mu, bool blue);
    // The Gaussian kernel stretched to 0 .. 1, its centre swapped to the origin
    // (quadrants; an odd last row or column stays) and divided by its sum.
    static void ferradansKernelFinish(float *K, int rows, int cols);
    // The sweeps of the last run of it.
    int ferradansSweeps = 0;

    // A plane rescaled in place to 0 .. 1 by its own extremes, or by the given ones.
    void NormalizeLuminance(Array2D<float> *plane, int progressStart, int progressEnd);
    void NormalizeLuminance(Array2D<float> *plane, float minlum, float maxlum, int progressStart, int progressEnd);

    Array2D<float> red;
    Array2D<float> green;
    Array2D<float> blue;
    Array2D<float> gray;
    ProgressUtil::ProgressHelper progress{0, 100};
    int amount = 100;
    bool skintones = false;
    bool bluetones = false;

private:
    // A band run of kernel over the rows (items) of planes cols × rows, declared
    // to the kernel as the planes' size.
    void _runPlaneRows(const char *kernel, const QVariantMap &keys, qint64 cols, qint64 rows, int count,
                       const QPair<double, double> &range);
    // The same over pixel rows of src, writing dst when given.
    void _runPixelRows(const char *kernel, const QVariantMap &keys, const QImage &src, QImage *dst,
                       const QPair<double, double> &range);
    // The two passes of the cosine transform of A into T (rows, then columns)
    // in the tracker's "dcty" and "dctx"; false when the pass plane cannot be had.
    bool _dct2d(Array2D<float> &A, Array2D<float> &T, ProgressUtil::ProgressHelper &tracker);
    void _runColourTransform(const char *kernel, const Array2D<float> *in1, const Array2D<float> *in2,
                             const Array2D<float> *in3, Array2D<float> *out1, Array2D<float> *out2,
                             Array2D<float> *out3, int progressStart, int progressEnd);
    // The 2002 operator's passes: the gray plane copied into level while the
    // log average is taken (answered), and level scaled by key / logavg.
    float _reinhardLogAverage(Array2D<float> &level);
    void _reinhardScaleLevel(Array2D<float> &level, float logavg, float key);
    // The mean of ln(gray + 0.0001) over the gray plane.
    float _pattanaikLogMean() const;
    // The gray plane's log luminances through table into plane; false when it
    // could not be had or the run was aborted.
    bool _maiLogLuminance(Array2D<float> &plane, const std::vector<float> &table);
};

// LV_TONEMAP_OPERATOR(row): enters a built operator at load time, beside its code.
#define LV_TONEMAP_OPERATOR_CAT2(a, b) a##b
#define LV_TONEMAP_OPERATOR_CAT(a, b) LV_TONEMAP_OPERATOR_CAT2(a, b)
#define LV_TONEMAP_OPERATOR(...)                                                                       \
    static const bool LV_TONEMAP_OPERATOR_CAT(lv_tonemap_operator_, __COUNTER__) =                      \
        FilterTonemappingEngine::addOperator(__VA_ARGS__)

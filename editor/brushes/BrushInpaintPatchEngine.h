#pragma once

#include "PatchMatchImpl.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QVariantMap>

class FilterInpaintPatchWorker;
class FilterWorker;

// Multi-scale patch-match inpainting in Lab: image, occlusion and gradient-feature
// pyramids, nearest-neighbour search by propagation and random search, and the
// rebuilding of the hole from the matched patches. Every image-wide step goes
// through one wrapper; without a patch worker a wrapper runs the single-threaded
// operation of PatchMatchImpl on the calling thread, and the engine cannot be
// cancelled; with one, the step is an "InpaintPatch" request over the filter
// threads of the worker's controller. Images a wrapper returns belong to the
// caller; a null input or a failed allocation gives null. One engine serves one
// request: setProgress, then run.
class BrushInpaintPatchEngine : public QObject
{
    Q_OBJECT

public:
    using nTupleImage = PatchMatchImpl::nTupleImage;
    using paramPM = PatchMatchImpl::paramPM;
    using multiScaleFeaturePyramid = PatchMatchImpl::multiScaleFeaturePyramid;

    // With a worker, the steps run on its controller's filter threads through a
    // patch worker of the engine's own; kernelIterations sends the search passes
    // there too.
    explicit BrushInpaintPatchEngine(FilterWorker *worker = nullptr, bool kernelIterations = false,
                                     QObject *parent = nullptr);
    ~BrushInpaintPatchEngine() override;

    // The progress range; with a worker, progress goes out through its controller.
    void setProgress(int start, int end, FilterWorker *worker);

    // Fills the pixels of src whose mask byte is not 0 with texture from the rest
    // of it and writes the result into dst, which holds a copy of src and stays so
    // when nothing is filled or the run is cancelled. src and dst are 32-bit
    // images of one size, mask an 8-bit one of that size; rect is where the crop
    // lies in the caller's photo; iterations above 0 set the passes per search.
    // With the search passes on the filter threads, the result merges several
    // independent fills by the closeness of their matches.
    void run(const QImage &src, QImage &dst, const QImage *mask, const QRect &rect, int iterations);
    // Copies the mask bytes into values (width × height floats) and says whether
    // the mask leaves an all-zero 6 × 6 block to take patches from (the windows
    // tested start at a row up to height − 6 and at column 0 or up to width − 10).
    static bool makeMask(float *values, const QImage *mask);
    // Pyramid levels for a level of this many pixels: 1 up to 20000, one more for
    // each quartering needed to reach 20000, at most 7.
    static int levelCount(qint64 pixels);
    // The multi-scale loop; a new 3-plane image, or null when cancelled. With
    // distances, *distances receives the finest level's match distances averaged
    // over each pixel's patch (a new 1-plane image; null when there is no result).
    nTupleImage *inpaint_image(nTupleImage *image, nTupleImage *occlusion, paramPM *patchParams,
                               PatchMatchImpl::paramInpaint *inpaintParams, nTupleImage **distances = nullptr);
    // Fills the hole of the coarsest level ring by ring from its edge inwards.
    void initialise_inpainting(nTupleImage *image, nTupleImage *occlusion, multiScaleFeaturePyramid *features,
                               nTupleImage *shiftMap, paramPM *params, float from, float to);

    int progressStart = 0;
    int progressEnd = 100;
    // The last value emitted (−1 before the first).
    int progressValue = -1;
    bool kernelIterations = false;

    // Moves the progress to value (truncated); emits when it changes.
    void changeProgress(float value);
    bool isCanceled() const;

    // --- search ---
    void patch_match_ANN(nTupleImage *A, nTupleImage *B, nTupleImage *shiftMap, nTupleImage *occlusion,
                         nTupleImage *modification, const paramPM *params, nTupleImage *firstGuess, float from,
                         float to);
    void patch_match_one_iteration_patch_level(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                               nTupleImage *occlusion, nTupleImage *modification,
                                               const paramPM *params, int pass);
    void patch_match_propagation_patch_level(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                             nTupleImage *occlusion, const paramPM *params, int pass, int x, int y);
    float get_min_correct_error(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B, nTupleImage *occlusion, int x,
                                int y, int oddPass, int *winner, float *distances, float current,
                                const paramPM *params);
    void patch_match_random_search_patch_level(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                               nTupleImage *occlusion, nTupleImage *modification,
                                               const paramPM *params, int x, int y, nTupleImage *radii);
    // The radii of one pass over B: the largest search radius halved by the search
    // ratio down to the size of B, rounded half up.
    static nTupleImage *radius_table(nTupleImage *B, const paramPM *params);

    // --- pyramids ---
    nTupleImage **create_nTupleImage_pyramid(nTupleImage *image, int levels);
    nTupleImage **create_nTupleImage_pyramid_binary(nTupleImage *occlusion, int levels);
    static void delete_nTupleImage_pyramid(nTupleImage **pyramid, int levels);
    multiScaleFeaturePyramid *create_feature_pyramid(nTupleImage *image, nTupleImage *occlusion, int levels, int from,
                                                     int to);
    static void delete_feature_pyramid(multiScaleFeaturePyramid *pyramid);
    nTupleImage *normalised_convolution_masked_separable(nTupleImage *image, nTupleImage *kernelX,
                                                         nTupleImage *kernelY, nTupleImage *occlusion);
    void normalised_convolution_masked_separable_second(nTupleImage *image, nTupleImage *kernelY,
                                                        nTupleImage *occlusion, float from, float to);

    // --- steps ---
    nTupleImage *rgb2labWorker(const QImage &src);
    void lab2rgbWorker(const QImage &src, QImage &dst, nTupleImage *lab);
    nTupleImage *dilateWorker(nTupleImage *image, nTupleImage *element);
    nTupleImage *erodeWorker(nTupleImage *image, nTupleImage *element);
    nTupleImage *subsampleWorker(nTupleImage *image, float factor);
    nTupleImage *upsampleWorker(nTupleImage *image, float factor, nTupleImage *reference);
    void calcPatchDistancesWorker(nTupleImage *image, nTupleImage *shiftMap, nTupleImage *occlusion,
                                  const paramPM *params);
    void oneIterationPatchWorker(nTupleImage *shiftMap, nTupleImage *image, nTupleImage *occlusion,
                                 nTupleImage *modification, const paramPM *params, int pass, int from, int to);
    nTupleImage *normConvolutionMaskedWorker(nTupleImage *image, nTupleImage *kernel, nTupleImage *occlusion);
    nTupleImage *normConvolutionMaskedSeparableWorker(nTupleImage *image, nTupleImage *kernelX, nTupleImage *kernelY,
                                                      nTupleImage *occlusion, float from, float to);
    // With an occlusion, the gradients of known pixels from known pixels alone (0 in the hole).
    nTupleImage *gradientXWorker(nTupleImage *image, nTupleImage *occlusion = nullptr);
    nTupleImage *gradientYWorker(nTupleImage *image, nTupleImage *occlusion = nullptr);
    void reconstructImageFeaturesWorker(nTupleImage *image, nTupleImage *occlusion, nTupleImage *gradX,
                                        nTupleImage *gradY, nTupleImage *shiftMap, float sigma, int type,
                                        bool initialisation);
    void reconstructImageWorker(nTupleImage *image, nTupleImage *occlusion, nTupleImage *shiftMap, float sigma,
                                int type, bool initialisation);
    void initDisplacementFieldWorker(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                     nTupleImage *firstGuess, nTupleImage *occlusion, const paramPM *params);

Q_SIGNALS:
    void progressChanged(int pos);

public:
    QRect rect() const { return mRect; }
    bool hasPatchWorker() const { return mPatchWorker != nullptr; }

private:
    nTupleImage **_pyramid(nTupleImage *image, int levels, bool binary);
    // The match distances of a level's pixels (plane 2 of the shift map) averaged
    // over the patch around each, scored matches only; kNoDistance where a pixel
    // has none.
    nTupleImage *_matchCloseness(nTupleImage *shiftMap);
    // Hands one step to the patch worker over num items with the progress range
    // from to to (the current value when both are negative).
    void _request(const char *func, int num, QVariantMap keys, const QImage &image = QImage(), int from = -1,
                  int to = -1);
    nTupleImage *_morphology(nTupleImage *image, nTupleImage *element, bool dilate);
    nTupleImage *_resample(nTupleImage *image, float factor, const QSize &size, bool up);
    nTupleImage *_gradient(nTupleImage *image, nTupleImage *occlusion, bool alongX);
    void _reconstruct(nTupleImage *image, nTupleImage *occlusion, nTupleImage *gradX, nTupleImage *gradY,
                      nTupleImage *shiftMap, float sigma, int type, bool initialisation, bool features);
    // The reconstruction of a level, with the parameters' features when they hold some.
    void _rebuild(nTupleImage *image, nTupleImage *occlusion, nTupleImage *shiftMap, const paramPM *params,
                  int type, bool initialisation);

    FilterInpaintPatchWorker *mPatchWorker = nullptr;
    FilterWorker *mProgressWorker = nullptr;
    QRect mRect;
    // The search passes run so far.
    int mPasses = 0;
};

#pragma once

#include "PatchMatchImpl.h"

#include <QImage>
#include <QObject>

// Multi-scale patch-match inpainting in Lab: image, occlusion and gradient-feature
// pyramids, nearest-neighbour search by propagation and random search, and the
// rebuilding of the hole from the matched patches. Every image-wide step goes
// through one wrapper; without a patch worker a wrapper runs the single-threaded
// operation of PatchMatchImpl on the calling thread, and the engine cannot be
// cancelled. Images a wrapper returns belong to the caller; a null input or a
// failed allocation gives null.
class BrushInpaintPatchEngine : public QObject
{
    Q_OBJECT

public:
    using nTupleImage = PatchMatchImpl::nTupleImage;
    using paramPM = PatchMatchImpl::paramPM;
    using multiScaleFeaturePyramid = PatchMatchImpl::multiScaleFeaturePyramid;

    explicit BrushInpaintPatchEngine(QObject *parent = nullptr);
    ~BrushInpaintPatchEngine() override;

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
    nTupleImage *gradientXWorker(nTupleImage *image);
    nTupleImage *gradientYWorker(nTupleImage *image);
    void reconstructImageFeaturesWorker(nTupleImage *image, nTupleImage *occlusion, nTupleImage *gradX,
                                        nTupleImage *gradY, nTupleImage *shiftMap, float sigma, int type,
                                        bool initialisation);
    void reconstructImageWorker(nTupleImage *image, nTupleImage *occlusion, nTupleImage *shiftMap, float sigma,
                                int type, bool initialisation);
    void initDisplacementFieldWorker(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                     nTupleImage *firstGuess, nTupleImage *occlusion, const paramPM *params);

Q_SIGNALS:
    void progressChanged(int pos);

private:
    nTupleImage **_pyramid(nTupleImage *image, int levels, bool binary);
};

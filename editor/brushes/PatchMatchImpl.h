#pragma once

// Single-threaded building blocks of patch-match inpainting: a planar float image,
// whole-image operations on it, patch distances, shift maps and the rebuilding of
// a hole from its matches. The engine runs these when it has no patch worker; the
// "InpaintPatch" kernel does the same work band by band on the same layout.
//
// Every operation that makes an image returns a new one that the caller deletes,
// or null when an input is null or the result cannot be allocated: nothing here
// throws.

namespace PatchMatchImpl {

// An image of tupleSize float planes. Value (x, y, c) is at
// x + y·rowStep + c·tupleStep. A null image (failed or empty allocation) has
// width 0 and no values.
class nTupleImage
{
public:
    float *values = nullptr;
    int tupleSize = 0;
    int width = 0;
    int height = 0;
    int patchWidth = 0;
    int patchHeight = 0;
    int halfPatchWidth = 0;
    int halfPatchHeight = 0;
    int pixelCount = 0;
    int rowStep = 0;
    int tupleStep = 0;
    int ownsValues = 0;

    nTupleImage();
    explicit nTupleImage(nTupleImage *other);
    nTupleImage(int width, int height, int tupleSize);
    nTupleImage(int width, int height, int tupleSize, int patchWidth, int patchHeight);
    // Values left unset, for a result that writes every one of them.
    enum Unset { unset };
    nTupleImage(int width, int height, int tupleSize, int patchWidth, int patchHeight, Unset);
    // Borrows the caller's values.
    nTupleImage(int width, int height, int tupleSize, int patchWidth, int patchHeight, float *values);
    ~nTupleImage();

    nTupleImage(const nTupleImage &) = delete;
    nTupleImage &operator=(const nTupleImage &) = delete;

    bool isNull() const { return !values; }

    float *get_value_ptr(int x, int y, int c);
    float *get_data_ptr() { return values; }
    // Guarded access: −1 outside the image, a write outside does nothing.
    float get_value(int x, int y, int c) const;
    void set_value(int x, int y, int c, float v);

    void set_all_image_values(float v);
    void add(float v);
    void multiply(float v);
    void absolute_value();
    void binarise();
    float max_value() const;
    float min_value() const;
    float mean_value() const;
    float sum_nTupleImage() const;

    // Every value of the image; 0 for a null image.
    long long valueCount() const { return (long long)tupleStep * tupleSize; }

private:
    void _setGeometry(int width, int height, int tupleSize, int patchWidth, int patchHeight);
    void _allocate(bool zero);
};

// Rounding half up (2.5 gives 3, −2.5 gives −2, −2.7 gives −3).
float round_value(float v);

// Random draws of the calling thread's generator.
float rand_float_range(float a, float b);
int rand_int_range(int a, int b);
void seed_random_numbers(double seed);
long getMilliSecs();

bool check_in_boundaries(const nTupleImage *image, int x, int y);
bool check_in_inner_boundaries(const nTupleImage *image, int x, int y);
void copy_pixel_values_nTuple_image(nTupleImage *source, nTupleImage *target, int xs, int ys, int xt, int yt);

nTupleImage *copy_image_nTuple(nTupleImage *image);
// Mean absolute difference of a and b over the pixels where mask plane 0 is above
// 0; 0 when none counts or the sizes do not fit.
float calculate_residual(nTupleImage *a, nTupleImage *b, nTupleImage *mask);
// Offsets of a "rectangle" element (plane 0 x, plane 1 y); null for another name.
nTupleImage *create_structuring_element(const char *name, int w, int h);
nTupleImage *imerode(nTupleImage *image, nTupleImage *element);
nTupleImage *imdilate(nTupleImage *image, nTupleImage *element);
// "gaussian" (centre 1, not normalised) or "average" (all 1); other names all 0.
nTupleImage *create_convolution_kernel(const char *name, int w, int h, float sigma);
// Convolution normalised by the kernel weights of the counted sources: inside the
// image and, with an occlusion, where the occlusion is exactly 0.
nTupleImage *normalised_convolution_masked(nTupleImage *image, nTupleImage *kernel, nTupleImage *occlusion);
nTupleImage *sub_sample_image(nTupleImage *image, float factor);
nTupleImage *up_sample_image(nTupleImage *image, float factor, nTupleImage *reference);
nTupleImage *up_sample_image_2(nTupleImage *image, nTupleImage *reference);
nTupleImage *lab_to_grey(nTupleImage *image);
nTupleImage *rgb_to_grey(nTupleImage *image);
// The centred difference (the norm over the planes of a 3-plane image), one-sided at
// the border. With an occlusion (of the image's size; null otherwise) only pixels
// whose value is exactly 0 are read: occluded pixels get 0, and a known pixel
// beside the hole takes the one-sided difference with its known neighbour.
nTupleImage *image_gradient_x(nTupleImage *image, nTupleImage *occlusion = nullptr);
nTupleImage *image_gradient_y(nTupleImage *image, nTupleImage *occlusion = nullptr);

// The distance of a pixel without a valid patch (the largest float).
constexpr float kNoPatch = 3.4028235e38f;

// Patch-match parameters: patch size, passes per search, the largest search radius
// (also the half-size of the window around an occluded first guess), the ratio of
// successive radii, whether occluded pixels are left out of a distance, and the
// feature images (borrowed; both or neither) added to it.
struct paramPM
{
    int patchWidth = 0;
    int patchHeight = 0;
    int iterations = 0;
    int maxSearchRadius = 0;
    float searchRatio = 0.0f;
    int partialComparison = 0;
    nTupleImage *gradX = nullptr;
    nTupleImage *gradY = nullptr;
};

// Multi-scale inpainting parameters; levels −1 chooses the count from the size.
struct paramInpaint
{
    float residualThreshold = 0.0f;
    int maxIterations = 0;
    int levels = 0;
    bool useFeatures = false;
};

// The smoothed gradient features of every pyramid level (level 1, the finest,
// first); nLevels −1: no features.
struct multiScaleFeaturePyramid
{
    nTupleImage **normGradXvol = nullptr;
    nTupleImage **normGradYvol = nullptr;
    int nLevels = -1;
};

paramPM *initialise_patch_match_parameters(int patchWidth, int patchHeight, int imageWidth, int imageHeight);
paramInpaint *initialise_inpainting_parameters(int levels, bool useFeatures, float residualThreshold,
                                               int maxIterations);

// The mean squared difference of the patch of a at (xa, ya) and the patch of b at
// (xb, yb) over a's pixels inside a (with partial comparison, over those whose
// occlusion is 0), plus 50 times that of the feature images; −1 once it passes
// bound (−1: no bound).
float ssd_patch_measure(nTupleImage *a, nTupleImage *b, nTupleImage *occlusion, int xa, int ya, int xb, int yb,
                        float bound, const paramPM *params);
void calclulate_patch_distances(nTupleImage *a, nTupleImage *b, nTupleImage *shiftMap, nTupleImage *occlusion,
                                const paramPM *params);
// 0 when every inner pixel's target is a valid, unoccluded centre of b, else −1.
int check_disp_field(nTupleImage *shiftMap, nTupleImage *a, nTupleImage *b, nTupleImage *occlusion);
int check_shift_map(nTupleImage *shiftMap, nTupleImage *a, nTupleImage *b);
// Fills the shift map from the first guess where its target is acceptable and by
// draws (seeded per row, so the result does not depend on the thread) elsewhere; a
// pixel gets at most 501 draws and keeps the last.
void initialise_displacement_field(nTupleImage *shiftMap, nTupleImage *a, nTupleImage *b, nTupleImage *firstGuess,
                                   nTupleImage *occlusion, const paramPM *params);
bool check_already_used_patch(nTupleImage *shiftMap, int x, int y, int dx, int dy);
bool check_is_occluded(nTupleImage *occlusion, int x, int y);
// Rebuilds the pixels of occlusion 1 (not 0 or 2) in place from the shift map:
// type 1 copies the pixel's own match, type 3 takes the closest covering patch's
// proposal, any other type their mean weighted by closeness.
void reconstruct_image_and_features(nTupleImage *image, nTupleImage *occlusion, nTupleImage *gradX,
                                    nTupleImage *gradY, nTupleImage *shiftMap, float sigmaColour,
                                    int reconstructionType, bool initialisation);
void reconstruct_image(nTupleImage *image, nTupleImage *occlusion, nTupleImage *shiftMap, float sigmaColour,
                       int reconstructionType, bool initialisation);
int estimate_best_colour(nTupleImage *image, float *weights, int count, float *colours, int x, int y);
float get_adaptive_sigma(float *weights, int count, float sigmaPercent);

} // namespace PatchMatchImpl

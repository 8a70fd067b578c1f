#pragma once

// The gradient pyramid of the contrast-domain operator of 2006 and its solver:
// gradients of a log luminance at every scale, the contrast transducer between
// gradients and perceptual responses, the per-component weights and the
// weighted Poisson solve by conjugate gradients that rebuilds a luminance from
// a pyramid of gradients.

#include "Array2D.h"
#include "FilterWorker.h"
#include "ProgressUtil.h"
#include "TonemapGradient.h"

#include <cstddef>
#include <memory>
#include <vector>

// A pyramid of gradient levels; a FilterWorker only to run its band kernels
// through the controller it is given (setController), whose run they belong to.
class PyramidT : public FilterWorker
{
public:
    // Levels k = 0, 1, ... while the smaller side >> k exceeds 2, each
    // (cols >> k) × (rows >> k) and zeroed; none for a smaller side under 3.
    PyramidT(size_t rows, size_t cols);
    // A deep copy bound to the same controller.
    PyramidT(const PyramidT &other);
    ~PyramidT() override;
    PyramidT &operator=(const PyramidT &) = delete;

    // Does nothing: a null image.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // Whether every level could be allocated.
    bool isValid() const { return mValid; }
    int levelCount() const { return int(levels.size()); }
    Array2D<XYGradient> &level(int k) { return *levels[size_t(k)]; }
    const Array2D<XYGradient> &level(int k) const { return *levels[size_t(k)]; }

    void setProgress(int start, int end);
    // Every level: the gradients of src (cols × rows) reduced to its size.
    void computeGradients(const Array2D<float> &src, int progressStart, int progressEnd);
    // The gradients of a plane of the level's size.
    void calcGradient(const float *src, Array2D<XYGradient> &level, int progressStart, int progressEnd);
    // Adds the level's divergence to a plane of its size.
    void calcAndAddDivergence(const Array2D<XYGradient> &level, float *div);
    // div (cols × rows) = the sum of every level's divergence, each enlarged to
    // full size; untouched without levels.
    void computeSumOfDivergence(Array2D<float> &div);
    // Component by component, with a pyramid of the same sizes.
    void multiply(const PyramidT &other);
    // out = the weight of every component of this pyramid.
    void computeScaleFactors(PyramidT &out) const;
    void transformToR(float detail);
    void transformToG(float detail);
    void scale(float factor);

    size_t rows = 0;
    size_t cols = 0;
    std::vector<std::unique_ptr<Array2D<XYGradient>>> levels;
    ProgressUtil::ProgressHelper progress{0, 100};

private:
    bool mValid = true;
};

// The contrast transducer: a gradient to its response, and back. The detail
// factor d scales gradients by d ln 10 before the contrast 10^x - 1 is taken.
struct TransformToR
{
    explicit TransformToR(float detail);
    float operator()(float gradient) const;
    float factor;
};

struct TransformToG
{
    explicit TransformToG(float detail);
    float operator()(float response) const;
    float factor;
};

// The weight of one gradient component: 1 / (max(|g|, 0.001)^0.537756 × 0.038737).
float calculateScaleFactor(float g);

// in cols × rows to out (cols / 2) × (rows / 2): 2 × 2 means when both sides are
// even, otherwise the area-weighted box filter.
void matrixDownsample(size_t cols, size_t rows, const float *in, float *out);
void matrixDownsampleSimple(size_t cols, size_t rows, const float *in, float *out);
void matrixDownsampleFull(size_t cols, size_t rows, const float *in, float *out);
// in (cols / 2) × (rows / 2) to out cols × rows: 2 × 2 blocks when both sides are
// even, otherwise bilinear weights of the covered source pixels.
void matrixUpsample(size_t cols, size_t rows, const float *in, float *out);
void matrixUpsampleSimple(int cols, int rows, const float *in, float *out);
void matrixUpsampleFull(size_t cols, size_t rows, const float *in, float *out);

// out = A x: the divergence sum of the weighted gradients of x (pp is scratch).
void multiplyA(PyramidT &pp, const PyramidT &weights, const Array2D<float> &x, Array2D<float> &out);
// Conjugate gradients for A x = b from the x given, keeping the best iterate and
// restarting from it after four growing residuals; stops when the residual is
// below tol of b, after itmax iterations, or (with the best iterate) when b or
// a step's p · Ap is 0. The iterations run, -1 when its vectors cannot be had.
int lincg(PyramidT &pp, PyramidT &weights, const Array2D<float> &b, Array2D<float> &x, int itmax, float tol);
// x (the starting guess) = the luminance whose weighted gradients best match
// those of pp; pp is scratch afterwards. The solver's iterations, -1 when
// memory cannot be had (x unchanged); 0 without levels.
int transformToLuminance(PyramidT &pp, Array2D<float> &x, int itmax, float tol);
// Every gradient keeps its direction and takes the length factor × its rank
// among all magnitudes / their count. False when memory cannot be had.
bool contrastEqualization(PyramidT &pp, float contrastFactor);

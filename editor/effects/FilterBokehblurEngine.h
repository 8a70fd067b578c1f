#pragma once

#include "FilterFourier.h"

#include <QMutex>
#include <QString>

#include <map>
#include <utility>

class QImage;

// The mathematics of the bokeh blur: the aperture masks that give out-of-focus
// highlights their shape, a complex transform on split single-precision planes,
// and two block copies of 32-bit pixels.
//
// A mask buffer holds 2 × width × height floats: the real plane (row by row),
// then the imaginary plane, which every mask function sets to 0. The mask's centre
// is (width / 2, height / 2). Each mask function returns the sum of the real plane.
class FilterBokehblurEngine
{
public:
    // Transforms of power-of-two sizes up to 2^stages. transform2D runs on FFTW
    // plans kept per size by the object; transform1D, scramble and butterflies are
    // the plain radix-2 transform over the object's twiddle tables (the reference
    // the FFTW results are held to). The tables and finished plans are only read,
    // so that one object serves any number of threads at once.
    class FFT : public FilterFourier::SplitTransform
    {
    public:
        explicit FFT(int stages);
        ~FFT() override;
        FFT(const FFT &) = delete;
        FFT &operator=(const FFT &) = delete;

        int stages() const { return mStages; }
        void transform1D(float *re, float *im, int stages, int n, bool forward) const;
        static void scramble(int n, float *re, float *im);
        void butterflies(int n, int stages, int direction, float *re, float *im) const;
        // In place; the inverse divides by width × height. Makes the plan for the
        // size on first use (under the process-wide planner lock): a caller that
        // then runs it from several threads makes it first with prepare().
        void transform2D(float *re, float *im, int width, int height, bool forward) const override;
        // Makes the plan for width × height now; false when FFTW cannot.
        bool prepare(int width, int height) const;
        // The exponent k with 2^k = n, or -1 when n is not a power of two.
        static int log2(int n);

    private:
        // FFTW executes a split plan only on planes as far apart as those it was
        // made for: one plan for an imaginary plane right after the real one, one
        // for the reverse order. Null pair members when FFTW cannot plan the size.
        struct Plans
        {
            void *following = nullptr;
            void *preceding = nullptr;
        };
        Plans planFor(int width, int height) const;
        void runForward(const Plans &plans, float *re, float *im, int width, int height) const;

        int mStages;
        float *mTables = nullptr; // half angles, cosines - 1, sines: stages floats each
        mutable QMutex mPlansMutex;
        mutable std::map<std::pair<int, int>, Plans> mPlans;
    };

    static float makeMask(int type, float *buffer, float angle, int radius, int width, int height);
    static float makePolygonMask(float *buffer, int sides, float angle, int radius, int width, int height);
    static float makeCircleMask(float *buffer, float angle, int radius, int width, int height);
    static float makeStarMask(float *buffer, float angle, int radius, int width, int height);
    // The angle is not used.
    static float makeHeartMask(float *buffer, float angle, int radius, int width, int height);
    // A hard-edged regular polygon of the given sides (0: a disc); values 0 and 1.
    static float makeNormalMask(float *buffer, float angle, int sides, int radius, int width, int height);
    // The bytes of an 8-bit image over its own width and height, divided by 255.
    static float makeImageMask(float *buffer, const QImage &image);
    // The resource image name (only below the resource root) scaled to 2 × radius
    // + 1 pixels square in grey, centred; a name that does not load, or lies
    // outside the root, gives the all-zero mask and 0.
    static float makeImageMask(float *buffer, const QString &name, int radius, int width, int height);

    // Block copies of width × height pixels without bounds checks.
    static void getRGB(const unsigned *src, int srcStride, int x, int y, int width, int height, unsigned *dst,
                       int dstOffset, int dstStride);
    static void setRGB(unsigned *dst, int dstStride, int x, int y, int width, int height, const unsigned *src,
                       int srcOffset, int srcStride);
};

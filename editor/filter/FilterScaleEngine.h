#pragma once

#include <QImage>
#include <functional>
#include <vector>

// Two resamplers of 32-bit pixels.
//
// The area-averaging scaler: calcScaleInfo computes, per target column and row,
// the source column and row it starts at and the fixed-point weights with which it
// averages the source pixels it covers (reduction) or interpolates between two
// neighbours (enlargement); each axis decides on its own. scale() then writes any
// block of target rows from those tables, so bands of rows can run on several
// threads at once. All arithmetic is integer: 16.16 positions (kept in 64 bits,
// so sources of any width the image layer reads), 8-bit interpolation weights and
// 14-bit area weights (16384 = one target pixel). A reducing axis's weight holds
// the weight of each whole source pixel in its high 16 bits and that of the first,
// partly covered one in its low 16 bits.
//
// The gamma-correct resizer CResizeImage averages (reduction) or Lanczos-filters
// (enlargement) in linear light through two gamma 2.2 tables made once per process.
class FilterScaleEngine
{
public:
    struct ScaleInfo
    {
        int *xpoints = nullptr;                // source column of each target column (+1 entry)
        const unsigned int **ypoints = nullptr; // source row of each target row (+1 entry)
        int *xapoints = nullptr;               // column weights, or null
        int *yapoints = nullptr;               // row weights, or null
        int xup_yup = 0;                       // bit 0: width enlarged, bit 1: height enlarged
    };

    // Tables for scaling the sw x sh region of source to dw x dh; a negative dw
    // or dh mirrors that axis. Without aa only the start tables are made. Null
    // when a size is 0 or a table cannot be allocated. The tables point into the
    // source's pixels, which must outlive them unchanged.
    static ScaleInfo *calcScaleInfo(const QImage &source, int sw, int sh, int dw, int dh, char aa);
    static void freeScaleInfo(ScaleInfo *info);

    // Writes target rows startY .. endY - 1 and columns tableX .. tableX + width - 1
    // of the tables: target row y goes to dest row destY + y from column destX,
    // destStride pixels a row; srcStride is the source's pixels a row; height is
    // not used. runner, the band's FilterThreadWorker or null, gets one progress
    // step a row and stops the loop when its run is cancelled. Every pixel but a
    // plain copy has its colours limited to its alpha.
    static void scale(ScaleInfo *info, unsigned int *dest, int tableX, int tableY, int destX, int destY, int width,
                      int height, int destStride, int srcStride, int startY, int endY, void *runner);
    // As scale(), for each run of target rows from .. to - 1 that nextRows gives
    // until it returns false (threads sharing the rows of one target): the column
    // tables are made once for all of them.
    static void scaleRuns(ScaleInfo *info, unsigned int *dest, int width, int destStride, int srcStride,
                          const std::function<bool(int &from, int &to)> &nextRows, void *runner);

    // The table builders (new[] arrays of d + 1, d + 1 and d entries).
    static int *calcXPoints(int sw, int dw);
    static const unsigned int **calcYPoints(const unsigned int *src, int stride, int sh, int dh);
    static int *calcApoints(int s, int d, int up);

    // The largest enlargement of the gamma-correct resizer in percent (100: none).
    static void SetMaximumUpscale(int percent);
    static int maximumUpscale();
    // An uninitialised premultiplied image of the size the resizer gives srcWidth x
    // srcHeight fitted into reqWidth x reqHeight; null for sizes below 1.
    static QImage GetResizedImageInfo(int srcWidth, int srcHeight, int reqWidth, int reqHeight);
    // Resizes srcData (laid out as source) into dstData (laid out as destination).
    static void ResizeImage(unsigned char *srcData, QImage &source, unsigned char *dstData, QImage &destination);

    // The gamma tables: 256 reals pow(i / 255, 2.2), and 250000 bytes back from
    // trunc(linear x 200000). Made on first use by one thread, never released.
    struct GammaTables
    {
        const float *toLinear;
        const unsigned char *fromLinear;
    };
    static GammaTables gammaTables();

    class CResizeImage
    {
    public:
        // For sizing: DetermineNewSize() gives the destination.
        CResizeImage(int srcWidth, int srcHeight, int reqWidth, int reqHeight);
        // For resizing srcData into dstData.
        CResizeImage(unsigned char *srcData, const QImage &source, unsigned char *dstData, QImage &destination);

        void Resize();
        QImage DetermineNewSize();
        void InitGamma();
        static float Lanczos(float t);
        static int CalculateRowSize(int width, int bytesPerPixel);
        void ScaleDown();
        void ScaleUp();

        // Per target position along an axis: the first source index, the number and
        // weights of the source pixels from there, and the interval length.
        struct AxisTaps
        {
            std::vector<int> first;
            std::vector<int> count;
            std::vector<float> span;
            std::vector<int> offset; // into weights
            std::vector<float> weights;
        };
        // Overlaps of the source intervals [i x ratio, (i + 1) x ratio); column
        // ends are accumulated, row intervals multiplied.
        static AxisTaps ScaleDownPreCalculate(int sourceLength, int targetLength, float ratio, bool accumulate);
        // Normalised Lanczos taps around (i + 0.5) x ratio.
        static AxisTaps ScaleUpPreCalculate(int sourceLength, int targetLength, float ratio);

    private:
        int mSrcWidth = 0;
        int mDstWidth = 0;
        int mSrcHeight = 0;
        int mDstHeight = 0;
        int mSrcBytesPerPixel = 4;
        int mDstBytesPerPixel = 4;
        int mReqWidth = 0;
        int mReqHeight = 0;
        float mXRatio = 1.0f;
        float mYRatio = 1.0f;
        int mSrcRowSize = 0;
        int mDstRowSize = 0;
        unsigned char *mSrcData = nullptr;
        unsigned char *mDstData = nullptr;
        QImage mSrcImage;
        QImage mDstImage;
        GammaTables mGamma = {nullptr, nullptr};
    };
};

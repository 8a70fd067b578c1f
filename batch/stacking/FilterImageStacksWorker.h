#pragma once

#include "FilterWorker.h"
#include "ProgressUtil.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRectF>
#include <QVariantMap>
#include <QVector>
#include <vector>

// OpenCV stays out of this header: its matrices appear only by reference, in
// declarations (ImageStacksTypes.h brings the definitions).
namespace cv {
class Mat;
class _InputArray;
class _OutputArray;
template <typename T>
class Size_;
template <typename T>
class Point_;
} // namespace cv

class ImageStacksBody;

namespace ImageStaking {
struct DMatch;
struct KeyPoint;
struct MatchBuf;
} // namespace ImageStaking

// Merges a list of shots of one scene into one image: focus stacking by fused
// Laplacian pyramids, or merge to HDR by exposure fusion of HDR-looked shots.
// Shots travel as shot matrices (three float channels, blue, green, red, on the
// 0 .. 255 scale); every pixel loop is a named band kernel, and every parallel
// body runs through callThread on the filter threads. Each member takes the
// caller's progress range as its last two arguments and splits it into named
// stages; the merges test the abort flag between steps and return empty results
// when it is set.
class FilterImageStacksWorker : public FilterWorker
{
public:
    FilterImageStacksWorker();
    ~FilterImageStacksWorker() override;

    // One "imagestacks" job: "imageList" (the shots), "usehdr" (merge to HDR,
    // else focus stacking), "usealign" (align the shots; for HDR, in similarity
    // order first), "path" (ignored). The merged image; a null image for no shots,
    // a cancelled job or a failure (logged under "ImageStacks").
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The job's stages ("sort", "convert", "align", "resize", "hdr", "focus" with
    // their weights) and the ranges a job with those flags gives them over
    // progressStart .. progressEnd (stages it does not run left out).
    static const QList<ProgressUtil::ProgressData> &stageTable();
    static QMap<QString, QPair<int, int>> stageRanges(bool useHdr, bool useAlign, int progressStart,
                                                      int progressEnd);

    // The shots in similarity order: the first stays first, then each next the
    // first remaining shot above 10 dB against the last chosen, else the most
    // similar one.
    std::vector<QImage> sortImage(const QList<QImage> &shots, int progressStart, int progressEnd);
    // Peak signal-to-noise ratio of candidate against reference over the
    // reference's area (a smaller candidate read mirrored), both as ARGB32;
    // +infinity for identical pixels.
    double getPSNR(const QImage &reference, const QImage &candidate, int progressStart, int progressEnd);

    // True after a job that asked for alignment and merged unaligned shots.
    bool alignmentFellBack() const { return mAlignmentFellBack; }

    // What the last merge returned: the shots as the merge received them, then
    // the merged image.
    std::vector<QImage> resultImages;

    // The shots as shot matrices (alpha dropped), one per shot, in order.
    std::vector<cv::Mat> convertImagelist(std::vector<QImage> &shots, int progressStart, int progressEnd);
    // A three-channel float matrix as an ARGB32 image (rounded half up, clamped,
    // alpha 255); a matrix of another type gives an image of its size whose pixels
    // are not written.
    QImage getResult(const cv::Mat &matrix, int progressStart, int progressEnd);
    // Runs body over count items on the filter threads ("ImageStacksFunc"); name
    // is the body's class name. The body stays the caller's.
    void callThread(const QString &name, int count, ImageStacksBody *body, int progressStart, int progressEnd);

    // Float Gaussian pyramids of the exposure fusion (OpenCV's pyrDown and pyrUp
    // in bands) and grey planes.
    void buildPyramid(const cv::Mat &source, std::vector<cv::Mat> &pyramid, int levels, int progressStart,
                      int progressEnd);
    void pyrDown(const cv::Mat &source, cv::Mat &destination, const cv::Size_<int> &size, int progressStart,
                 int progressEnd);
    void pyrDown_(const cv::Mat &source, cv::Mat &destination, int progressStart, int progressEnd);
    void pyrUp(const cv::Mat &source, cv::Mat &destination, const cv::Size_<int> &size, int progressStart,
               int progressEnd);
    void pyrUp_(const cv::Mat &source, cv::Mat &destination, int progressStart, int progressEnd);
    // Luma on the source's scale; an empty destination becomes a float plane.
    void convertToGray(const cv::Mat &source, cv::Mat &destination, int progressStart, int progressEnd);
    // Luma / 255 into a new float plane.
    void convertToGrayNormal(const cv::Mat &source, cv::Mat &destination, int progressStart, int progressEnd);

    // Exposure fusion: the shots as received, then the fused image; empty for no
    // shots or a cancelled run.
    std::vector<QImage> blendHDR(std::vector<cv::Mat> shots, const QVariantMap &parameters, int progressStart,
                                 int progressEnd);
    // Fuses the prepared shots (consumed) into a float image on the 0 .. 1 scale;
    // nothing is written when the run is cancelled.
    void HDRmergeProcess(std::vector<cv::Mat> &prepared, cv::Mat &output, int progressStart, int progressEnd);
    void multiply(cv::Mat &matrix, float factor, int progressStart, int progressEnd);
    // Pyramid depth of the exposure fusion for a shot of that size.
    static int hdrDepth(int rows, int columns);

    // The perspective warp of OpenCV's warpPerspective (bilinear, black border) in
    // row bands; false when a row failed (nothing usable in destination).
    bool warpPerspective(const cv::Mat &source, cv::Mat &destination, const cv::Mat &homography,
                         const cv::Size_<int> &size, int progressStart, int progressEnd);
    // Corner-aligned resampling: 3 bilinear, 0 nearest; other codes leave zeros.
    void resize(const cv::Mat &source, cv::Mat &destination, const cv::Size_<int> &size, int interpolation,
                int progressStart, int progressEnd);

    // The axis-aligned rectangle inside the image of rect under the homography H
    // (its corners rounded half up; the second-smallest to the second-largest
    // mapped x and y), intersected with rect.
    static QRectF getAdjustRect(const cv::Mat &H, QRectF rect);

    // The k nearest train descriptors of every query descriptor (float rows, L1),
    // one list per query row, nearest first, appended to matches (empty lists left
    // out with compact); false when a row failed.
    bool knnMatch(const cv::Mat &query, const cv::Mat &train, std::vector<std::vector<ImageStaking::DMatch>> &matches,
                  int k, bool compact, int progressStart, int progressEnd);
    // The K nearest distances and packed indices (train row + update) of every
    // query row, or all distances for K 0; false when a row failed.
    bool batchDistance(const cv::Mat &query, const cv::Mat &train, cv::Mat &dist, cv::Mat &nidx, int K,
                       const cv::Mat &mask, int update, int progressStart, int progressEnd);

    // SURF features of a shot: its grey copy halved until no side exceeds 2048
    // pixels, keypoints strongest first and their 128-value descriptors, in the
    // coordinates of that reduced copy. A reduced copy under 2 pixels on a side
    // finds nothing.
    void findKeypoints(cv::Mat &image, std::vector<ImageStaking::KeyPoint> &keypoints, cv::Mat &descriptors,
                       int progressStart, int progressEnd);
    // Detection and description on an 8-bit grey image (the mask is not applied).
    // Keypoints are replaced; descriptors are written when wanted and at least one
    // keypoint was found.
    void SURF_detectAndCompute(double threshold, const cv::_InputArray &image, const cv::_InputArray &mask,
                               std::vector<ImageStaking::KeyPoint> &keypoints, const cv::_OutputArray &descriptors,
                               int progressStart, int progressEnd);
    // The refined determinant-of-Hessian maxima of the integral image, sorted
    // strongest first and at most ImageStaking::kMaxKeypoints of them (angle -1).
    void fastHessianDetector(const cv::Mat &integralImage, const cv::Mat &maskIntegral,
                             std::vector<ImageStaking::KeyPoint> &keypoints, int octaves, int layersPerOctave,
                             float threshold, int progressStart, int progressEnd);
    // The detection size of a shot: both sides halved while either exceeds 2048.
    static cv::Size_<int> detectionSize(int width, int height);

    // Appends the full-resolution positions of the features of image1 and image2
    // that pass the ratio test (0.7), pair by pair; unfilled caches are filled from
    // their images.
    void findMatches(cv::Mat &image1, cv::Mat &image2, std::vector<cv::Point_<float>> &points1,
                     std::vector<cv::Point_<float>> &points2, ImageStaking::MatchBuf &cache1,
                     ImageStaking::MatchBuf &cache2, int progressStart, int progressEnd);
    // With "usealign": every shot warped onto the first by a homography of matched
    // features and all cut to the area they share; when a shot cannot be aligned
    // or that area is 5 pixels or less across, the input shots in input order cut
    // to their common top-left size (alignmentFellBack() then says so, and the log
    // names the cause). After a cancel, the list as far as it got, uncropped.
    std::vector<cv::Mat> alignImage(std::vector<cv::Mat> shots, const QVariantMap &parameters, int progressStart,
                                    int progressEnd);

    // Focus pyramids: the 5 × 1 generating kernel, its separable blur, one level's
    // reduce and expand, Gaussian and Laplacian pyramids ("0" .. "L" to level
    // vectors; empty when cancelled) and the collapse of a fused pyramid
    // (coarsest first).
    static cv::Mat generatingKernel(float a);
    cv::Mat convolutionKernel(const cv::Mat &source, const cv::Mat &kernel, int progressStart, int progressEnd);
    cv::Mat reduce_layer(cv::Mat layer, int progressStart, int progressEnd);
    cv::Mat expand_layer(cv::Mat layer, int progressStart, int progressEnd);
    QVariantMap gaussian_pyramid(std::vector<cv::Mat> &shots, int levels, int progressStart, int progressEnd);
    QVariantMap laplacian_pyramid(std::vector<cv::Mat> &shots, int levels, int progressStart, int progressEnd);
    cv::Mat collapse(QVector<cv::Mat> &fused, int progressStart, int progressEnd);

    // Focus fusion: the shots as received, then the fused image; empty for no
    // shots or a cancelled run.
    std::vector<QImage> blendFocus(std::vector<cv::Mat> shots, const QVariantMap &parameters, int progressStart,
                                   int progressEnd);
    QVector<cv::Mat> fuse_pyramids(QVariantMap &pyramid, int window, int levels, int progressStart, int progressEnd);
    cv::Mat get_fused_base(QVector<cv::Mat> &base, int window, int progressStart, int progressEnd);
    static cv::Mat entropy(const cv::Mat &gray, int window);
    static cv::Mat deviation(const cv::Mat &gray, int window);
    static cv::Mat get_probabilities(const cv::Mat &gray);
    cv::Mat get_argmax(QVector<cv::Mat> &planes, int progressStart, int progressEnd);
    cv::Mat region_energy(cv::Mat &plane, int progressStart, int progressEnd);
    cv::Mat get_fused_laplacian(QVector<cv::Mat> &laplacians, int progressStart, int progressEnd);
    // Pyramid depth of the focus fusion for a shot of that size (0 for small shots).
    static int focusDepth(int rows, int columns);

private:
    // Every shot cut to the smallest width and height among them, from the top left.
    static void cutToCommonSize(std::vector<cv::Mat> &shots);
    QImage runJob(const QVariantMap &parameters, int progressStart, int progressEnd);

    bool mAlignmentFellBack = false;

    // "HDRArrayOperator" of type ("add", "minus", "square", ...) on source's
    // elements into destination's (equal layouts).
    void arrayOperator(const char *type, cv::Mat &destination, const cv::Mat &source, int progressStart,
                       int progressEnd);
    // Runs kernel over rows index bands of planes width pixels wide.
    void runRows(const char *kernel, const QVariantMap &keys, int width, int rows, int progressStart,
                 int progressEnd);
};

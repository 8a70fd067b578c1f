/*
 * Runs image-stack operations on the worker threads and uses them to fuse several shots into one
 * picture. The wrappers prepare matrices, lookup tables and a key map, then start a kernel by
 * name; pixels travel as addresses inside the keys, so the locals behind them must live until the
 * call returns. blendHDR leads the main path: it tone maps each shot, HDRmergeProcess weights the
 * shots and blends their pyramids, and getResult turns matrices into images. Progress is divided
 * by nested stage tables, which are filled, analyzed and then queried, in that order.
 */
#include "FilterImageStacksWorker.h"

#include "FilterHDR.h"
#include "ImageStacksTypes.h"
#include "ImageUtil.h"
#include "ProgressUtil.h"
#include "ToneMappingParameters.h"

#include <opencv2/imgproc.hpp>

#include <QMutex>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

using StackStages = ProgressUtil::ProgressHelper;
using ImageStaking::StageRange;
using ImageStaking::stageRange;

// The reflect-101 index of OpenCV's borderInterpolate.
int stackReflect(int i, int n)
{
    return cv::borderInterpolate(i, n, cv::BORDER_REFLECT_101);
}

// Element offsets of column 2X for every element of columns columns of cn channels.
std::vector<int> stackDoubledColumns(int columns, int cn)
{
    // With 3 channels, element 4 is column 1, channel 1, and becomes (4 / 3) * 2 * 3 + 1 = 7,
    // which is column 2, channel 1.
    std::vector<int> table(size_t(columns) * cn);
    for (int j = 0; j < columns * cn; ++j)
        table[size_t(j)] = (j / cn) * 2 * cn + j % cn;
    return table;
}

// OpenCV's matrices with the workers' buffers: large ones in transparent huge
// pages (ImageUtil::newBuffer), so that the first writes into a new shot-sized
// matrix fault in a page per 2 MiB rather than per 4 KiB; small ones as OpenCV
// allocates them.
class StackMatAllocator : public cv::MatAllocator
{
public:
    // The limit is 8388608 bytes. A 1000 x 700 CV_32FC3 matrix takes 8400000 bytes and counts as
    // large, while 1000 x 699 takes 8388000 and stays small.
    static constexpr size_t kLarge = size_t(8) << 20;

    cv::UMatData *allocate(int dims, const int *sizes, int type, void *data0, size_t *step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override
    {
        // total grows from the innermost dimension outwards, and each step is the size of
        // everything inside it. For 100 rows of 50 CV_32FC3 elements, step[1] = 12, step[0] = 600
        // and total ends at 60000. Caller-owned data may bring a wider step, as for padded rows,
        // but not a narrower one.
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= size_t(sizes[i]);
        }
        uchar *data = static_cast<uchar *>(data0);
        if (!data) {
            data = static_cast<uchar *>(total >= kLarge ? ImageUtil::newBuffer(total) : cv::fastMalloc(total));
            if (!data)
                throw std::bad_alloc();
        }
        auto *u = new cv::UMatData(this);
        u->data = u->origdata = data;
        // deallocate compares this size with kLarge to choose the matching release call, so it
        // must be the same total that chose the buffer above.
        u->size = total;
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    // The buffer already exists in ordinary memory, so there is nothing to map or copy; the answer
    // is whether there is a record at all.
    bool allocate(cv::UMatData *u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData *u) const override
    {
        if (!u)
            return;
        // Memory that came in as data0 belongs to the caller, and only its record is deleted. For
        // the rest, the size test must mirror the one in allocate, because std::free and
        // cv::fastFree cannot release each other's blocks.
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
            if (u->size >= kLarge)
                std::free(u->origdata);
            else
                cv::fastFree(u->origdata);
            u->origdata = nullptr;
        }
        delete u;
    }
};

} // namespace

void ImageStaking::registerLevelVector()
{
    // Each worker's constructor comes through here; the static runs the registration once. The
    // type goes in under the literal name QVector<Mat>, without the cv namespace, so lookups by
    // string must spell it that way.
    static const int id = qRegisterMetaType<QVector<cv::Mat>>("QVector<Mat>");
    Q_UNUSED(id)
}

void ImageStaking::useWorkerBuffers()
{
    // Matrices keep a pointer to the allocator that made them, so it has to be static rather than
    // a local object. The setting holds for the whole process: a cv::Mat allocated later outside
    // this class uses it too, unless it names its own allocator.
    static StackMatAllocator allocator;
    static const bool installed = [] {
        cv::Mat::setDefaultAllocator(&allocator);
        return true;
    }();
    Q_UNUSED(installed)
}

FilterImageStacksWorker::FilterImageStacksWorker()
{
    ImageStaking::registerLevelVector();
    ImageStaking::useWorkerBuffers();
}

FilterImageStacksWorker::~FilterImageStacksWorker() = default;

// The request carries only the kernel's name and the dimensions; source and destination reach the
// kernel through keys. rows is also the count that is divided among the threads, so it need not be
// the destination's height: pyrUp_ passes the source's.
void FilterImageStacksWorker::runRows(const char *kernel, const QVariantMap &keys, int width, int rows,
                                      int progressStart, int progressEnd)
{
    FilterThreadWorkerReq req;
    req.name = QString::fromLatin1(kernel);
    req.srcWidth = width;
    req.srcHeight = rows;
    runThreadWorkerN(&req, keys, rows, progressStart, progressEnd);
}

std::vector<cv::Mat> FilterImageStacksWorker::convertImagelist(std::vector<QImage> &shots, int progressStart,
                                                               int progressEnd)
{
    StackStages stages(progressStart, progressEnd);
    stages.addEven("conv", int(shots.size()), 10.0);
    stages.analyze();
    std::vector<cv::Mat> matrices;
    matrices.reserve(shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        const QImage image = shots[i].convertToFormat(QImage::Format_ARGB32);
        // A null QImage gives a 0 x 0 matrix that is still appended below, so result i belongs to
        // shot i.
        cv::Mat matrix(image.height(), image.width(), CV_32FC3);
        const StageRange r = stageRange(stages, "conv", int(i));
        if (!image.isNull()) {
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("HDRConvertImage");
            req.src = image.constBits();
            req.srcWidth = image.width();
            req.srcHeight = image.height();
            req.srcBytesPerLine = image.bytesPerLine();
            runThreadWorkerY(&req, {{QStringLiteral("dst"), bandAddress(matrix.ptr<float>())}}, true, r.from, r.to);
        }
        matrices.push_back(matrix);
    }
    return matrices;
}

QImage FilterImageStacksWorker::getResult(const cv::Mat &matrix, int progressStart, int progressEnd)
{
    QImage image(matrix.cols, matrix.rows, QImage::Format_ARGB32);
    // An empty matrix makes a null image, which is returned before any kernel starts. Other sample
    // types are turned away because the kernel is meant for three floats per pixel.
    if (matrix.type() != CV_32FC3 || image.isNull())
        return image;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ImageStacksResult");
    // The image stands in as its own source so that the request has valid dimensions and strides;
    // the real input is the matrix under the src key. The image is not shared yet, so bits() does
    // not detach and both pointers agree.
    req.src = image.constBits();
    req.dst = image.bits();
    req.srcWidth = req.dstWidth = image.width();
    req.srcHeight = req.dstHeight = image.height();
    req.srcBytesPerLine = req.dstBytesPerLine = image.bytesPerLine();
    runThreadWorkerY(&req, {{QStringLiteral("src"), bandAddress(&matrix)}}, true, progressStart, progressEnd);
    return image;
}

// Lets a C++ body object run through the same worker path as the named kernels. The body travels
// as a bare address and stays the caller's property, as in warpPerspective, where it is a local.
void FilterImageStacksWorker::callThread(const QString &name, int count, ImageStacksBody *body, int progressStart,
                                         int progressEnd)
{
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ImageStacksFunc");
    runThreadWorkerN(&req, {{QStringLiteral("func"), name}, {QStringLiteral("invoker"), bandAddress(body)}}, count,
                     progressStart, progressEnd);
}

void FilterImageStacksWorker::buildPyramid(const cv::Mat &source, std::vector<cv::Mat> &pyramid, int levels,
                                           int progressStart, int progressEnd)
{
    StackStages stages(progressStart, progressEnd);
    stages.addEven("down", levels, 100.0);
    stages.analyze();
    pyramid.assign(size_t(std::max(levels, 0)) + 1, cv::Mat());
    // Level 0 shares the source's pixels instead of copying them, so writing to pyramid[0] changes
    // the source. Zero levels leave just this entry.
    pyramid[0] = source;
    for (int i = 0; i < levels; ++i) {
        const StageRange r = stageRange(stages, "down", i);
        pyrDown(pyramid[size_t(i)], pyramid[size_t(i) + 1], cv::Size(), r.from, r.to);
    }
}

void FilterImageStacksWorker::pyrDown(const cv::Mat &source, cv::Mat &destination, const cv::Size_<int> &size,
                                      int progressStart, int progressEnd)
{
    // Odd sides round up, so 5 columns become 3 and the last source column keeps a place in the
    // smaller level.
    const cv::Size s = size.area() == 0 ? cv::Size((source.cols + 1) / 2, (source.rows + 1) / 2) : size;
    const cv::Mat src = source;
    destination.create(s, src.type());
    pyrDown_(src, destination, progressStart, progressEnd);
}

void FilterImageStacksWorker::pyrDown_(const cv::Mat &source, cv::Mat &destination, int progressStart,
                                       int progressEnd)
{
    const int cn = source.channels();
    const int sw = source.cols, dw = destination.cols;
    // Output column x is centred on source column 2x and reaches two columns to either side, so
    // width0 is the first x whose reach passes the right edge. For sw = 10 and dw = 5 it is 7 / 2
    // + 1 = 4, since column 4 would need source column 10.
    const int width0 = std::min((sw - 3) / 2 + 1, dw);
    std::vector<int> tabL(size_t(7 * cn)), tabR(size_t(7 * cn));
    // Seven source columns cover two neighbouring outputs. For sw = 10, tabL starts at column -2
    // and holds 2, 1, 0, 1, 2, 3, 4; tabR starts at column 6 and holds 6, 7, 8, 9, 8, 7, 6. Each
    // entry is then scaled to element offsets per channel.
    for (int t = 0; t < 7; ++t) {
        for (int k = 0; k < cn; ++k) {
            tabL[size_t(t * cn + k)] = stackReflect(t - 2, sw) * cn + k;
            tabR[size_t(t * cn + k)] = stackReflect(t + 2 * width0 - 2, sw) * cn + k;
        }
    }
    const std::vector<int> tabM = stackDoubledColumns(dw, cn);
    runRows("HDRPyramidDown",
            {{QStringLiteral("src"), bandAddress(&source)},
             {QStringLiteral("dst"), bandAddress(&destination)},
             {QStringLiteral("tabL"), bandAddress(tabL.data())},
             {QStringLiteral("tabM"), bandAddress(tabM.data())},
             {QStringLiteral("tabR"), bandAddress(tabR.data())}},
            dw, destination.rows, progressStart, progressEnd);
}

void FilterImageStacksWorker::pyrUp(const cv::Mat &source, cv::Mat &destination, const cv::Size_<int> &size,
                                    int progressStart, int progressEnd)
{
    // Doubling cannot restore an odd side: 5 columns shrink to 3, and 3 would grow to 6.
    // HDRmergeProcess therefore passes the finer level's exact size.
    const cv::Size s = size.area() == 0 ? cv::Size(source.cols * 2, source.rows * 2) : size;
    const cv::Mat src = source;
    destination.create(s, src.type());
    pyrUp_(src, destination, progressStart, progressEnd);
}

void FilterImageStacksWorker::pyrUp_(const cv::Mat &source, cv::Mat &destination, int progressStart,
                                     int progressEnd)
{
    const std::vector<int> dtab = stackDoubledColumns(source.cols, source.channels());
    // The work is divided by source rows here, while pyrDown_ divides it by destination rows.
    runRows("HDRPyramidUp",
            {{QStringLiteral("src"), bandAddress(&source)},
             {QStringLiteral("dst"), bandAddress(&destination)},
             {QStringLiteral("dtab"), bandAddress(dtab.data())}},
            source.cols, source.rows, progressStart, progressEnd);
}

// Works in place on destination. The kernel gets bare pointers and the source's width and channels
// but no row step, so both matrices must be continuous and equal in size and type.
void FilterImageStacksWorker::arrayOperator(const char *type, cv::Mat &destination, const cv::Mat &source,
                                            int progressStart, int progressEnd)
{
    runRows("HDRArrayOperator",
            {{QStringLiteral("type"), QString::fromLatin1(type)},
             {QStringLiteral("dst"), bandAddress(destination.ptr<float>())},
             {QStringLiteral("src"), bandAddress(source.ptr<float>())},
             {QStringLiteral("width"), source.cols},
             {QStringLiteral("channels"), source.channels()}},
            source.cols, source.rows, progressStart, progressEnd);
}

void FilterImageStacksWorker::convertToGray(const cv::Mat &source, cv::Mat &destination, int progressStart,
                                            int progressEnd)
{
    // A matrix that is not empty is used as it is, so it must already be CV_32FC1 and of the
    // source's size.
    if (destination.empty())
        destination.create(source.rows, source.cols, CV_32FC1);
    runRows("ImageStacksGray",
            {{QStringLiteral("src"), bandAddress(&source)},
             {QStringLiteral("dst"), bandAddress(&destination)},
             {QStringLiteral("div"), 1.0f}},
            source.cols, source.rows, progressStart, progressEnd);
}

// Unlike convertToGray, this sets the destination's size and type on each call, and div is 255
// instead of 1.
void FilterImageStacksWorker::convertToGrayNormal(const cv::Mat &source, cv::Mat &destination, int progressStart,
                                                  int progressEnd)
{
    destination.create(source.rows, source.cols, CV_32FC1);
    runRows("ImageStacksGray",
            {{QStringLiteral("src"), bandAddress(&source)},
             {QStringLiteral("dst"), bandAddress(&destination)},
             {QStringLiteral("div"), 255.0f}},
            source.cols, source.rows, progressStart, progressEnd);
}

int FilterImageStacksWorker::hdrDepth(int rows, int columns)
{
    const int side = std::min(rows, columns);
    if (side < 1)
        return 0;
    // The divisor is the natural logarithm of 2, so this is the whole part of log2 of the shorter
    // side. For 1000 it is 9.97, cut to 9, and nine halvings bring that side down to 2. A side of
    // 1 gives no levels.
    return int(std::log(float(side)) / 0.6931472f);
}

// Scales the matrix in place. The keys hold neither a row step nor a channel count, so the rows
// must be continuous and the kernel has to know the channels itself.
void FilterImageStacksWorker::multiply(cv::Mat &matrix, float factor, int progressStart, int progressEnd)
{
    runRows("HDRMultiply", {{QStringLiteral("src"), bandAddress(matrix.ptr<float>())}, {QStringLiteral("width"), matrix.cols},
                            {QStringLiteral("value"), factor}},
            matrix.cols, matrix.rows, progressStart, progressEnd);
}

// Returns n + 1 images: the shots in their given order, then the fused picture. The list is empty
// for no input, after an abort or when the merge gives nothing. The vector is a copy but its
// matrices share pixels with the caller's, so the work is done on separate buffers.
std::vector<QImage> FilterImageStacksWorker::blendHDR(std::vector<cv::Mat> shots, const QVariantMap &,
                                                      int progressStart, int progressEnd)
{
    if (shots.empty())
        return {};
    const int n = int(shots.size());
    StackStages stages(progressStart, progressEnd);
    stages.addEven("hdr", n, 1.0);
    stages.add("merge", 100.0);
    stages.addEven("result", n + 1, 10.0);
    stages.analyze();

    std::vector<cv::Mat> prepared;
    prepared.reserve(shots.size());
    for (int i = 0; i < n; ++i) {
        const cv::Mat &shot = shots[size_t(i)];
        const StageRange hr = stageRange(stages, "hdr", i);
        StackStages inner(hr.from, hr.to);
        inner.add("convert1", 10.0);
        inner.add("process", 10.0);
        inner.add("convert2", 10.0);
        inner.analyze();

        cv::Mat bytes(shot.rows, shot.cols, CV_8UC3);
        StageRange r = stageRange(inner, "convert1");
        runRows("HDRArrayConvert",
                {{QStringLiteral("stype"), shot.type()},
                 {QStringLiteral("dtype"), CV_8UC3},
                 {QStringLiteral("src"), bandAddress(shot.ptr<float>())},
                 {QStringLiteral("dst"), bandAddress(bytes.ptr<uchar>())},
                 {QStringLiteral("width"), shot.cols},
                 {QStringLiteral("channels"), 3}},
                shot.cols, shot.rows, r.from, r.to);

        ToneMappingParameters record;
        // Must agree with the three packed bytes per pixel of the CV_8UC3 buffer.
        record.pixel_bytes = 3;
        record.passes[0].power = 35.0f;
        record.passes[0].blur = 18.0f;
        {
            // The filter rewrites bytes in place, and the next conversion reads the result from
            // there. It gets this worker's controller before it starts, and the block ends its
            // life before the float matrix is allocated.
            FilterHDR look;
            look.setController(controller());
            look.apply_parameters(record);
            r = stageRange(inner, "process");
            look.process_8bit_rgb_image(bytes.ptr<uchar>(), shot.cols, shot.rows, r.from, r.to);
        }

        cv::Mat floats(shot.rows, shot.cols, CV_32FC3);
        r = stageRange(inner, "convert2");
        runRows("HDRArrayConvert",
                {{QStringLiteral("stype"), CV_8UC3},
                 {QStringLiteral("dtype"), CV_32FC3},
                 {QStringLiteral("src"), bandAddress(bytes.ptr<uchar>())},
                 {QStringLiteral("dst"), bandAddress(floats.ptr<float>())},
                 {QStringLiteral("width"), shot.cols},
                 {QStringLiteral("channels"), 3}},
                shot.cols, shot.rows, r.from, r.to);
        prepared.push_back(floats);
    }

    cv::Mat fused;
    const StageRange mr = stageRange(stages, "merge");
    HDRmergeProcess(prepared, fused, mr.from, mr.to);
    // The merge works on samples scaled by 1/255, so the result is brought back to the 0 to 255
    // scale of the shots before getResult sees it.
    const cv::Mat scaled = fused.empty() ? cv::Mat() : cv::Mat(fused * 255.0);
    if (isAborted() || scaled.empty())
        return {};

    std::vector<QImage> results;
    results.reserve(shots.size() + 1);
    for (int i = 0; i < n; ++i) {
        const StageRange r = stageRange(stages, "result", i);
        results.push_back(getResult(shots[size_t(i)], r.from, r.to));
    }
    const StageRange r = stageRange(stages, "result", n);
    results.push_back(getResult(scaled, r.from, r.to));
    return results;
}

// Fuses the shots by blending their Laplacian pyramids with per-pixel weights. The first loop
// computes the weights and their sum, the second adds up the weighted detail layers, and the third
// collapses them into one image. prepared is used up: its pixels are scaled and then overwritten.
// output is created only at the end, so an abort leaves an empty output empty.
void FilterImageStacksWorker::HDRmergeProcess(std::vector<cv::Mat> &prepared, cv::Mat &output, int progressStart,
                                              int progressEnd)
{
    if (prepared.empty())
        return;
    const int n = int(prepared.size());
    // The first shot sets the size for the weights and the sum, so the others must match it.
    const int rows = prepared[0].rows, cols = prepared[0].cols;
    const int levels = hdrDepth(rows, cols);
    StackStages stages(progressStart, progressEnd);
    stages.addEven("merge1", n, 100.0);
    stages.addEven("merge2", n, 100.0);
    stages.addEven("merge3", levels, 10.0);
    stages.analyze();

    std::vector<cv::Mat> weights(static_cast<size_t>(n));
    cv::Mat weightSum = cv::Mat::zeros(rows, cols, CV_32FC1);

    for (int i = 0; i < n; ++i) {
        if (isAborted())
            return;
        cv::Mat &shot = prepared[size_t(i)];
        const StageRange sr = stageRange(stages, "merge1", i);
        StackStages inner(sr.from, sr.to);
        inner.add("convert", 2.0);
        inner.add("gray", 6.0);
        inner.add("laplacian", 26.0);
        inner.add("weight", 40.0);
        inner.analyze();
        StageRange r = stageRange(inner, "convert");
        multiply(shot, 0.003921569f, r.from, r.to);
        cv::Mat gray;
        r = stageRange(inner, "gray");
        convertToGray(shot, gray, r.from, r.to);
        cv::Mat contrast;
        // Aperture 1 selects the plain 3 x 3 Laplacian. The absolute value below makes dark and
        // bright detail count alike.
        cv::Laplacian(gray, contrast, CV_32F, 1, 1.0, 0.0, cv::BORDER_REFLECT_101);
        contrast = cv::abs(contrast);
        // OpenCV's own call reports no progress, so the end of its stage is sent by hand.
        progressChanged(stageRange(inner, "laplacian").to);
        weights[size_t(i)] = cv::Mat::zeros(rows, cols, CV_32FC1);
        r = stageRange(inner, "weight");
        runRows("HDRCalcsWeights",
                {{QStringLiteral("src"), bandAddress(shot.ptr<float>())},
                 {QStringLiteral("contrast"), bandAddress(contrast.ptr<float>())},
                 {QStringLiteral("weight"), bandAddress(weights[size_t(i)].ptr<float>())},
                 {QStringLiteral("weight_sum"), bandAddress(weightSum.ptr<float>())},
                 {QStringLiteral("width"), cols},
                 {QStringLiteral("channels"), 3},
                 {QStringLiteral("wcon"), 1.0f},
                 {QStringLiteral("wsat"), 1.0f},
                 {QStringLiteral("wexp"), 0.0f}},
                cols, rows, r.from, r.to);
    }

    std::vector<cv::Mat> blended(size_t(levels) + 1);
    for (int i = 0; i < n; ++i) {
        if (isAborted())
            return;
        const StageRange sr = stageRange(stages, "merge2", i);
        StackStages inner(sr.from, sr.to);
        inner.add("div", 6.0);
        inner.add("pyramid1", 6.0);
        inner.add("pyramid2", 5.0);
        inner.addEven("pyramid3", levels, 5.0);
        inner.addEven("merge", levels + 1, 2.0);
        inner.analyze();
        cv::Mat &weight = weights[size_t(i)];
        // This needs the finished sum over the shots, which is why it cannot join the first loop.
        // Weights 1 and 3 at one pixel, with a sum of 4, become 0.25 and 0.75.
        cv::divide(weight, weightSum, weight);
        std::vector<cv::Mat> image, weightLevels;
        StageRange r = stageRange(inner, "pyramid1");
        buildPyramid(prepared[size_t(i)], image, levels, r.from, r.to);
        r = stageRange(inner, "pyramid2");
        buildPyramid(weight, weightLevels, levels, r.from, r.to);
        // Turns each level into its detail, the level minus the enlarged next one. The order must
        // run from fine to coarse, because level k + 1 still has to hold the smoothed image when
        // level k uses it. The coarsest level stays as it is and carries the base tones.
        for (int k = 0; k < levels; ++k) {
            const StageRange lr = stageRange(inner, "pyramid3", k);
            StackStages level(lr.from, lr.to);
            level.add("up", 10.0);
            level.add("minus", 10.0);
            level.analyze();
            if (isAborted())
                return;
            cv::Mat up;
            r = stageRange(level, "up");
            cv::Mat &fine = image[size_t(k)];
            pyrUp(image[size_t(k) + 1], up, fine.size(), r.from, r.to);
            r = stageRange(level, "minus");
            arrayOperator("minus", fine, up, r.from, r.to);
        }
        for (int k = 0; k <= levels; ++k) {
            const StageRange lr = stageRange(inner, "merge", k);
            StackStages level(lr.from, lr.to);
            level.add("apply", 10.0);
            level.add("add", 10.0);
            level.analyze();
            if (isAborted())
                return;
            // Image and weight pyramids start at the same size and shrink by the same rule, so
            // level k matches in both. The layer is weighted in place.
            cv::Mat &layer = image[size_t(k)];
            r = stageRange(level, "apply");
            runRows("HDRApplyWeights",
                    {{QStringLiteral("image"), bandAddress(layer.ptr<float>())},
                     {QStringLiteral("weight"), bandAddress(weightLevels[size_t(k)].ptr<float>())},
                     {QStringLiteral("width"), layer.cols}},
                    layer.cols, layer.rows, r.from, r.to);
            cv::Mat &sum = blended[size_t(k)];
            if (sum.empty()) {
                // The first shot's layer becomes the running sum without a copy, and the matrix's
                // reference count keeps it alive after image is gone. At level 0 these are still
                // the pixels of prepared[0], which is not read again.
                sum = layer;
                continue;
            }
            r = stageRange(level, "add");
            arrayOperator("add", sum, layer, r.from, r.to);
        }
    }

    for (int k = levels; k >= 1; --k) {
        // The loop runs from coarse to fine, so levels - k turns it into a rising stage index:
        // with 3 levels, k = 3, 2, 1 gives 0, 1, 2.
        const StageRange lr = stageRange(stages, "merge3", levels - k);
        StackStages level(lr.from, lr.to);
        level.add("up", 10.0);
        level.add("add", 10.0);
        level.analyze();
        if (isAborted())
            return;
        cv::Mat up;
        cv::Mat &finer = blended[size_t(k) - 1];
        StageRange r = stageRange(level, "up");
        // blended[k] is already complete at this point, with all coarser levels folded in, so
        // adding it to the finer detail completes that level in turn. With no levels, the loop is
        // skipped and blended[0] is the weighted sum itself.
        pyrUp(blended[size_t(k)], up, finer.size(), r.from, r.to);
        r = stageRange(level, "add");
        arrayOperator("add", finer, up, r.from, r.to);
    }
    output.create(rows, cols, CV_32FC3);
    // A real copy, since blended[0] shares its pixels with prepared[0] and the output should have
    // its own.
    blended[0].copyTo(output);
}

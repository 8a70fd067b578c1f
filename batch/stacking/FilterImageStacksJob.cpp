/*
 * Runs one merge from the parameter map to the final image. processImage wraps runJob and turns
 * OpenCV errors and lack of memory into a log entry and a null image. runJob passes the shots
 * through optional sorting, conversion, alignment or cutting, and then one of the two blends,
 * testing for an abort after each of these steps. The blends need shots of one size, so the
 * alignment or the cut has to come first. Progress is split by a weighted stage table that
 * stageRanges uses in the same way, so both report the same ranges.
 */
#include "FilterImageStacksWorker.h"

#include "CoSettings.h"
#include "ImageStacksTypes.h"

#include <QMetaType>
#include <cmath>
#include <limits>
#include <new>

// The "imagestacks" job: the shots in similarity order for merges to HDR with
// alignment, converted to shot matrices, brought to one size, merged.

namespace {

using JobStages = ProgressUtil::ProgressHelper;

// Whether a job with those flags runs the stage: "focus" without HDR, "hdr" with
// it, "align" with alignment, "resize" without, "sort" with both.
bool jobRuns(const QByteArray &stage, bool useHdr, bool useAlign)
{
    if (stage == "focus")
        return !useHdr;
    if (stage == "hdr")
        return useHdr;
    if (stage == "align")
        return useAlign;
    if (stage == "resize")
        return !useAlign;
    if (stage == "sort")
        return useHdr && useAlign;
    return true;
}

// The stages of a job with those flags, analysed: the table without the stages
// the job does not run, laid out in table order by their weights.
void planJob(JobStages &stages, bool useHdr, bool useAlign)
{
    // The weights are relative to the stages that remain. Focus without alignment keeps convert 3,
    // resize 3 and focus 88, a total of 94; HDR with alignment keeps 3 + 3 + 131 + 378 = 515.
    for (const ProgressUtil::ProgressData &stage : FilterImageStacksWorker::stageTable()) {
        if (jobRuns(stage.name, useHdr, useAlign))
            stages.add(stage.name.constData(), stage.weight);
    }
    stages.analyze();
}

QPair<int, int> jobRange(JobStages &stages, const char *name, int index = -1)
{
    const ImageStaking::StageRange r = ImageStaking::stageRange(stages, name, index);
    return {r.from, r.to};
}

void jobLog(const QString &text)
{
    CoSettings::addLog(QStringLiteral("ImageStacks"), text);
}

} // namespace

const QList<ProgressUtil::ProgressData> &FilterImageStacksWorker::stageTable()
{
    // The order of the entries is the order in which runJob works, and the ranges are laid out
    // along it. A new stage also needs a case in jobRuns, which otherwise lets it into every job.
    static const QList<ProgressUtil::ProgressData> table = {{"sort", 3},   {"convert", 3}, {"align", 131},
                                                            {"resize", 3}, {"hdr", 378},   {"focus", 88}};
    return table;
}

QMap<QString, QPair<int, int>> FilterImageStacksWorker::stageRanges(bool useHdr, bool useAlign, int progressStart,
                                                                    int progressEnd)
{
    // The start is moved by one just as in runJob, which reports progressStart + 1 before its
    // first stage. The two must stay alike for these ranges to match the real ones.
    JobStages stages(progressStart + 1, progressEnd);
    planJob(stages, useHdr, useAlign);
    QMap<QString, QPair<int, int>> ranges;
    for (const ProgressUtil::ProgressData &stage : stageTable()) {
        if (jobRuns(stage.name, useHdr, useAlign))
            ranges.insert(QString::fromLatin1(stage.name), jobRange(stages, stage.name.constData()));
    }
    return ranges;
}

FilterParamSpec FilterImageStacksWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addBool(QStringLiteral("usehdr"), false)
        .addBool(QStringLiteral("usealign"), false)
        .addValue(QStringLiteral("imageList"), qMetaTypeId<QList<QImage>>(), QVariant::fromValue(QList<QImage>()))
        .addText(QStringLiteral("path"), QString());
}

// Peak signal-to-noise ratio in decibels, higher for more similar pictures. An image that cannot
// be converted gives 0, which can never beat the starting value in sortImage.
double FilterImageStacksWorker::getPSNR(const QImage &reference, const QImage &candidate, int progressStart,
                                        int progressEnd)
{
    // Both as ARGB32: the kernel reads 32 bits a pixel of each.
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    const QImage other = candidate.convertToFormat(QImage::Format_ARGB32);
    if (ref.isNull() || other.isNull())
        return 0.0;
    double sum = 0.0;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("ImageStacksPSNR");
    req.src = ref.constBits();
    req.srcWidth = ref.width();
    req.srcHeight = ref.height();
    req.srcBytesPerLine = ref.bytesPerLine();
    runThreadWorkerY(&req, {{QStringLiteral("image"), bandAddress(&other)}, {QStringLiteral("value"), bandAddress(&sum)}},
                     true, progressStart, progressEnd);
    // Identical pixels are the most similar, not the least.
    if (sum <= 1e-10)
        return std::numeric_limits<double>::infinity();
    // The kernel delivers the total error through the address of sum, and dividing by the pixel
    // count gives the mean. With 65025 = 255 * 255 as the squared peak, a mean error of 65.025
    // gives 10 * log10(1000) = 30 dB.
    const double mse = sum / (double(ref.width()) * ref.height());
    return 10.0 * std::log10(65025.0 / mse);
}

// Builds a chain: the first shot stays first, and each next one is picked by its similarity to the
// shot placed last. Keeping the first in place matters because alignImage uses it as the
// reference.
std::vector<QImage> FilterImageStacksWorker::sortImage(const QList<QImage> &shots, int progressStart,
                                                       int progressEnd)
{
    std::vector<QImage> result;
    if (shots.isEmpty())
        return result;
    const int n = shots.size();
    JobStages stages(progressStart, progressEnd);
    stages.addEven("psnr", n - 1, 100.0);
    stages.analyze();
    result.push_back(shots.first());
    QList<QImage> remaining = shots.mid(1);
    while (!remaining.isEmpty()) {
        // Runs from 0 to n - 2, one index for each of the n - 1 planned stages.
        const int step = int(result.size()) - 1;
        const QPair<int, int> sr = jobRange(stages, "psnr", step);
        int choice = 0;
        if (remaining.size() >= 2) {
            JobStages scan(sr.first, sr.second);
            scan.addEven("psnr", remaining.size(), 100.0);
            scan.analyze();
            double best = 0.0;
            for (int i = 0; i < remaining.size(); ++i) {
                const QPair<int, int> r = jobRange(scan, "psnr", i);
                const double p = getPSNR(result.back(), remaining.at(i), r.first, r.second);
                if (p > best) {
                    choice = i;
                    // A shot above 10 dB ends the scan at once, even if a later one is closer:
                    // with 8, 12 and 30 dB the one with 12 is taken. If no value exceeds 0, choice
                    // stays 0 and the first remaining shot follows.
                    if (p > 10.0)
                        break;
                    best = p;
                }
            }
            progressChanged(sr.second);
        }
        result.push_back(remaining.takeAt(choice));
    }
    return result;
}

void FilterImageStacksWorker::cutToCommonSize(std::vector<cv::Mat> &shots)
{
    if (shots.empty())
        return;
    int rows = shots[0].rows, cols = shots[0].cols;
    for (const cv::Mat &s : shots) {
        rows = std::min(rows, s.rows);
        cols = std::min(cols, s.cols);
    }
    for (cv::Mat &s : shots) {
        // Keeps the top left corner. The clone gives the shot its own gapless memory in place of a
        // view into the larger matrix; shots that already fit are left alone.
        if (s.rows != rows || s.cols != cols)
            s = s(cv::Rect(0, 0, cols, rows)).clone();
    }
}

// The source image is ignored, as the shots come from the "imageList" parameter. The fallback flag
// is reset for each job, because alignImage sets it but never clears it.
QImage FilterImageStacksWorker::processImage(const QImage &, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    mAlignmentFellBack = false;
    try {
        return runJob(parameters, progressStart, progressEnd);
    } catch (const cv::Exception &e) {
        jobLog(QStringLiteral("The merge failed: %1").arg(QString::fromStdString(e.what())));
    } catch (const std::bad_alloc &) {
        jobLog(QStringLiteral("The merge failed: not enough memory for the shots"));
    }
    return QImage();
}

QImage FilterImageStacksWorker::runJob(const QVariantMap &parameters, int progressStart, int progressEnd)
{
    const bool useHdr = parameters.value(QStringLiteral("usehdr")).toBool();
    const bool useAlign = parameters.value(QStringLiteral("usealign")).toBool();
    const QList<QImage> list = parameters.value(QStringLiteral("imageList")).value<QList<QImage>>();
    progressChanged(progressStart + 1);
    if (list.isEmpty())
        return QImage();
    JobStages stages(progressStart + 1, progressEnd);
    planJob(stages, useHdr, useAlign);

    std::vector<QImage> shots;
    if (useHdr && useAlign) {
        const QPair<int, int> r = jobRange(stages, "sort");
        shots = sortImage(list, r.first, r.second);
    } else {
        shots.assign(list.begin(), list.end());
    }
    if (isAborted())
        return QImage();

    QPair<int, int> r = jobRange(stages, "convert");
    std::vector<cv::Mat> matrices = convertImagelist(shots, r.first, r.second);
    if (isAborted())
        return QImage();

    if (useAlign) {
        r = jobRange(stages, "align");
        matrices = alignImage(matrices, parameters, r.first, r.second);
    } else {
        // Takes no progress range, so the share planned for "resize" passes without reports of its
        // own.
        cutToCommonSize(matrices);
    }
    if (isAborted())
        return QImage();

    std::vector<QImage> merged;
    if (useHdr) {
        r = jobRange(stages, "hdr");
        merged = blendHDR(matrices, parameters, r.first, r.second);
    } else {
        r = jobRange(stages, "focus");
        merged = blendFocus(matrices, parameters, r.first, r.second);
    }
    // Keeps the whole list, of which the last entry is the merged picture. The caller gets a deep
    // copy of that entry, independent of the stored one.
    resultImages = merged;
    if (isAborted() || resultImages.empty())
        return QImage();
    progressChanged(progressEnd);
    return resultImages.back().copy();
}

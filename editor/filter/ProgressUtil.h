#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// Staged progress of a multi-stage worker: the worker's progress range is divided
// among named stages in proportion to fixed relative weights; each stage asks for
// its sub-range by name, and a stage that is skipped (its result came from the
// image cache) gives the rest of the range to the stages after it.
//
//     ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
//     progress.add("scale", 10.0);
//     progress.add("sharper", 10.0);
//     progress.analyze();
//     const auto r = progress.range("scale");   // run the stage over int(r.first) .. int(r.second)
//     progress.remove("scale", true);           // or: skip it, "sharper" gets the rest
namespace ProgressUtil {

// One stage: its name and relative weight.
struct ProgressData
{
    ProgressData(const char *name = "", double weight = 0.0) : name(name), weight(weight) {}
    QByteArray name;
    double weight = 0.0;
};

class ProgressHelper
{
public:
    explicit ProgressHelper(int start = 0, int end = 100);

    // The overall range; analyze() again afterwards.
    void setProgress(int start, int end);

    // Appends stages in order; a repeated name is appended again.
    void add(const char *name, double weight);
    void add(const QList<ProgressData> &stages);
    // count stages named name0, name1, ... of one weight.
    void addEven(const char *name, int count, double weight);
    // count stages named name0, name1, ...: stage i weighs |weight| x 2^i, or for a
    // negative weight |weight| x 2^(count - 1 - i).
    void addPower(const char *name, int count, double weight);

    // Divides the range among the stages. Without stages, or when the weights do
    // not add up to more than 0, the ranges stay as they were.
    void analyze();
    void analyze(const QList<ProgressData> &stages);

    // The range of stage name (or of name followed by index when index >= 0), which
    // becomes the current stage; (0, 0) for a stage without a computed range.
    QPair<double, double> range(const char *name, int index = -1);

    // Removes the first stage of that name; with reanalyze the stages after it share
    // the range from its start to the end.
    void remove(const char *name, bool reanalyze);
    // Removes every stage; the computed ranges stay until the next analyze().
    void clear();

    // A hook for timing the stages; reports nothing.
    void debugTime();

    QString currentStage() const { return mCurrentStage; }
    int stageCount() const { return mStages.size(); }

private:
    // Ranges of stages[from..] over from .. end, weighted by their sum.
    void _divide(int from, double position);

    QVariantMap mRanges;
    QList<ProgressData> mStages;
    int mStart = 0;
    int mEnd = 100;
    QString mCurrentStage;
    QElapsedTimer mStageTimer;
};

// A plain progress counter: value and range, and the steps of a sub-range.
struct ProgressCount
{
    ProgressCount(int start = 0, int end = 100) : value(start), start(start), end(end) {}
    // steps = to - from, step = 0.
    void setRange(int from, int to);

    int value = 0;
    int start = 0;
    int end = 100;
    int steps = 100;
    int step = 0;
};

} // namespace ProgressUtil

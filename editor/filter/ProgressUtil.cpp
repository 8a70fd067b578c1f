/*
 * Divides an overall progress range among weighted stages and hands out each stage's whole-number
 * sub-range by name. Adding stages only extends a list; the ranges are computed by analyze, so it
 * has to run before range. They sit in a map keyed by stage name, apart from the list, and so
 * outlive the removal or clearing of their stages.
 */
#include "ProgressUtil.h"

#include <cmath>

namespace ProgressUtil {

namespace {

QString stageName(const char *name, int index)
{
    QString key = QString::fromUtf8(name);
    if (index >= 0)
        key += QString::number(index);
    return key;
}

} // namespace

ProgressHelper::ProgressHelper(int start, int end) : mStart(start), mEnd(end)
{
}

void ProgressHelper::setProgress(int start, int end)
{
    mStart = start;
    mEnd = end;
}

void ProgressHelper::add(const char *name, double weight)
{
    mStages.append(ProgressData(name, weight));
}

void ProgressHelper::add(const QList<ProgressData> &stages)
{
    mStages.append(stages);
}

void ProgressHelper::addEven(const char *name, int count, double weight)
{
    for (int i = 0; i < count; ++i)
        mStages.append(ProgressData(stageName(name, i).toUtf8().constData(), weight));
}

void ProgressHelper::addPower(const char *name, int count, double weight)
{
    const double w = std::fabs(weight);
    for (int i = 0; i < count; ++i) {
        // With count 3, a weight of 1 gives 1, 2, 4 and a weight of -1 gives 4, 2, 1.
        const int power = weight >= 0 ? i : count - 1 - i;
        mStages.append(ProgressData(stageName(name, i).toUtf8().constData(), std::ldexp(w, power)));
    }
}

void ProgressHelper::_divide(int from, double position)
{
    double sum = 0;
    for (int i = from; i < mStages.size(); ++i)
        sum += mStages.at(i).weight;
    // All-zero (or negative) weights would divide by zero: the ranges stay.
    if (!(sum > 0))
        return;
    // The span is fixed before the loop moves position, which stays a double so that truncation
    // does not build up. Weights 1 and 3 over 0 to 100 give 0 to 25 and 25 to 100.
    const double span = double(mEnd) - position;
    for (int i = from; i < mStages.size(); ++i) {
        const ProgressData &stage = mStages.at(i);
        const int stageStart = qMin(int(position), mEnd);
        position = stage.weight * span / sum + position;
        // A negative weight moves position backwards; the stage then gets an empty range instead
        // of an inverted one.
        const int stageEnd = qMax(qMin(int(position), mEnd), stageStart);
        // A repeated name overwrites the earlier entry, so the last such stage's range is kept.
        mRanges.insert(QString::fromUtf8(stage.name), QVariantMap{{QStringLiteral("rate"), stage.weight},
                                                                   {QStringLiteral("start"), stageStart},
                                                                   {QStringLiteral("end"), stageEnd}});
    }
}

void ProgressHelper::analyze()
{
    if (mStages.isEmpty())
        return;
    _divide(0, mStart);
}

void ProgressHelper::analyze(const QList<ProgressData> &stages)
{
    add(stages);
    analyze();
}

QPair<double, double> ProgressHelper::range(const char *name, int index)
{
    const QString key = stageName(name, index);
    const auto it = mRanges.constFind(key);
    // An unknown name leaves the current stage and its timer as they were.
    if (it == mRanges.constEnd())
        return {0.0, 0.0};
    mCurrentStage = key;
    mStageTimer.restart();
    const QVariantMap r = it->toMap();
    return {r.value(QStringLiteral("start")).toDouble(), r.value(QStringLiteral("end")).toDouble()};
}

void ProgressHelper::remove(const char *name, bool reanalyze)
{
    const QByteArray wanted(name);
    int index = -1;
    for (int i = 0; i < mStages.size(); ++i) {
        if (mStages.at(i).name == wanted) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    mStages.removeAt(index);
    const QString key = QString::fromUtf8(wanted);
    // After the removal, index points at the stage that followed; when the last stage went,
    // nothing is left to divide.
    if (!reanalyze || !mRanges.contains(key) || index >= mStages.size())
        return;
    // The removed stage's entry stays; the stages before it keep theirs.
    _divide(index, mRanges.value(key).toMap().value(QStringLiteral("start")).toInt());
}

void ProgressHelper::clear()
{
    mStages.clear();
}

void ProgressHelper::debugTime()
{
}

void ProgressCount::setRange(int from, int to)
{
    steps = to - from;
    step = 0;
}

} // namespace ProgressUtil

/*
 * Keeps an ordered list of levels and a selected index that is stored unchecked. Access by index
 * checks the range first and ignores a bad index or answers with a neutral value, so a selection
 * may be set before its levels are added.
 */
#include "FilterWorkerPreset.h"

void FilterWorkerPreset::addLevel(int value, const QString &name, const QString &longName)
{
    mLevels.append(Level{name, longName, value, true});
}

void FilterWorkerPreset::addSeparator()
{
    // The current count is the index the next level will get: after three levels the separator
    // stands before index 3.
    mSeparators.insert(mLevels.size());
}

void FilterWorkerPreset::setDefaultLevel(int index)
{
    mDefaultLevel = index;
    mLevel = index;
}

int FilterWorkerPreset::level() const
{
    // With six levels an index of 9 gives 5; with none the upper bound is -1, which the next step
    // lifts to 0.
    int level = qMin(mLevel, mLevels.size() - 1);
    return qMax(level, 0);
}

int FilterWorkerPreset::value() const
{
    return _inRange(mLevel) ? mLevels.at(mLevel).value : 0;
}

QString FilterWorkerPreset::name(bool useLongName) const
{
    return levelName(mLevel, useLongName);
}

QString FilterWorkerPreset::levelName(int index, bool useLongName) const
{
    if (!_inRange(index))
        return QString();
    const Level &l = mLevels.at(index);
    return useLongName && !l.longName.isEmpty() ? l.longName : l.name;
}

int FilterWorkerPreset::levelValue(int index) const
{
    return _inRange(index) ? mLevels.at(index).value : 0;
}

void FilterWorkerPreset::setLevelName(int index, const QString &name, const QString &longName)
{
    if (!_inRange(index))
        return;
    mLevels[index].name = name;
    mLevels[index].longName = longName;
}

void FilterWorkerPreset::setLevelValue(int index, int value)
{
    if (_inRange(index))
        mLevels[index].value = value;
}

void FilterWorkerPreset::setLevelEnabled(int index, bool enabled)
{
    if (_inRange(index))
        mLevels[index].enabled = enabled;
}

bool FilterWorkerPreset::levelEnabled(int index) const
{
    return _inRange(index) && mLevels.at(index).enabled;
}

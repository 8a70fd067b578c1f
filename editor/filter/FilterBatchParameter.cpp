#include "FilterBatchParameter.h"

FilterBatchParameter::FilterBatchParameter(const QString &name, const QString &displayName)
    : mName(name), mDisplayName(displayName)
{
}

bool FilterBatchParameter::isGroupEnabled() const
{
    return mGroup ? mGroup->isChanged() : true;
}

// ------------------------------------------------------------------ check

FilterBatchCheckParameter::FilterBatchCheckParameter(const QString &name, const QString &displayName,
                                                     bool defaultValue, int pos)
    : FilterBatchParameter(name, displayName), mDefaultValue(defaultValue), mPos(pos)
{
}

void FilterBatchCheckParameter::saveValue(QVariantMap &map) const
{
    map.insert(name(), mValue);
}

void FilterBatchCheckParameter::restoreValue(const QVariantMap &map)
{
    const auto it = map.constFind(name());
    if (it == map.constEnd())
        reset();
    else
        mValue = it.value().toBool();
}

bool FilterBatchCheckParameter::isChanged() const
{
    if (!isGroupEnabled())
        return false;
    return mValue != mDefaultValue;
}

// ------------------------------------------------------------------ combo

FilterBatchComboParameter::FilterBatchComboParameter(const QString &name, const QString &displayName,
                                                     const QList<Entry> &entries)
    : FilterBatchParameter(name, displayName), mEntries(entries)
{
}

QVariant FilterBatchComboParameter::value() const
{
    if (mIndex < 0 || mIndex >= mEntries.size())
        return QVariant();
    return mEntries.at(mIndex).second;
}

void FilterBatchComboParameter::setValue(const QVariant &v)
{
    mIndex = 0;
    for (int i = 1; i < mEntries.size(); ++i) {
        if (mEntries.at(i).second == v) {
            mIndex = i;
            return;
        }
    }
}

void FilterBatchComboParameter::saveValue(QVariantMap &map) const
{
    const QVariant v = value();
    if (v.isValid() && !v.isNull())
        map.insert(name(), v);
}

void FilterBatchComboParameter::restoreValue(const QVariantMap &map)
{
    const auto it = map.constFind(name());
    if (it == map.constEnd())
        reset();
    else
        setValue(it.value());
}

bool FilterBatchComboParameter::isChanged() const
{
    if (!isGroupEnabled())
        return false;
    return mIndex != 0;
}

// ------------------------------------------------------------------ slider

FilterBatchSliderParameter::FilterBatchSliderParameter(const QString &name, const QString &displayName,
                                                       int minValue, int center, int maxValue, int defaultValue)
    : FilterBatchParameter(name, displayName),
      mMinValue(minValue),
      mMaxValue(maxValue),
      mDefaultValue(defaultValue),
      mValue(defaultValue)
{
    if (minValue < center && center < maxValue)
        mCenterValues.append(center);
}

int FilterBatchSliderParameter::_bounded(int value) const
{
    return qMax(mMinValue, qMin(value, mMaxValue));
}

void FilterBatchSliderParameter::setValue(int value)
{
    mValue = _bounded(value);
}

void FilterBatchSliderParameter::saveValue(QVariantMap &map) const
{
    map.insert(name(), mValue);
}

void FilterBatchSliderParameter::restoreValue(const QVariantMap &map)
{
    const auto it = map.constFind(name());
    if (it == map.constEnd())
        reset();
    else
        mValue = _bounded(it.value().toInt());
}

bool FilterBatchSliderParameter::isChanged() const
{
    if (!isGroupEnabled())
        return false;
    return mValue != mDefaultValue;
}

// ------------------------------------------------------------------ group

FilterBatchGroupParameter::FilterBatchGroupParameter(const QString &name, const QString &displayName,
                                                     const QList<FilterBatchParameter *> &parameters)
    : FilterBatchCheckParameter(name, displayName, false, -1), mParameters(parameters)
{
    for (FilterBatchParameter *p : parameters) {
        if (p)
            p->setGroupParameter(this);
    }
}

// ------------------------------------------------------------------ separator

FilterBatchSeparatorParameter::FilterBatchSeparatorParameter() : FilterBatchParameter(QString(), QString())
{
}

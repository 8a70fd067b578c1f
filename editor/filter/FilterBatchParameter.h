#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class FilterBatchGroupParameter;

// How the batch editor shows, stores and restores one parameter of a worker.
// type(): 0 none, 1 check, 2 combo, 3 slider, 4 group, 5 separator.
class FilterBatchParameter
{
public:
    FilterBatchParameter(const QString &name, const QString &displayName);
    virtual ~FilterBatchParameter() = default;

    virtual int type() const { return 0; }
    virtual void reset() = 0;
    virtual void saveValue(QVariantMap &map) const = 0;
    virtual void restoreValue(const QVariantMap &map) = 0;
    // The value differs from its default and counts (its group, if any, is on).
    virtual bool isChanged() const = 0;

    QString name() const { return mName; }
    QString displayName() const { return mDisplayName; }
    FilterBatchGroupParameter *groupParameter() const { return mGroup; }
    void setGroupParameter(FilterBatchGroupParameter *group) { mGroup = group; }
    // The group's isChanged(), or true without a group.
    bool isGroupEnabled() const;

private:
    QString mName;
    QString mDisplayName;
    FilterBatchGroupParameter *mGroup = nullptr;
};

// A check box. pos: -1 a row of its own, 0 a new row, otherwise beside the previous.
class FilterBatchCheckParameter : public FilterBatchParameter
{
public:
    FilterBatchCheckParameter(const QString &name, const QString &displayName, bool defaultValue, int pos);

    int type() const override { return 1; }
    void reset() override { mValue = mDefaultValue; }
    void saveValue(QVariantMap &map) const override;
    void restoreValue(const QVariantMap &map) override;
    bool isChanged() const override;

    int pos() const { return mPos; }
    bool value() const { return mValue; }
    void setValue(bool value) { mValue = value; }
    bool defaultValue() const { return mDefaultValue; }

private:
    bool mValue = false;
    bool mDefaultValue = false;
    int mPos = -1;
};

// A combo box of (text, value) entries; a null value is a separator line, and
// entry 0 by convention leaves the filter unchanged.
class FilterBatchComboParameter : public FilterBatchParameter
{
public:
    using Entry = QPair<QString, QVariant>;
    FilterBatchComboParameter(const QString &name, const QString &displayName, const QList<Entry> &entries);

    int type() const override { return 2; }
    void reset() override { mIndex = 0; }
    void saveValue(QVariantMap &map) const override;
    void restoreValue(const QVariantMap &map) override;
    bool isChanged() const override;

    QList<Entry> valueList() const { return mEntries; }
    int index() const { return mIndex; }
    // Invalid when the index is out of range.
    QVariant value() const;
    // Selects the first entry from 1 on whose value equals v, else entry 0.
    void setValue(const QVariant &v);

private:
    QList<Entry> mEntries;
    int mIndex = 0;
};

class FilterBatchSliderParameter : public FilterBatchParameter
{
public:
    FilterBatchSliderParameter(const QString &name, const QString &displayName, int minValue, int center,
                               int maxValue, int defaultValue);

    int type() const override { return 3; }
    void reset() override { mValue = mDefaultValue; }
    void saveValue(QVariantMap &map) const override;
    void restoreValue(const QVariantMap &map) override;
    bool isChanged() const override;

    int value() const { return mValue; }
    int minValue() const { return mMinValue; }
    int maxValue() const { return mMaxValue; }
    int defaultValue() const { return mDefaultValue; }
    // Clamped to minValue..maxValue.
    void setValue(int value);
    QVector<int> centerValues() const { return mCenterValues; }
    void setCenterValues(const QVector<int> &values) { mCenterValues = values; }
    QString sliderStyle() const { return mSliderStyle; }
    void setSliderStyle(const QString &style) { mSliderStyle = style; }
    QString sliderSuffix() const { return mSliderSuffix; }
    void setSliderSuffix(const QString &suffix) { mSliderSuffix = suffix; }

private:
    int _bounded(int value) const;

    int mMinValue;
    int mMaxValue;
    int mDefaultValue;
    int mValue;
    QVector<int> mCenterValues;
    QString mSliderStyle;
    QString mSliderSuffix;
};

// A check box that enables its member parameters. It refers to them without owning
// them: the worker's list holds the members beside the group.
class FilterBatchGroupParameter : public FilterBatchCheckParameter
{
public:
    FilterBatchGroupParameter(const QString &name, const QString &displayName,
                              const QList<FilterBatchParameter *> &parameters);

    int type() const override { return 4; }
    QList<FilterBatchParameter *> parameterList() const { return mParameters; }

private:
    QList<FilterBatchParameter *> mParameters;
};

class FilterBatchSeparatorParameter : public FilterBatchParameter
{
public:
    FilterBatchSeparatorParameter();

    int type() const override { return 5; }
    void reset() override {}
    void saveValue(QVariantMap &) const override {}
    void restoreValue(const QVariantMap &) override {}
    bool isChanged() const override { return false; }
};

#pragma once

#include <QList>
#include <QSet>
#include <QSize>
#include <QString>

// The ordered preset levels of one worker ("1" to "6", "25%" ...), with a default
// and a selected level and optional menu separators between levels. The worker
// turns the selected level into an ActionProperty (presetActionProperty).
class FilterWorkerPreset
{
public:
    FilterWorkerPreset() = default;
    virtual ~FilterWorkerPreset() = default;

    void addLevel(int value, const QString &name, const QString &longName = QString());
    // A separator before the next level to be added.
    void addSeparator();
    bool hasSeparator(int index) const { return mSeparators.contains(index); }

    // Sets the default and the selected level.
    void setDefaultLevel(int index);
    void reset() { mLevel = mDefaultLevel; }
    // Stored as given; level() clamps, value() and name() do not.
    void setLevel(int index) { mLevel = index; }
    int level() const;
    int defaultLevel() const { return mDefaultLevel; }
    int value() const;
    QString name(bool useLongName) const;

    QString levelName(int index, bool useLongName) const;
    int levelValue(int index) const;
    int count() const { return mLevels.size(); }
    void setLevelName(int index, const QString &name, const QString &longName);
    void setLevelValue(int index, int value);
    void setLevelEnabled(int index, bool enabled);
    bool levelEnabled(int index) const;

    QSize imageSize() const { return mImageSize; }
    void setImageSize(const QSize &size) { mImageSize = size; }

private:
    struct Level
    {
        QString name;
        QString longName;
        int value = 0;
        bool enabled = true;
    };
    bool _inRange(int index) const { return index >= 0 && index < mLevels.size(); }

    int mLevel = 0;
    int mDefaultLevel = 0;
    QList<Level> mLevels;
    QSet<int> mSeparators;
    QSize mImageSize{0, 0};
};

#pragma once

#include <QObject>

// The repeatable random source of the image-tip brush: one table of 10000 values
// in 0 … 2147483647, the same in every build and process, and a cursor per
// instance. A replay that restarts the cursor and draws in the same order gets the
// same numbers as the live stroke did.
class BrushDrawRandom : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTableSize = 10000;
    static constexpr int kRandomMax = 2147483647;

    explicit BrushDrawRandom(QObject *parent = nullptr);

    void resetRandom();
    // The value at the cursor; the cursor then moves on, from the last entry back
    // to the first.
    int getRandom();
    int position() const { return mRandomPos; }

    // The shared table, built on first use (safe from several threads at once).
    static const int *table();

private:
    const int *mRandomBuf;
    int mRandomPos = 0;
};

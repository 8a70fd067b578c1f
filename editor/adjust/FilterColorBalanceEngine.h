#pragma once

// A control point of a strength table: input x, output y.
struct _ColorValue
{
    int x;
    int y;
};

// Colour balance of one channel value by table: for each range (0 shadows,
// 1 midtones, 2 highlights) and direction (d = 2 × range, plus 1 for a positive
// shift) a reference curve P_d, the output of every input at full strength, and a
// strength table T_d, the output of mid-grey (128) at each strength 0 .. 100. The
// reference curves are process-wide constants computed once and only read after.
class FilterColorBalanceEngine
{
public:
    FilterColorBalanceEngine();

    // One range and direction applied to value (0..255); shift is limited to
    // -100 .. 100, the result to 0 .. 255.
    int getValue(int shift, int value, int range) const;
    // The three shifts of one channel (shadows, midtones, highlights) applied to
    // value in the order that keeps negative shifts first.
    int getValue(const int *shifts, int value) const;
    // buf[0 .. len] from the control points (x rising, the first at 0, the last at
    // len or beyond) by straight segments, each entry rounded to the nearest level.
    static void makeBuf(const _ColorValue *points, unsigned char *buf, int len);

    // The reference curve and the strength table of d (0 .. 5).
    static const unsigned char *curve(int d);
    const unsigned char *strength(int d) const { return mStrength[d]; }

private:
    unsigned char mStrength[6][101];
};

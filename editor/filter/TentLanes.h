#pragma once

#include <QImage>

// The fractional tent blur of ImageUtil on 8-bit images, 64 lines at a time: a
// block of rows is turned so that the steps of its lines lie side by side (a block
// of columns already does), and one vector loop moves the running sums of all 64.
// Every result is the one the line-by-line blur gives.
namespace TentLanes {

// Lines per block of the lane layout.
constexpr int kLanes = 64;

// The n steps of kLanes rows turned into lanes: step t of rows[l] at
// lanes[t * kLanes + l].
void gatherRows(const uchar *const *rows, int n, uchar *lanes);

// Back the other way: lanes[t * kLanes + l] into rows[l][t], for the first count
// rows (the lanes past them are dropped).
void scatterRows(const uchar *lanes, int n, int count, uchar *const *rows);

// Whether the running sums of radius r (whole samples) fit the lanes' 32 bits.
bool fits(int r);

// Rows, then columns (then the table, when given, with 0 kept 0) of the first
// byte of every pixel of an 8-bit image, in place, the blocks of a large image
// side by side over the cores. r = ceil(R), f = r - R and D the sum of the
// weights, as ImageUtil's line blur takes them.
void blurBytes(QImage &image, int r, float f, float D, const unsigned char *table);

} // namespace TentLanes

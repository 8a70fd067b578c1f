#pragma once

#include <QPoint>
#include <QVector>

class QImage;

// The corners of the outlines in the low-poly filter's edge image: the SUSAN corner
// detector in its reference form (37-pixel circular mask, brightness threshold 30,
// geometric threshold, centre-of-gravity and direction tests, 7 x 7 non-maximum
// suppression) on the byte at offset 2 of each 32-bit pixel. Any thread.
namespace LowPolyCorners {

// At most this many corners, the first in scan order.
constexpr int kMaxCorners = 15000;

// The corners of a 32-bit image in scan order (rows top to bottom, then columns);
// none within 5 pixels of the border, none in an image under 11 pixels a side.
QVector<QPoint> detect(const QImage &image);

} // namespace LowPolyCorners

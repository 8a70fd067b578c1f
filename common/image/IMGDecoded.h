#pragma once

#include <QImage>
#include <QSize>

namespace IMG
{

// What one of the image layer's own format readers gives for a read, whole or
// reduced: the picture and the verdict on the file.
struct Decoded {
    // Null when the file does not read, or when the read was refused.
    QImage image;
    // The picture's size as the file states it; invalid when the file does not open.
    QSize size;
    // Part of the data was missing or wrong: what was there is in image, the rest
    // left blank.
    bool damaged = false;
    // The read would have held more than the byte budget it was given: nothing was
    // decoded (a preview says the picture is too large to preview).
    bool refused = false;
    // Pages or frames the file holds.
    int frames = 1;

    // Whether a read at target of the picture of this size (set from the header) may
    // go on: not for a target above it or empty, nor, marked refused, when the read
    // would hold more than workBytes allows of budget (0: no bound).
    bool admits(const QSize &target, qint64 workBytes, qint64 budget)
    {
        if (target.width() < 1 || target.height() < 1 || target.width() > size.width()
            || target.height() > size.height())
            return false;
        refused = budget > 0 && workBytes > budget;
        return !refused;
    }
};

} // namespace IMG

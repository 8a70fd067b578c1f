/*
 * Computes window rectangles from plain sizes, without touching a widget or keeping state. Both
 * functions measure the chrome, which is what the window takes beyond the video area, scale the
 * video by its ratio to fit the available area, and add the chrome back. fit() centres the result
 * in that area, while turn() keeps the present centre as far as the edges allow.
 */
#include "VideoPlayGeometry.h"

#include <QtGlobal>

#include <cmath>

namespace VideoPlayGeometry {

namespace {
// A window narrower than this would not hold the control bar.
constexpr int kMinVideoWidth = 320;
}

FitResult fit(const FitInput &in)
{
    const int chromeW = in.frame.width() - in.renderer.width();
    const int chromeH = in.frame.height() - in.renderer.height();
    const int frameW = in.frame.width() - in.client.width();
    const int frameH = in.frame.height() - in.client.height();
    const QRect &a = in.available;
    const int vw = in.source.width();
    const int vh = in.source.height();

    // Without a usable picture these sizes and ratio 0 stand: the narrowest video width, no video
    // height, and both screen limits below are skipped.
    int w = chromeW + kMinVideoWidth;
    int h = chromeH;
    double ratio = 0;
    if (vw > 0 && vh > 0) {
        const double r = in.displayAspectRatio > 0 ? in.displayAspectRatio : in.sourceAspectRatio;
        const double f = double(vw) / vh;
        int dw = vw;
        int dh = vh;
        if (r == 0) {
            ratio = f;
        } else {
            ratio = r;
            if (f > r) {
                // The correction shrinks one side and leaves the other: 720x480 shown at 1.25
                // becomes 600x480. A difference of one pixel counts as rounding and is ignored.
                const int candidate = int(vh * r);
                if (std::abs(candidate - vw) > 1)
                    dw = candidate;
            } else if (f < r) {
                const int candidate = int(vw / r);
                if (std::abs(candidate - vh) > 1)
                    dh = candidate;
            }
        }
        if (in.rotation % 180 != 0) {
            std::swap(dw, dh);
            ratio = 1.0 / ratio;
        }
        if (dw >= 1 && dh >= 1 && ratio > 0) {
            w = chromeW + (dw < kMinVideoWidth ? kMinVideoWidth : dw);
            h = chromeH + dh;
        } else {
            ratio = 0;
        }
    }
    if (ratio > 0 && w > a.width()) {
        w = a.width();
        h = chromeH + int((a.width() - chromeW) / ratio);
    }
    // Comes after the width limit, which changes the height. With 80 of chrome height and a
    // 1920x1040 area, a 1920x1080 video asks for 1160, gets 1040, and its width drops to int(1.777
    // * 960) = 1706.
    if (ratio > 0 && h > a.height()) {
        h = a.height();
        w = chromeW + int(ratio * (a.height() - chromeH));
    }

    FitResult out;
    out.minimum = QSize(chromeW + qMin(w, kMinVideoWidth) - frameW, chromeH - frameH);
    out.frame = QRect(a.left() + (a.width() - w) / 2, a.top() + (a.height() - h) / 2, w, h);
    out.client = out.frame.marginsRemoved(in.margins);
    out.renderer = QSize(w - chromeW, h - chromeH);
    return out;
}

TurnResult turn(const TurnInput &in)
{
    const int fw = in.frame.width();
    const int fh = in.frame.height();
    const int rw = in.renderer.width();
    const int rh = in.renderer.height();
    const int chromeW = fw - rw;
    const int chromeH = fh - rh;
    const QRect &a = in.available;
    const int cx = (in.frame.left() + in.frame.right()) / 2;
    const int cy = (in.frame.top() + in.frame.bottom()) / 2;
    const double q = rw > 0 ? double(rh) / rw : 1.0;

    int nw = rh;
    int nh = rw;
    if (nw + chromeW > a.width()) {
        nw = a.width() - chromeW;
        nh = int(nw / q);
    }
    // With 40 of chrome height and a 1920x1040 area, a 1600x900 video turns to 900x1600, is cut to
    // 1000 high and becomes int(0.5625 * 1000) = 562 wide.
    if (nh + chromeH > a.height()) {
        nh = a.height() - chromeH;
        nw = int(q * nh);
    }
    const int w = nw + chromeW;
    const int h = nh + chromeH;
    int x = qMax(cx - w / 2, a.left());
    int y = qMax(cy - h / 2, a.top());
    // The window may reach the area's last column and row, not one beyond.
    if (x + w > a.left() + a.width())
        x = a.left() + a.width() - w;
    if (y + h > a.top() + a.height())
        y = a.top() + a.height() - h;

    TurnResult out;
    const int mw = in.minimum.width();
    const int mh = in.minimum.height();
    out.minimum = QSize(qMin(w, mh), w < mh ? mw : qMin(h, mw));
    // A centre one pixel off (from the halving) goes back onto the old centre.
    const int ncx = (x + x + w - 1) / 2;
    const int ncy = (y + y + h - 1) / 2;
    // For an old centre of 399 and a new width of 400, x starts at 199 and the centre comes out as
    // 398, so x moves to 200. Larger differences come from the screen limits and stay.
    if (std::abs(ncx - cx) == 1)
        x += cx - ncx;
    if (std::abs(ncy - cy) == 1)
        y += cy - ncy;
    out.frame = QRect(x, y, w, h);
    out.client = out.frame.marginsRemoved(in.margins);
    return out;
}

} // namespace VideoPlayGeometry

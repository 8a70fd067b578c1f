/*
 * Holds the newest picture and the display settings of a video widget, and works out where and in
 * what colours to draw it. Frames enter through postFrame, which stores them under mMutex and
 * queues a refresh() on the widget's thread. The widget classes then paint from currentFrame(),
 * displayRect(), totalRotation() and colorMatrix(). The mutex covers just the frame and the
 * pending flag, so the other settings must be changed on the thread that paints.
 */
#include "VideoOutput.h"

#include "VideoOutputWidgets.h"

#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QWidget>

#include <cmath>

VideoOverlay::~VideoOverlay() = default;
VideoOutput::~VideoOutput() = default;

namespace {
// A default for callers to read: create() does not look at it, so a caller passes preferOpenGL()
// on as the argument.
bool gPreferOpenGL = true;
}

bool VideoOutput::preferOpenGL()
{
    return gPreferOpenGL;
}

void VideoOutput::setPreferOpenGL(bool prefer)
{
    gPreferOpenGL = prefer;
}

bool VideoOutput::canUseOpenGL()
{
    // The probe runs once and its answer is kept for the life of the process. Making the context
    // current on a real surface matters, because a context can be created and still not be usable.
    static const bool usable = [] {
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return false;
        context.doneCurrent();
        return true;
    }();
    return usable;
}

VideoOutput *VideoOutput::create(bool preferOpenGL, QWidget *parent)
{
    if (preferOpenGL && canUseOpenGL())
        return new GLVideoOutput(parent);
    return new RasterVideoOutput(parent);
}

void VideoOutput::postFrame(const MediaFrame &frame)
{
    {
        QMutexLocker lock(&mMutex);
        mFrame = frame;
        if (mRefreshPending)
            return;
        mRefreshPending = true;
    }
    // One repaint waits at a time; it shows whatever frame is newest by then.
    QPointer<QWidget> target(widget());
    QMetaObject::invokeMethod(
        widget(),
        [this, target] {
            if (!target)
                return;
            {
                // The flag is cleared before the repaint is asked for, so a frame posted from here
                // on queues a repaint of its own. Cleared afterwards, such a frame could stay
                // unshown.
                QMutexLocker lock(&mMutex);
                mRefreshPending = false;
            }
            refresh();
        },
        Qt::QueuedConnection);
}

MediaFrame VideoOutput::currentFrame() const
{
    QMutexLocker lock(&mMutex);
    return mFrame;
}

void VideoOutput::clearFrame()
{
    {
        QMutexLocker lock(&mMutex);
        mFrame = MediaFrame();
    }
    refresh();
}

void VideoOutput::setOverlay(VideoOverlay *overlay)
{
    mOverlay = overlay;
    refresh();
}

void VideoOutput::setOrientation(int degrees)
{
    // Brings any angle to a quarter turn from 0 to 270: -90 gives 270, 450 gives 90, and 100 is
    // cut down to 90.
    mOrientation = ((degrees % 360) + 360) % 360 / 90 * 90;
    refresh();
}

void VideoOutput::setOutAspectRatioMode(AspectRatioMode mode)
{
    mAspectMode = mode;
    refresh();
}

void VideoOutput::setRegionOfInterest(const QRect &rect)
{
    mRegion = rect;
    refresh();
}

QSize VideoOutput::videoFrameSize() const
{
    return currentFrame().size();
}

double VideoOutput::sourceAspectRatio() const
{
    const QSize s = videoFrameSize();
    return s.height() > 0 ? double(s.width()) / s.height() : 0.0;
}

QSize VideoOutput::rendererSize() const
{
    return const_cast<VideoOutput *>(this)->widget()->size();
}

void VideoOutput::resizeRenderer(const QSize &size)
{
    widget()->resize(size);
}

bool VideoOutput::setBrightness(qreal value)
{
    mBrightness = qBound(-1.0, double(value), 1.0);
    refresh();
    return true;
}

bool VideoOutput::setContrast(qreal value)
{
    mContrast = qBound(-1.0, double(value), 1.0);
    refresh();
    return true;
}

bool VideoOutput::setHue(qreal value)
{
    mHue = qBound(-1.0, double(value), 1.0);
    refresh();
    return true;
}

bool VideoOutput::setSaturation(qreal value)
{
    mSaturation = qBound(-1.0, double(value), 1.0);
    refresh();
    return true;
}

int VideoOutput::totalRotation() const
{
    return (currentFrame().rotation() + mOrientation) % 360;
}

QRect VideoOutput::displayRect(const QSize &area) const
{
    const MediaFrame frame = currentFrame();
    QSize source = mRegion.isEmpty() ? frame.size() : mRegion.size();
    if (source.isEmpty() || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    if (totalRotation() % 180 != 0)
        source.transpose();
    if (mAspectMode == RendererAspectRatio)
        return QRect(QPoint(0, 0), area);
    // The largest size with the picture's proportions, centred. A 1920 x 1080 picture in 800 x 800
    // becomes 800 x 450 at (0, 175); turned by 90 degrees it becomes 450 x 800 at (175, 0).
    const QSize fitted = source.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

void VideoOutput::colorMatrix(float out[12]) const
{
    QMatrix4x4 m;
    // Saturation: towards or away from the grey of the same luma.
    const float s = float(1.0 + mSaturation);
    const float lr = 0.2126f, lg = 0.7152f, lb = 0.0722f;
    // With s = 1 this is the identity; with s = 0 the three rows are equal, so red, green and blue
    // all become the luma.
    const QMatrix4x4 saturation((1 - s) * lr + s, (1 - s) * lg, (1 - s) * lb, 0, //
                                (1 - s) * lr, (1 - s) * lg + s, (1 - s) * lb, 0, //
                                (1 - s) * lr, (1 - s) * lg, (1 - s) * lb + s, 0, //
                                0, 0, 0, 1);
    // Hue: a turn about the grey axis, up to half a turn either way.
    const float angle = float(mHue * M_PI);
    const float c = std::cos(angle), n = std::sin(angle);
    const float k = 1.0f / 3.0f, q = std::sqrt(k);
    // Each row adds up to 1, so greys come out unchanged whatever the angle.
    const QMatrix4x4 hue(c + (1 - c) * k, k * (1 - c) - q * n, k * (1 - c) + q * n, 0, //
                         k * (1 - c) + q * n, c + k * (1 - c), k * (1 - c) - q * n, 0, //
                         k * (1 - c) - q * n, k * (1 - c) + q * n, c + k * (1 - c), 0, //
                         0, 0, 0, 1);
    // Contrast about mid-grey, then brightness as an offset.
    const float g = float(1.0 + mContrast);
    const float b = float(mBrightness);
    // The offset keeps 0.5 in place: with g = 1.5 it is -0.25, and 0.5 * 1.5 - 0.25 is 0.5 again.
    const QMatrix4x4 contrast(g, 0, 0, 0.5f * (1 - g) + b, //
                              0, g, 0, 0.5f * (1 - g) + b, //
                              0, 0, g, 0.5f * (1 - g) + b, //
                              0, 0, 0, 1);
    // The rightmost matrix acts first: saturation, then hue, then contrast and brightness. Another
    // order gives other colours.
    m = contrast * hue * saturation;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out[row * 4 + col] = m(row, col);
}

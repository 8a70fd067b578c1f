#pragma once

#include "MediaFrame.h"

#include <QMutex>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

// Something drawn over the picture of a video output (the on-screen text).
class VideoOverlay
{
public:
    virtual ~VideoOverlay();
    virtual void paint(QPainter &painter, const QRect &rect) = 0;
};

// Where a player's pictures are shown: a widget that keeps the last frame it was
// given and draws it turned, fitted and colour-adjusted, with an overlay on top.
// postFrame may be called from any thread; everything else is for the GUI thread.
class VideoOutput
{
public:
    enum Kind { OpenGL = 0, Raster = 1 };
    // 0 fills the whole widget, 1 keeps the picture's proportions.
    enum AspectRatioMode { RendererAspectRatio = 0, VideoAspectRatio = 1 };

    virtual ~VideoOutput();

    // An OpenGL output when a context can be made (and preferOpenGL), otherwise a
    // raster one; null only when neither can be made.
    static VideoOutput *create(bool preferOpenGL = true, QWidget *parent = nullptr);
    static bool canUseOpenGL();
    // Whether outputs made without saying prefer OpenGL (true unless set otherwise).
    static bool preferOpenGL();
    static void setPreferOpenGL(bool prefer);

    virtual Kind kind() const = 0;
    virtual QWidget *widget() = 0;
    // Whether the output takes the decoder's planes (and converts them itself).
    bool wantsPlanes() const { return kind() == OpenGL; }

    // Keeps the frame as the one to show and schedules a repaint on the GUI thread.
    void postFrame(const MediaFrame &frame);
    MediaFrame currentFrame() const;
    void clearFrame();

    void setOverlay(VideoOverlay *overlay);
    VideoOverlay *overlay() const { return mOverlay; }

    // The user's turn in degrees, added to the clip's own; kept in 0 to 359.
    int orientation() const { return mOrientation; }
    void setOrientation(int degrees);
    AspectRatioMode outAspectRatioMode() const { return mAspectMode; }
    void setOutAspectRatioMode(AspectRatioMode mode);
    // The part of the frame to show, in frame pixels; empty for the whole frame.
    void setRegionOfInterest(const QRect &rect);
    QRect regionOfInterest() const { return mRegion; }

    // Size of the last frame as stored, and its width over its height (0 without one).
    QSize videoFrameSize() const;
    double sourceAspectRatio() const;
    QSize rendererSize() const;
    void resizeRenderer(const QSize &size);

    // Colour adjustments in -1 to 1; both outputs apply them, so these always take them.
    bool setBrightness(qreal value);
    bool setContrast(qreal value);
    bool setHue(qreal value);
    bool setSaturation(qreal value);
    qreal brightness() const { return mBrightness; }
    qreal contrast() const { return mContrast; }
    qreal hue() const { return mHue; }
    qreal saturation() const { return mSaturation; }

    // Where the frame lands in a widget of the given size, honouring the turn and
    // the aspect mode.
    QRect displayRect(const QSize &area) const;
    // The total turn of the current frame: the clip's and the user's.
    int totalRotation() const;
    // The RGB colour matrix (row-major 3 x 4, the last column an offset in 0 to 1)
    // of the adjustments; the identity when none is set.
    void colorMatrix(float out[12]) const;

protected:
    VideoOutput() = default;
    // The frame or a setting changed; the widget repaints.
    virtual void refresh() = 0;

private:
    mutable QMutex mMutex;
    MediaFrame mFrame;
    bool mRefreshPending = false;
    VideoOverlay *mOverlay = nullptr;
    int mOrientation = 0;
    AspectRatioMode mAspectMode = VideoAspectRatio;
    QRect mRegion;
    qreal mBrightness = 0, mContrast = 0, mHue = 0, mSaturation = 0;
};

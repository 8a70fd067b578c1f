#pragma once

#include "IMGDecoded.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSize>

#include <memory>

class QIODevice;

namespace IMG {

// The frames of an animated GIF kept as the file stores them (each frame's
// compressed rectangle with its palette, transparency and disposal) and composed
// on the logical screen only when one is asked for. A frame costs about its
// compressed size; composed screens are kept for the last few frames asked for and
// at spaced frames, within a fixed budget, so that a walk forwards composes each
// frame once and a jump composes a few. The screens composed are held to the same
// budget: a screen above kMaxCanvasPixels is composed, and its frames given, at
// the size fitted() gives it, each pixel the average of the screen area it stands
// for, a screen pixel on the edge of two counted in each by its part in it, as the
// readers' BoxReducer weighs them (a frame drawing part of the area mixes in by the
// share it draws, over what the pixel showed). Implicitly shared; frame() may be
// called from any thread.
class GifAnimation
{
public:
    // One image of the file as the block walk finds it.
    struct Block
    {
        int delay = 0;       // ms, 0 without a graphic control block
        int disposal = 0;    // what becomes of the frame's rectangle after it
        int transparent = -1;
        qint64 descriptor = 0; // offset of the image descriptor
        qint64 end = 0;        // offset just past the image data
        bool cut = false;      // the data ends inside the image's picture data
    };
    // The images of a GIF in order, at most maxFrames, without decoding any: the walk
    // stops at the trailer or the first block that does not parse. screenEnd, when
    // given, receives the offset past the screen descriptor and global palette (-1
    // when the data is no GIF); found, when given, the number of images the walk
    // finds, those past maxFrames included; cut, whether the data ends inside one of
    // the first maxFrames images (which is not among them, unless it is the first
    // image and the data reaches its picture data: it is then the one block, marked
    // cut); loops, the repeats the file's looping block asks for (loopCount()).
    static QList<Block> walkBlocks(QIODevice *device, int maxFrames, qint64 *screenEnd = nullptr,
                                   int *found = nullptr, bool *cut = nullptr, int *loops = nullptr);

    // The most pixels a screen is composed at: three screens of them (the screen
    // before a frame, the frame, one frame kept) make the budget of the screens kept.
    static constexpr qint64 kMaxCanvasPixels = qint64(1) << 24;
    // size, or when it has more than kMaxCanvasPixels the largest size of its aspect
    // within them (each side at least 1).
    static QSize fitted(const QSize &size);

    GifAnimation() = default;
    // Opens the GIF, keeping its bytes: null when it is no GIF, its first frame's
    // rectangle does not read or lies off the screen, or its screen is larger than
    // maxScreenPixels (when above 0). Its frames are given at the screen fitted().
    static GifAnimation open(const QString &path, int maxFrames, qint64 maxScreenPixels);
    static GifAnimation fromData(const QByteArray &bytes, int maxFrames, qint64 maxScreenPixels);

    // The GIF reader of still pictures ("gif"): the first frame of the file at the
    // device's position, composed at the size the request asks (fitted()) as frame()
    // composes it, with the images the file holds and whether the first is damaged.
    // Its buffers (the screen descriptor and first image of the file, the canvas, the
    // rows and sums of its decode, its tables) come from the request's hold; a read
    // they do not fit is refused. The device is walked and then read where the
    // image lies (one that cannot seek is not read); its position is not kept.
    static Decoded readFirst(QIODevice *device, const ReadRequest &request);

    // The same frames given at size (the aspect as given), composed apart from this
    // animation from the same stored frames: on a canvas of size where it is smaller
    // than the screen (fitted()), else on the screen scaled smoothly to size. Null for
    // a null animation or an empty size.
    GifAnimation scaled(const QSize &size) const;

    bool isNull() const { return !d; }
    int count() const;
    // The images the file holds: count() and those past the frames opened.
    int fileFrameCount() const;
    // How often the animation repeats after it has played once, as the file's
    // looping block asks: -1 without end, 0 (also without the block) played once.
    int loopCount() const;
    // A frame opened has picture data that gives out before its pixels do, or the
    // data ends inside one (which is then not among them): the frames are given with
    // what they have.
    bool isDamaged() const;
    // The size of the frames given: the logical screen fitted() unless scaled.
    QSize size() const;
    // The logical screen the file names.
    QSize screenSize() const;
    // The stored delay after frame index, ms.
    int delay(int index) const;
    // The screen after frame index is drawn, at size(): Format_ARGB32 composed at the
    // screen's own size, else premultiplied; clear where no frame has drawn yet. Null
    // outside the frames and when the screen cannot be allocated.
    QImage frame(int index) const;
    // The same frame at size, composed as scaled(size) composes it; the last two sizes
    // asked keep a share of the budget of screens, for the frames asked after.
    QImage frame(int index, const QSize &size) const;

private:
    class Private;
    std::shared_ptr<Private> d;
};

// One frame of an animation, as a strip row holds it.
class GifFrame
{
public:
    GifFrame() = default;
    GifFrame(const GifAnimation &animation, int index) : mAnimation(animation), mIndex(index) {}
    bool isNull() const { return mAnimation.isNull(); }
    QSize size() const { return mAnimation.size(); }
    QImage image() const { return mAnimation.frame(mIndex); }
    // The frame at size (GifAnimation::frame).
    QImage image(const QSize &size) const { return mAnimation.frame(mIndex, size); }

private:
    GifAnimation mAnimation;
    int mIndex = -1;
};

} // namespace IMG

Q_DECLARE_METATYPE(IMG::GifAnimation)

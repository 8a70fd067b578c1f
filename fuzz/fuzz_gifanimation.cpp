// A GIF from outside opened as an animation and its frames composed: on any input
// the opening and every composition end, the frames stay within the count and the
// bound on the screen, and each frame asked for is a screen of the animation's size
// (in order, and again from the last back to the first); the images counted in the
// file are at least the frames, and the frames given at half the size are of that
// size. Any screen, however large, opens fitted to the pixels an animation composes,
// and its frames asked at a small size come at that size. A repeated slice
// (FuzzStream.h) makes a file long.
#include "FuzzStream.h"

#include "IMGGifAnimation.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LvFuzz::Stream input;
    if (!input.take(data, size, 1024 * 1024))
        return 0;
    const int maxFrames = 1 + input.control() % 16;
    const QByteArray bytes = input.bytes();
    // Whatever its screen, composed at a small size only (cheap for any screen).
    const IMG::GifAnimation any = IMG::GifAnimation::fromData(bytes, maxFrames, 0);
    if (!any.isNull()) {
        if (any.size() != IMG::GifAnimation::fitted(any.screenSize())
            || qint64(any.size().width()) * any.size().height() > IMG::GifAnimation::kMaxCanvasPixels)
            abort();
        const QSize small(17, 9);
        for (int i = 0; i < any.count(); ++i) {
            if (any.frame(i, small).size() != small)
                abort();
        }
    }
    const qint64 maxScreen = 256 * 256;
    const IMG::GifAnimation animation = IMG::GifAnimation::fromData(bytes, maxFrames, maxScreen);
    if (animation.isNull())
        return 0;
    const QSize screen = animation.size();
    if (animation.count() < 1 || animation.count() > maxFrames || animation.fileFrameCount() < animation.count()
        || screen.isEmpty()
        || qint64(screen.width()) * screen.height() > maxScreen)
        abort();
    for (int i = 0; i < animation.count(); ++i) {
        if (animation.frame(i).size() != screen || animation.delay(i) < 0)
            abort();
    }
    for (int i = animation.count() - 1; i >= 0; --i) {
        if (animation.frame(i).size() != screen)
            abort();
    }
    if (!animation.frame(animation.count()).isNull())
        abort();
    const QSize half((screen.width() + 1) / 2, (screen.height() + 1) / 2);
    const IMG::GifAnimation scaled = animation.scaled(half);
    if (scaled.size() != half || scaled.count() != animation.count())
        abort();
    for (int i = scaled.count() - 1; i >= 0; i -= 3) {
        if (scaled.frame(i).size() != half)
            abort();
    }
    return 0;
}

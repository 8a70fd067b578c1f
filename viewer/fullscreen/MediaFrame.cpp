/*
 * Holds a decoded picture as either referenced FFmpeg planes or a QImage, behind one shared
 * pointer, so copies of a MediaFrame are cheap and share the pixels. The two factories fill it and
 * leave a null frame on failure. toImage() gives an independent RGB picture from either kind, and
 * toDisplayImage() turns that.
 */
#include "MediaFrame.h"

#include <QTransform>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

struct MediaFrame::Data
{
    ~Data()
    {
        if (frame)
            av_frame_free(&frame);
    }
    AVFrame *frame = nullptr;
    QImage image;
};

MediaFrame MediaFrame::fromPlanes(const AVFrame *source, qint64 pts, int rotation, ColorMatrix matrix, bool fullRange)
{
    MediaFrame f;
    if (!source)
        return f;
    auto data = std::make_shared<Data>();
    // The clone refers to the same buffers, so the pixels are not copied and outlive the caller's
    // own frame.
    data->frame = av_frame_clone(source);
    if (!data->frame)
        return f;
    f.mData = data;
    f.mPts = pts;
    f.mSize = QSize(source->width, source->height);
    f.mRotation = rotation;
    f.mMatrix = matrix;
    f.mFullRange = fullRange;
    return f;
}

MediaFrame MediaFrame::fromImage(const QImage &image, qint64 pts, int rotation)
{
    MediaFrame f;
    if (image.isNull())
        return f;
    auto data = std::make_shared<Data>();
    data->image = image;
    f.mData = data;
    f.mPts = pts;
    f.mSize = image.size();
    f.mRotation = rotation;
    return f;
}

bool MediaFrame::isPlanar() const
{
    return mData && mData->frame;
}

const uchar *MediaFrame::plane(int index) const
{
    return isPlanar() && index >= 0 && index < 3 ? mData->frame->data[index] : nullptr;
}

int MediaFrame::stride(int index) const
{
    return isPlanar() && index >= 0 && index < 3 ? mData->frame->linesize[index] : 0;
}

// A planar frame gives a null image here; toImage() is the one that converts.
QImage MediaFrame::image() const
{
    return mData ? mData->image : QImage();
}

QImage MediaFrame::toImage() const
{
    if (!mData)
        return QImage();
    // A deep copy, so the result does not depend on the buffer that the frame's image may wrap.
    if (!mData->frame)
        return mData->image.copy();
    const int w = mSize.width();
    const int h = mSize.height();
    // The scaler writes whole blocks past the end of a row that is not a multiple
    // of them; rows get room up to the next 32 pixels.
    const int padded = (w + 31) / 32 * 32;
    QImage out(padded, h, QImage::Format_RGB32);
    if (out.isNull())
        return QImage();
    SwsContext *scaler = sws_getContext(w, h, AVPixelFormat(mData->frame->format), w, h, AV_PIX_FMT_RGB32,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler)
        return QImage();
    const int *coefficients = sws_getCoefficients(mMatrix == BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler, coefficients, mFullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    uint8_t *dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(out.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler, mData->frame->data, mData->frame->linesize, 0, h, dst, dstStride);
    sws_freeContext(scaler);
    if (rows <= 0)
        return QImage();
    // For a width of 1366 the rows were 1376 pixels wide, and the copy cuts the 10 extra ones off.
    return padded == w ? out : out.copy(0, 0, w, h);
}

QImage MediaFrame::toDisplayImage() const
{
    const QImage picture = toImage();
    if (picture.isNull() || mRotation == 0)
        return picture;
    // A quarter turn swaps the sides: 1920x1080 at 90 degrees becomes 1080x1920.
    return picture.transformed(QTransform().rotate(mRotation));
}

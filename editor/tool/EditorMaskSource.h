#pragma once

#include <QImage>

// The hand-off record between a property widget and the workers that compute a
// selection (colour emphasis, colour replacement, hue replacement, chroma key): the
// widget passes its address under "_maskSourcePtr", a worker fills the unfiltered
// source image and the mask bitmap in place on the filter thread, and the widget
// hands both to its mask controls once the run's result has arrived.
class EditorMaskSource
{
public:
    EditorMaskSource() = default;

    // Both images null.
    void reset();
    // The source image becomes source; no bitmap.
    void reset(const QImage &source);
    // A new transparent premultiplied ARGB32 source image of size.
    void createSource(const QSize &size);
    // A new Alpha8 bitmap of size, all 0.
    void createBitmap(const QSize &size);

    const QImage &sourceImage() const { return mSource; }
    QImage &sourceImage() { return mSource; }
    const QImage &bitmapImage() const { return mBitmap; }
    QImage &bitmapImage() { return mBitmap; }

private:
    QImage mSource;
    QImage mBitmap;
};

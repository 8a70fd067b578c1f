#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;

// What an image zoom view knows of one image: its size, the scale with its range
// and the scales of the fit modes, the visible part (the clip, in image pixels) and
// the pixels with a reduced copy for drawing far below full size. Scales are in
// hundredths of a percent (10000 is one image pixel per view pixel). The pixels may
// be fewer than the size (a fitted copy of a large picture): they are drawn over the
// whole size, and a view zoomed in beyond them asks for the full size. A view owns
// three and reuses them from image to image.
class ImageZoomViewDelegate
{
public:
    int contentWidth = 0;
    int contentHeight = 0;
    int scale = 10000;
    int minScale = 10000;
    int maxScale = 10000;
    int fitScale = 10000;
    int fitWidthScale = 10000;
    int fitHeightScale = 10000;
    int fillScale = 10000;
    int fitSmartScale = 10000;
    QRectF clipRect;
    int smartFitAmount = 20;
    QString path;
    QImage image;
    double cacheScale = 0;
    QImage cacheImage;
    bool loading = false;
    bool failed = false;
    bool damaged = false; // failed because the file decoded damaged, not because it could not be read
    // Failed because no reduced read of the picture fits the budget of previews: its
    // size; invalid otherwise.
    QSize tooLargeToPreview;
    bool reduced = false; // the pixels are a fitted copy whose full size can be asked for
    // No pixels, laid out at the picture's size: refused for the preview, its full
    // size is decoded when the view zooms in on it.
    bool fullSizeOnly = false;
    // What is said over the picture: that its whole read was made smaller than it is
    // (empty otherwise).
    QString note;
    // The reduced copy asked of the view's worker: the request, the image's key and
    // the copy's scale (all 0 when none is pending).
    quint64 pendingCacheId = 0;
    qint64 pendingCacheKey = 0;
    double pendingCacheScale = 0;

    // Forgets the image (size, scales and clip stay).
    void clear();
    // Takes the image laid out at content, or at its own size where content is not
    // valid (none for a null image); the same path with the same pixels keeps the
    // reduced copy.
    void setImage(const QString &path, const QImage &image, bool loading, bool failed, bool damaged = false,
                  const QSize &content = QSize());
    // Finer pixels of the same picture: size, scale and clip stay.
    void setPixels(const QImage &image);
    // Whether a view drawing at scale s on a device of scale d magnifies a fitted
    // copy, so that the full size would show more.
    bool wantsFullSize(double s, double d) const;
    // Works out the range and the fit scales for a view size (every scale at least
    // 1); true when the range, the fit scale or the smart-fit scale changed.
    bool layout(int vw, int vh);
    // The scale of a fit mode; any number outside 0 to 5 stands for smart fit.
    int scaleOfFitMode(int fitMode) const;

    // Applies a scale (limited to the range) for a view size, keeping the anchor
    // (image pixels) in place when it lies in the clip, the centre otherwise.
    void setScale(int value, int vw, int vh, double anchorX, double anchorY, bool *scaleChanged, bool *clipChanged);
    // A clip with its own size, limited to the image; true when it differs.
    bool setClip(const QRectF &rect);
    // The clip moved by (dx, dy) image pixels, limited to the image.
    bool scrollBy(double dx, double dy);

    // The image fitted into the size, aspect kept; a small image as it is.
    QImage thumbnail(int width, int height) const;

    // Draws the source part of the image into target at scale s on a device of
    // scale d; below half size from the reduced copy when it is made for that scale.
    // Returns the scale of the copy the image wanted but did not have (0 when it
    // was drawn from a copy or at half size or above), so that the view can have one
    // made.
    double draw(QPainter *painter, const QRect &source, const QRect &target, double s, double d);

    // Two clip values count as equal within a relative 1e-12.
    static bool sameClip(const QRectF &a, const QRectF &b);
    // Limits a clip to an image of the size: a clip larger than the image shrinks to
    // it at 0, then it is moved inside.
    static QRectF limitClip(const QRectF &rect, int contentWidth, int contentHeight);

private:
    // The pixels become the image's, with no reduced copy made of them yet.
    void _takePixels(const QImage &image);
};

#pragma once

#include <QBrush>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <memory>

class QPainter;

// Image routines shared across the application: new result images, the stage
// cache of multi-stage workers, trimming of transparent borders, the fractional
// stack blur and the soft shadow blurs.
namespace ImageUtil {

// A new image for a worker's result, its pixels not initialised (as QImage's own
// constructor leaves them). A large one comes from FilterImagePool::shared(): a
// recycled buffer of its byte size when one is free (already mapped: no page
// faults), else a new one in transparent huge pages where the system offers them,
// so that its first writes fault in a page per 2 MiB rather than per 4 KiB (for 24
// megapixels about 15 ms instead of 100). Null when the memory cannot be had.
QImage newImage(const QSize &size, QImage::Format format);
// Readies the memory of a large newImage of size and format that is to come
// shortly: the pool makes a buffer of its byte size ready in the background, its
// pages faulted in (FilterImagePool::prepare). Nothing below 16 MB.
void prepareImage(const QSize &size, QImage::Format format);
// A new image whose pixels are all 0 (transparent), in memory the system hands out
// already zeroed: no clearing pass, and rows nothing draws on (a frame's window) are
// never faulted in. Null when the memory cannot be had.
QImage newTransparentImage(const QSize &size, QImage::Format format);
// A new image for an intermediate step, its pixels not initialised: its memory goes
// straight back to the system when its last copy goes (not kept by the pool for the
// next image of its size, nor by the heap), so that a step dropping it before the
// later steps run holds none of it while they do. Null when the memory cannot be had.
QImage newScratchImage(const QSize &size, QImage::Format format);

// A buffer of bytes for a worker's planes, not initialised, in transparent huge
// pages as newImage's pixels when it is large; released with std::free. Null
// when the memory cannot be had.
void *newBuffer(size_t bytes);

// count zeroed elements of size bytes, from memory the system hands out already
// zeroed (no clearing pass, untouched pages never faulted in), in transparent huge
// pages when large; released with std::free. Null when the memory cannot be had or
// the byte count overflows.
void *newZeroedBuffer(size_t count, size_t size);

struct BufferFree
{
    void operator()(void *p) const;
};
// count floats in a buffer from newBuffer (not cleared), null when the memory
// cannot be had.
using Floats = std::unique_ptr<float[], BufferFree>;
Floats newFloats(size_t count);

// The intermediate results of a multi-stage worker, one image per stage name with
// the parameters and the image size it was made for and the stage's order in the
// pipeline. Storing a stage drops the results of that stage and of every later
// one. A disabled stage is recorded as a placeholder (a null image with no
// parameters): addempty invalidates the later stages once when a stage becomes
// disabled and answers false while it stays disabled.
//
// Not locked: the owning worker uses it from the thread that runs the worker.
class ImageCache
{
public:
    ImageCache() = default;

    // Drops every image and its parameters (the orders stay).
    void clear();
    // The image stored under name for exactly these parameters and size, else null.
    QImage get(const QString &name, const QVariantMap &params, const QSize &size) const;
    // Stores image as the result of stage name (order: its place in the pipeline)
    // after dropping every stage of order >= order. size: the size the result was
    // made for (an empty size takes the image's). A stage stored with empty
    // parameters never answers a get.
    void add(const QString &name, int order, const QVariantMap &params, const QImage &image, const QSize &size);
    // Drops every stage of order >= order.
    void remove(int order);
    // False only when name holds a placeholder.
    bool check(const QString &name, const QVariantMap &params = QVariantMap()) const;
    // Records name as disabled; true when that invalidated it and the later stages
    // (the caller then resets their sub-workers), false when it already was.
    bool addempty(const QString &name, int order);

private:
    QHash<QString, QImage> mImages; // a null image for a placeholder
    // The stage's parameters with the size of its result under "&&_cache_size_".
    QHash<QString, QVariantMap> mParameters;
    QHash<QString, int> mOrders;
};

// The smallest rectangle holding every pixel whose alpha is not 0 (ARGB32,
// premultiplied ARGB32 and Alpha8); the image's rectangle for other formats, a null
// image or one without such a pixel.
QRect trimRect(const QImage &image);
// True when one of the four border lines of an ARGB32, premultiplied ARGB32 or
// Alpha8 image holds no pixel whose alpha is not 0.
bool existTrim(const QImage &image);
// The image cropped to trimRect.
QImage trimImage(const QImage &image);

// brush painted over a transparent premultiplied image of size; a brush whose
// texture repeats by whole pixels is painted over one period of it only (at most
// size), for readers that take the pixel at (x mod width, y mod height). Null when
// the memory cannot be had.
QImage fillCanvas(const QBrush &brush, const QSize &size);

// Stack blur of fractional radius: every sample becomes the mean of its
// neighbourhood weighted R + 1 - |k| for k = -ceil(R) .. ceil(R), edges
// replicated, over the rows and then over the columns. Nothing happens for a null
// image or a radius of 0 or less.
//
// The image becomes premultiplied ARGB32; alphaOnly blurs the alpha alone,
// otherwise all four channels; each colour is then limited to the new alpha.
void blurImage(QImage &image, float radius, bool alphaOnly);
// Draws a blurred premultiplied copy of image at (0, 0); unblurred for a radius of
// 0 or less.
void blurImage(QPainter *painter, const QImage &image, float radius, bool alphaOnly);
// An Alpha8 mask (other formats are left unchanged); table, when given, 256
// entries applied to the result of the column pass. The blurred mask may come
// back in an image of its own; copies sharing the old one keep it.
void blurAlphaImage(QImage &image, float radius, const unsigned char *table);

// Soft shadows by Qt's image blur (without its quality mode): the image replaced
// by its blur (a transparent premultiplied image of the same size with the blur
// drawn on it), the passes split over up to threads threads.
void blurShadowImage(QImage &image, float radius, int threads = 1);
// Draws the blurred alpha of image (the shadow's shape) at (0, 0); the image
// itself for a radius of 0 or less.
void blurShadowImage(QPainter *painter, const QImage &image, float radius);

} // namespace ImageUtil

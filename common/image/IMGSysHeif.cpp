// HEIF and HEIC files in the system reader layer, through libheif.
#include "IMGColorProfile.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGSysPrivate.h"

#include <QFile>
#include <QtEndian>

#include <memory>

#include <libheif/heif.h>

namespace IMG {

namespace {

constexpr size_t kMaxMetadataSize = 16 * 1024 * 1024;

struct ContextDeleter
{
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageDeleter
{
    void operator()(heif_image *i) const { heif_image_release(i); }
};
using ContextPtr = std::unique_ptr<heif_context, ContextDeleter>;
using HandlePtr = std::unique_ptr<heif_image_handle, HandleDeleter>;
using ImagePtr = std::unique_ptr<heif_image, ImageDeleter>;

void initOnce()
{
    // Reference-counted in libheif; held for the life of the process.
    static const bool done = [] {
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(done)
}

// The primary image of the file; false when the file is not one libheif reads.
bool openPrimary(const QString &path, ContextPtr *context, HandlePtr *handle)
{
    initOnce();
    context->reset(heif_context_alloc());
    if (!*context)
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (heif_context_read_from_file(context->get(), name.constData(), nullptr).code != heif_error_Ok)
        return false;
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context->get(), &primary).code != heif_error_Ok || !primary)
        return false;
    handle->reset(primary);
    return true;
}

// The TIFF structure of the image's Exif block; empty when there is none.
QByteArray exifTiff(heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return QByteArray();
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 8 || size > kMaxMetadataSize)
        return QByteArray();
    QByteArray block(int(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return QByteArray();
    // The block starts with the offset of the TIFF header behind these 4 bytes.
    const quint32 offset = qFromBigEndian<quint32>(block.constData());
    if (offset > quint32(block.size() - 4))
        return QByteArray();
    return block.mid(int(4 + offset));
}

// The capture time and position from the Exif block. The orientation in it is not
// used: libheif applies the file's own turns and mirrors.
void readExif(heif_image_handle *handle, SysPrivate::Properties *properties)
{
    const QByteArray tiff = exifTiff(handle);
    if (tiff.isEmpty())
        return;
    SysPrivate::Properties exif;
    if (SysPrivate::readExifProperties(tiff, &exif)) {
        properties->hasDateTime = exif.hasDateTime;
        properties->dateTime = exif.dateTime;
        properties->gps = exif.gps;
    }
}

QByteArray iccProfile(heif_image_handle *handle)
{
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > kMaxMetadataSize)
        return QByteArray();
    QByteArray profile(int(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return QByteArray();
    return profile;
}

} // namespace

QSize SysPrivate::heifSize(const QString &path, Properties *properties)
{
    ContextPtr context;
    HandlePtr handle;
    if (!openPrimary(path, &context, &handle))
        return QSize(-1, -1);
    if (properties)
        readExif(handle.get(), properties);
    return QSize(qMax(0, heif_image_handle_get_width(handle.get())), qMax(0, heif_image_handle_get_height(handle.get())));
}

QByteArray SysPrivate::heifExif(const QString &path)
{
    ContextPtr context;
    HandlePtr handle;
    if (!openPrimary(path, &context, &handle))
        return QByteArray();
    return exifTiff(handle.get());
}

QImage SysPrivate::heifRead(const QString &path, const QSize &box, unsigned int maxPixels, QSize *sourceSize)
{
    ContextPtr context;
    HandlePtr handle;
    if (!openPrimary(path, &context, &handle))
        return QImage();
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > Jpeg::kMaxPixels)
        return QImage();

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image *decoded = nullptr;
    if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok
        || !decoded)
        return QImage();
    ImagePtr image(decoded);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0 || stride < w * (alpha ? 4 : 3))
        return QImage();
    // Wrapped without a copy, then converted into an image of our own.
    const QImage wrapped(plane, w, h, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage pixels = wrapped.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (pixels.isNull())
        return QImage();
    ColorProfile::convertToSrgb(pixels, iccProfile(handle.get()));

    const QSize target = Image::targetSize(pixels.size(), box, maxPixels);
    if (target != pixels.size())
        pixels = pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (sourceSize)
        *sourceSize = QSize(w, h);
    return pixels;
}

} // namespace IMG

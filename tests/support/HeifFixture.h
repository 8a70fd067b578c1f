// HEIC fixtures written through libheif's own encoder, for the tests of every
// reader that takes HEIF. The including test links libheif.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <libheif/heif.h>

namespace HeifFixture {

struct Options
{
    int orientation = 1; // the file's own turn and mirror, as an Exif orientation code
    QImage thumbnail{};  // stored as the thumbnail, fitted into thumbnailSide
    int thumbnailSide = 0;
    int bits = 8;        // 8, or 10 for a high-bit-depth file
    QByteArray exifTiff{}; // an Exif block (TIFF structure), stored as the file's Exif item
    QByteArray xmp{};      // an XMP packet, stored as the file's XMP item
    bool quick = false;    // the encoder's fastest preset, for a large flat picture
};

// A heif_image of the picture (with alpha when it has an alpha channel).
inline heif_image *image(const QImage &source, int bits)
{
    const bool alpha = source.hasAlphaChannel();
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    const heif_chroma chroma = bits > 8 ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                        : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image *made = nullptr;
    if (heif_image_create(rgba.width(), rgba.height(), heif_colorspace_RGB, chroma, &made).code != heif_error_Ok)
        return nullptr;
    if (heif_image_add_plane(made, heif_channel_interleaved, rgba.width(), rgba.height(), bits).code != heif_error_Ok) {
        heif_image_release(made);
        return nullptr;
    }
    const int channels = alpha ? 4 : 3;
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(made, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *in = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = in[x * 4 + c];
                if (bits > 8)
                    reinterpret_cast<quint16 *>(plane + y * stride)[x * channels + c] = quint16(v * 1023 / 255);
                else
                    plane[y * stride + x * channels + c] = uint8_t(v);
            }
    }
    return made;
}

inline bool hasEncoder()
{
    return heif_have_encoder_for_format(heif_compression_HEVC);
}

// A HEIC file written with libheif's HEVC encoder; false when the encoder is
// missing or the write fails.
inline bool writeHeic(const QString &path, const QImage &source, const Options &options = Options())
{
    if (!hasEncoder())
        return false;
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *primary = image(source, options.bits);
    heif_image *thumbImage = nullptr;
    heif_image_handle *handle = nullptr;
    bool ok = primary && heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        if (options.quick)
            heif_encoder_set_parameter(encoder, "preset", "ultrafast");
        heif_encoding_options *encoding = heif_encoding_options_alloc();
        encoding->image_orientation = heif_orientation(options.orientation);
        ok = heif_context_encode_image(ctx, primary, encoder, encoding, &handle).code == heif_error_Ok;
        if (ok && !options.thumbnail.isNull()) {
            thumbImage = image(options.thumbnail, options.bits);
            heif_image_handle *thumb = nullptr;
            ok = thumbImage
                 && heif_context_encode_thumbnail(ctx, thumbImage, handle, encoder, encoding, options.thumbnailSide, &thumb)
                            .code
                        == heif_error_Ok;
            if (thumb)
                heif_image_handle_release(thumb);
        }
        heif_encoding_options_free(encoding);
    }
    if (ok && !options.exifTiff.isEmpty())
        ok = heif_context_add_exif_metadata(ctx, handle, options.exifTiff.constData(), options.exifTiff.size()).code
             == heif_error_Ok;
    if (ok && !options.xmp.isEmpty())
        ok = heif_context_add_XMP_metadata(ctx, handle, options.xmp.constData(), options.xmp.size()).code
             == heif_error_Ok;
    if (ok)
        ok = heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
    if (handle)
        heif_image_handle_release(handle);
    if (primary)
        heif_image_release(primary);
    if (thumbImage)
        heif_image_release(thumbImage);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(ctx);
    return ok;
}

// A HEIC of one colour and the size, written with the encoder's fastest preset: a
// large picture in a file of a few kilobytes, of 8 or 10 bits, with a stored
// thumbnail of that longer side where thumbnailSide is above 0. False as writeHeic.
inline bool writeFlatHeic(const QString &path, const QSize &size, QRgb colour, int bits = 8, int thumbnailSide = 0)
{
    QImage flat(size, QImage::Format_RGB32);
    flat.fill(colour);
    Options quick;
    quick.quick = true;
    quick.bits = bits;
    if (thumbnailSide > 0) {
        // libheif scales it down to the side, and makes none of a picture no larger.
        quick.thumbnail
            = QImage(size.scaled(2 * thumbnailSide, 2 * thumbnailSide, Qt::KeepAspectRatio), QImage::Format_RGB32);
        quick.thumbnail.fill(colour);
        quick.thumbnailSide = thumbnailSide;
    }
    return !flat.isNull() && writeHeic(path, flat, quick);
}

} // namespace HeifFixture

// HEIF and HEIC files in the system reader layer, through libheif.
#include "IMGColorProfile.h"
#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGRowSink.h"
#include "IMGSysPrivate.h"

#include <QFile>
#include <QtEndian>

#include <memory>
#include <vector>

#include <libheif/heif.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace IMG {

namespace {

constexpr size_t kMaxMetadataSize = 16 * 1024 * 1024;
// A decode that held more than this gives the allocator's freed pages back at once.
constexpr qint64 kTrimBytes = qint64(64) << 20;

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

// The primary image of the file, or of the bytes (which must outlive the context);
// false when libheif cannot read them.
bool openPrimary(const QString &path, const QByteArray *bytes, ContextPtr *context, HandlePtr *handle)
{
    initOnce();
    context->reset(heif_context_alloc());
    if (!*context)
        return false;
    const heif_error read
        = bytes ? heif_context_read_from_memory_without_copy(context->get(), bytes->constData(), size_t(bytes->size()),
                                                             nullptr)
                : heif_context_read_from_file(context->get(), QFile::encodeName(path).constData(), nullptr);
    if (read.code != heif_error_Ok)
        return false;
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context->get(), &primary).code != heif_error_Ok || !primary)
        return false;
    handle->reset(primary);
    return true;
}

bool openPrimary(const QString &path, ContextPtr *context, HandlePtr *handle)
{
    return openPrimary(path, nullptr, context, handle);
}

// One metadata block of the image, within the size bound; empty when there is none.
QByteArray metadataBlock(heif_image_handle *handle, heif_item_id id)
{
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size == 0 || size > kMaxMetadataSize)
        return QByteArray();
    QByteArray block(int(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return QByteArray();
    return block;
}

// The image's XMP packet: a metadata block of the XMP content type.
QByteArray xmpPacket(heif_image_handle *handle)
{
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "mime");
    if (count <= 0)
        return QByteArray();
    std::vector<heif_item_id> ids(size_t(qMin(count, 16)));
    const int listed = heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids.data(), int(ids.size()));
    for (int i = 0; i < listed; ++i) {
        const char *type = heif_image_handle_get_metadata_content_type(handle, ids[size_t(i)]);
        if (type && qstrcmp(type, "application/rdf+xml") == 0)
            return metadataBlock(handle, ids[size_t(i)]);
    }
    return QByteArray();
}

// The TIFF structure of the image's Exif block; empty when there is none.
QByteArray exifTiff(heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return QByteArray();
    const QByteArray block = metadataBlock(handle, id);
    if (block.size() < 8)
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
    if (size == 0 || size > size_t(ColorProfile::kMaxProfileBytes))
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

namespace {

bool readMetadata(const QString &path, const QByteArray *bytes, QByteArray *tiff, QByteArray *xmp)
{
    ContextPtr context;
    HandlePtr handle;
    if (!openPrimary(path, bytes, &context, &handle))
        return false;
    *tiff = exifTiff(handle.get());
    *xmp = xmpPacket(handle.get());
    return true;
}

} // namespace

bool SysPrivate::heifMetadata(const QString &path, QByteArray *exifTiff, QByteArray *xmp)
{
    return readMetadata(path, nullptr, exifTiff, xmp);
}

bool SysPrivate::heifMetadataMem(const QByteArray &bytes, QByteArray *exifTiff, QByteArray *xmp)
{
    return readMetadata(QString(), &bytes, exifTiff, xmp);
}

namespace {

// One channel of a planar image: samples of 8 or 16 bits, of which `bits` count.
struct Plane
{
    const uint8_t *data = nullptr;
    int stride = 0;
    bool wide = false;
    quint32 max = 255;

    bool read(heif_image *image, heif_channel channel, int width, int height)
    {
        if (heif_image_get_width(image, channel) != width || heif_image_get_height(image, channel) != height)
            return false;
        const int storage = heif_image_get_bits_per_pixel(image, channel);
        const int bits = heif_image_get_bits_per_pixel_range(image, channel);
        if ((storage != 8 && storage != 16) || bits < 1 || bits > storage)
            return false;
        data = heif_image_get_plane_readonly(image, channel, &stride);
        wide = storage == 16;
        max = (quint32(1) << bits) - 1;
        return data && stride >= width * (wide ? 2 : 1);
    }
    // Row y of the samples brought to 8 bits: the plane's own row where it holds
    // them so, else the width of scratch filled.
    const uint8_t *row8(int y, std::vector<uint8_t> &scratch) const
    {
        const uint8_t *row = data + qint64(y) * stride;
        if (!wide && max == 255)
            return row;
        for (size_t x = 0; x < scratch.size(); ++x) {
            const quint32 v = wide ? reinterpret_cast<const quint16 *>(row)[x] : row[x];
            scratch[x] = uint8_t((v * 255 + max / 2) / max);
        }
        return scratch.data();
    }
};

// The image item decoded into planar RGB (libheif turns it as the file says and
// converts its colours), its rows taken through a RowSink into the picture at its
// size or averaged into the target (alpha weighting the colours, so that
// transparent pixels lend none to their neighbours), and libheif's planes let go of
// once the last row is taken. A reduced read never makes an interleaved copy nor a
// full-size QImage. A stored thumbnail smaller than the target is scaled up once it
// is read. What the rows go into is taken from hold.
QImage decodeFitted(heif_image_handle *handle, const QSize &target, DecodeBudget::Hold &hold)
{
    heif_image *decoded = nullptr;
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options *)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    if (!options)
        return QImage();
    // The rows are brought to 8 bits anyway; a libheif that honours this for planar
    // RGB makes planes of half the size.
    options->convert_hdr_to_8bit = 1;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_444, options.get()).code
            != heif_error_Ok
        || !decoded)
        return QImage();
    ImagePtr image(decoded);
    const int w = heif_image_get_width(image.get(), heif_channel_R);
    const int h = heif_image_get_height(image.get(), heif_channel_R);
    Plane r, g, b, a;
    if (w <= 0 || h <= 0 || !r.read(image.get(), heif_channel_R, w, h) || !g.read(image.get(), heif_channel_G, w, h)
        || !b.read(image.get(), heif_channel_B, w, h))
        return QImage();
    const bool alpha = heif_image_has_channel(image.get(), heif_channel_Alpha)
                       && a.read(image.get(), heif_channel_Alpha, w, h);

    const QSize whole(w, h);
    RowSink sink(whole, target.boundedTo(whole), alpha, false);
    if (!sink.take(hold))
        return QImage();
    std::vector<QRgb> row(size_t(w), 0);
    std::vector<uint8_t> scratch[4];
    for (std::vector<uint8_t> &samples : scratch)
        samples.resize(size_t(w));
    for (int y = 0; y < h; ++y) {
        const uint8_t *red = r.row8(y, scratch[0]);
        const uint8_t *green = g.row8(y, scratch[1]);
        const uint8_t *blue = b.row8(y, scratch[2]);
        if (alpha) {
            const uint8_t *opacity = a.row8(y, scratch[3]);
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = qRgba(red[x], green[x], blue[x], opacity[x]);
        } else {
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = qRgb(red[x], green[x], blue[x]);
        }
        sink.put(y, row.data());
    }
    image.reset();
    QImage out = sink.result();
    if (!out.isNull() && out.size() != target)
        out = out.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out;
}

// The smallest stored thumbnail that covers the target and shows the same picture
// (the same shape); else the largest of that shape with at least half the target's
// sides, which is scaled up rather than the whole picture decoded (a camera's
// thumbnail beside a picture of many megapixels); null when there is none.
HandlePtr coveringThumbnail(heif_image_handle *primary, const QSize &target)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0 || !target.isValid())
        return nullptr;
    std::vector<heif_item_id> ids(size_t(qMin(count, 16)));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), int(ids.size()));
    const double shape = double(heif_image_handle_get_width(primary)) / heif_image_handle_get_height(primary);
    HandlePtr best;
    HandlePtr largest;
    auto area = [](const HandlePtr &handle) {
        return qint64(heif_image_handle_get_width(handle.get())) * heif_image_handle_get_height(handle.get());
    };
    for (int i = 0; i < listed; ++i) {
        heif_image_handle *thumb = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &thumb).code != heif_error_Ok || !thumb)
            continue;
        HandlePtr candidate(thumb);
        const int tw = heif_image_handle_get_width(thumb);
        const int th = heif_image_handle_get_height(thumb);
        if (tw <= 0 || th <= 0 || qAbs(double(tw) / th - shape) > shape * 0.02)
            continue; // cropped differently, or not turned as the picture is
        if (tw >= target.width() && th >= target.height()) {
            if (!best || area(candidate) < area(best))
                best = std::move(candidate);
        } else if (2 * tw >= target.width() && 2 * th >= target.height()) {
            if (!largest || area(candidate) > area(largest))
                largest = std::move(candidate);
        }
    }
    return best ? std::move(best) : std::move(largest);
}

// What decoding handle to target holds at its peak, as measured: inside
// heif_decode_image the decoder's 4:2:0 picture (an alpha picture beside it) stays
// until the planar RGB(A) picture is made of it, at the file's depth (this libheif
// keeps planar RGB at 10 bits whatever the options say), then what its rows go into
// (the picture at its size, or the target with a row of the sums averaged into it)
// stands beside the planes; once they are let go of, a thumbnail smaller than the
// target beside its copy scaled up.
qint64 decodeBytes(heif_image_handle *handle, const QSize &target)
{
    const QSize size(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 sample = heif_image_handle_get_luma_bits_per_pixel(handle) > 8 ? 2 : 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    const qint64 planes = pixels * sample * (alpha ? 4 : 3);
    const qint64 decoder = pixels * sample * (alpha ? 5 : 3) / 2;
    const QSize kept = target.boundedTo(size);
    qint64 rows = qint64(kept.width()) * kept.height() * 4;
    if (kept != size)
        rows += BoxReducer::sumBytes(kept, alpha ? BoxReducer::Argb32 : BoxReducer::Rgb32, false);
    const qint64 scaled = kept != target ? rows + qint64(target.width()) * target.height() * 4 : 0;
    return qMax(planes + qMax(decoder, rows), scaled);
}

} // namespace

QImage SysPrivate::heifRead(const QString &path, const QSize &box, unsigned int maxPixels, QSize *sourceSize,
                            bool useThumbnail, Properties *properties, DecodeBudget *budget, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    ContextPtr context;
    HandlePtr handle;
    if (!openPrimary(path, &context, &handle))
        return QImage();
    if (properties)
        readExif(handle.get(), properties);
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > Jpeg::kMaxPixels)
        return QImage();
    if (sourceSize)
        *sourceSize = size;

    const QSize target = Image::targetSize(size, box, maxPixels);
    const HandlePtr thumbnail = useThumbnail ? coveringThumbnail(handle.get(), target) : nullptr;
    heif_image_handle *decoded = thumbnail ? thumbnail.get() : handle.get();
    // Without a budget nothing bounds the rows' buffers, as nothing bounds libheif's.
    // libheif cannot decode less than the whole picture, so one larger than the
    // budget runs alone.
    DecodeBudget::Hold hold =
        budget ? DecodeBudget::Hold::alone(budget, decodeBytes(decoded, target)) : DecodeBudget::Hold();
    if (!hold.isGranted()) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    QImage pixels = decodeFitted(decoded, target, hold);
#ifdef __GLIBC__
    // libheif's chroma planes come from the decoding thread's heap, where freed they
    // would stay resident beside the next thread's decode.
    if (decodeBytes(decoded, target) > kTrimBytes)
        malloc_trim(0);
#endif
    if (pixels.isNull())
        return QImage();
    // Converted once it is small. A thumbnail is in the picture's colours.
    ColorProfile::convertToSrgb(pixels, iccProfile(handle.get()));
    return pixels;
}

qint64 SysPrivate::heifWholeBytes(const QString &path)
{
    ContextPtr context;
    HandlePtr handle;
    if (!openPrimary(path, &context, &handle))
        return 0;
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    return size.width() > 0 && size.height() > 0 ? decodeBytes(handle.get(), size) : 0;
}

} // namespace IMG

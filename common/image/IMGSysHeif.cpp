// HEIF and HEIC files in the system reader layer, through libheif; the HEVC pictures
// of a primary image without alpha through libde265 (IMGHeifItems).
#include "CoParallel.h"
#include "IMGColorProfile.h"
#include "IMGDecodeBudget.h"
#include "IMGHeifItems.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGRowSink.h"
#include "IMGSysPrivate.h"

#include <QFile>
#include <QTransform>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <vector>

#include <libde265/de265.h>
#include <libheif/heif.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace IMG {

namespace {

constexpr size_t kMaxMetadataSize = 16 * 1024 * 1024;
// A decode that held more than this gives the allocator's freed pages back at once.
constexpr qint64 kTrimBytes = qint64(64) << 20;
// The threads of a decode at most: libde265's rows of blocks give little more.
constexpr int kMaxThreads = 8;
// A picture's rows are converted so many at a time, in bands on the decode's threads,
// before they go into the sink in order.
constexpr int kConvertRows = 64;
std::atomic<int> gThreads{0};

int decodeThreads()
{
    const int given = gThreads.load();
    return qBound(1, given > 0 ? given : CoParallel::usableCores(), kMaxThreads);
}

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
        // Its tables stay made between the decoders of every thread.
        de265_init();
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

// --- The coded pictures decoded here: libde265's own YCbCr picture converted row by
// row, never a whole RGB copy of it.

struct DecoderDeleter
{
    void operator()(de265_decoder_context *c) const { de265_free_decoder(c); }
};
using DecoderPtr = std::unique_ptr<de265_decoder_context, DecoderDeleter>;

// libde265 allocates a picture only of the size the file states for it, and one
// alone, so that a stream saying otherwise fails rather than holds more than charged.
struct PictureGuard
{
    QSize size;
    bool eitherWay = false; // or the size transposed
    int pictures = 0;

    bool allows(const QSize &picture) const
    {
        return picture == size || (eitherWay && picture == size.transposed());
    }
};

int guardedBuffer(de265_decoder_context *context, de265_image_spec *spec, de265_image *image, void *data)
{
    auto *guard = static_cast<PictureGuard *>(data);
    if (!guard->allows(QSize(spec->visible_width, spec->visible_height)) || ++guard->pictures > 1)
        return 0;
    return de265_get_default_image_allocation_functions()->get_buffer(context, spec, image, nullptr);
}

void releaseBuffer(de265_decoder_context *context, de265_image *image, void *)
{
    de265_get_default_image_allocation_functions()->release_buffer(context, image, nullptr);
}

de265_image_allocation kGuardedAllocation = {guardedBuffer, releaseBuffer};

// Hands NAL units, each after its length in lengthBytes bytes, to the decoder; false
// where a length runs past the end.
bool pushUnits(de265_decoder_context *decoder, const QByteArray &units, int lengthBytes)
{
    const auto *at = reinterpret_cast<const uchar *>(units.constData());
    qint64 left = units.size();
    while (left > 0) {
        if (left < lengthBytes)
            return false;
        quint32 length = 0;
        for (int i = 0; i < lengthBytes; ++i)
            length = length << 8 | at[i];
        at += lengthBytes;
        left -= lengthBytes;
        if (length == 0 || length > quint64(left)
            || de265_push_NAL(decoder, at, int(length), 0, nullptr) != DE265_OK)
            return false;
        at += length;
        left -= length;
    }
    return true;
}

// One coded picture decoded by libde265, of the format its configuration states and
// of its stated size (eitherWay: or that size transposed, as libheif's own writer
// states the size of a picture it turns: once turned).
class CodedPicture
{
public:
    // threads: libde265's own beside the calling one (the rows of blocks of a
    // picture coded so decode in parallel), none for 1.
    bool decode(const HeifItems::Coded &coded, QByteArray data, bool eitherWay, int threads = 1)
    {
        reset();
        mDecoder.reset(de265_new_decoder());
        if (!mDecoder || (threads > 1 && de265_start_worker_threads(mDecoder.get(), threads) != DE265_OK))
            return false;
        mGuard = PictureGuard{coded.size, eitherWay, 0};
        de265_set_image_allocation_functions(mDecoder.get(), &kGuardedAllocation, &mGuard);
        const bool pushed =
            pushUnits(mDecoder.get(), coded.parameterSets, 4) && pushUnits(mDecoder.get(), data, coded.lengthBytes);
        data = QByteArray(); // the decoder holds its own copy of the units
        if (!pushed || de265_flush_data(mDecoder.get()) != DE265_OK)
            return false;
        int more = 1;
        while (more && !de265_peek_next_picture(mDecoder.get())) {
            more = 0;
            if (de265_decode(mDecoder.get(), &more) != DE265_OK)
                break;
        }
        mImage = de265_get_next_picture(mDecoder.get());
        if (!mImage || int(de265_get_chroma_format(mImage)) != coded.chroma || !mGuard.allows(size()))
            return false;
        for (int c = 0; c < 3; ++c)
            if (de265_get_bits_per_pixel(mImage, c) != coded.bits)
                return false;
        return true;
    }
    const de265_image *image() const { return mImage; }
    QSize size() const
    {
        return mImage ? QSize(de265_get_image_width(mImage, 0), de265_get_image_height(mImage, 0)) : QSize();
    }
    void reset()
    {
        mImage = nullptr;
        mDecoder.reset();
    }

private:
    DecoderPtr mDecoder;
    PictureGuard mGuard;
    const de265_image *mImage = nullptr;
};

// The conversion of YCbCr samples to RGB as libheif's own makes it, so that a
// picture reads alike through either: the matrix of the colour description (libheif's
// when there is none: full range, the coefficients of BT.601), limited range
// stretched by libheif's factors, each chroma sample taken for the pixels it covers,
// every channel rounded at the picture's depth and then brought to 8 bits.
class YCbCrToRgb
{
public:
    // False for matrices libheif converts otherwise (identity, YCgCo, those derived
    // from the primaries, constant luminance ICtCp): those stay with libheif.
    static bool takes(const HeifItems::Colour &colour)
    {
        return !colour.given || colour.matrix == 1 || colour.matrix == 2 || colour.matrix == 3
               || (colour.matrix >= 4 && colour.matrix <= 7) || colour.matrix == 9 || colour.matrix == 10;
    }

    YCbCrToRgb(int bits, const HeifItems::Colour &colour)
        : mMax((1 << bits) - 1)
    {
        // R = Y + 2 (1 - Kr) Cr, B = Y + 2 (1 - Kb) Cb, G from what is left of Y.
        float kr = 0;
        float kb = 0;
        switch (colour.given ? colour.matrix : 0) {
        case 1: kr = 0.2126f; kb = 0.0722f; break;
        case 4: kr = 0.30f; kb = 0.11f; break;
        case 5:
        case 6: kr = 0.299f; kb = 0.114f; break;
        case 7: kr = 0.212f; kb = 0.087f; break;
        case 9:
        case 10: kr = 0.2627f; kb = 0.0593f; break;
        default: break;
        }
        float rCr = 1.402f;
        float gCb = -0.344136f;
        float gCr = -0.714136f;
        float bCb = 1.772f;
        if (kr != 0) {
            rCr = 2 * (1 - kr);
            gCb = 2 * kb * (1 - kb) / (kb + kr - 1);
            gCr = 2 * kr * (1 - kr) / (kb + kr - 1);
            bCb = 2 * (1 - kb);
        }
        const bool full = !colour.given || colour.fullRange;
        const int half = 1 << (bits - 1);
        const auto offset = float(16 << (bits - 8));
        const size_t values = size_t(mMax) + 1;
        mY.resize(values);
        mRCr.resize(values);
        mGCb.resize(values);
        mGCr.resize(values);
        mBCb.resize(values);
        mTo8.resize(values);
        for (int v = 0; v <= mMax; ++v) {
            float y = float(v);
            float c = float(v - half);
            if (!full) {
                y = (y - offset) * 1.1689f;
                c = c * 1.1429f;
            }
            mY[size_t(v)] = y;
            mRCr[size_t(v)] = rCr * c;
            mGCb[size_t(v)] = gCb * c;
            mGCr[size_t(v)] = gCr * c;
            mBCb[size_t(v)] = bCb * c;
            mTo8[size_t(v)] = uint8_t(bits == 8 ? v : (v * 255 + mMax / 2) / mMax);
        }
    }

    // Columns x0 to x0 + count of row y of the picture into out.
    void row(const de265_image *image, int y, int x0, int count, QRgb *out) const
    {
        if (de265_get_bits_per_pixel(image, 0) > 8)
            convert<quint16>(image, y, x0, count, out);
        else
            convert<uint8_t>(image, y, x0, count, out);
    }

private:
    template<typename Sample>
    void convert(const de265_image *image, int y, int x0, int count, QRgb *out) const
    {
        const de265_chroma chroma = de265_get_chroma_format(image);
        const int sx = chroma == de265_chroma_444 ? 0 : 1;
        const int sy = chroma == de265_chroma_420 ? 1 : 0;
        int stride[3] = {0, 0, 0};
        const Sample *row[3];
        for (int c = 0; c < 3; ++c) {
            const uint8_t *plane = de265_get_image_plane(image, c, &stride[c]);
            row[c] = reinterpret_cast<const Sample *>(plane + qint64(c == 0 ? y : y >> sy) * stride[c]);
        }
        for (int x = x0; x < x0 + count; ++x) {
            const float luma = mY[size_t(row[0][x]) & size_t(mMax)];
            const size_t cb = size_t(row[1][x >> sx]) & size_t(mMax);
            const size_t cr = size_t(row[2][x >> sx]) & size_t(mMax);
            *out++ = qRgb(mTo8[level(luma + mRCr[cr])], mTo8[level(luma + mGCb[cb] + mGCr[cr])],
                          mTo8[level(luma + mBCb[cb])]);
        }
    }
    // Rounded to the nearest level and clipped to the range.
    size_t level(float value) const
    {
        // Clamped without a branch: the levels of a row go every way.
        return size_t(std::min(std::max(value + 0.5f, 0.0f), float(mMax)));
    }

    int mMax;
    std::vector<float> mY, mRCr, mGCb, mGCr, mBCb;
    std::vector<uint8_t> mTo8;
};

// The colour description a coded picture is converted by: its own, else that of the
// grid it is a tile of (libheif 1.15 takes its defaults for such a tile, and shows
// the grid in wrong colours when the description is not theirs), else none.
HeifItems::Colour colourOf(const HeifItems::Picture &picture, const HeifItems::Coded &coded)
{
    return coded.colour.given ? coded.colour : picture.gridColour;
}

// Whether the picture is one this file decodes: the primary image libheif opened,
// no alpha beside it (libheif sets it on the picture it makes) and each coded
// picture's matrix one it converts.
bool decodedHere(const HeifItems::Picture &picture, heif_context *context, heif_image_handle *handle)
{
    heif_item_id primary = 0;
    if (heif_context_get_primary_image_ID(context, &primary).code != heif_error_Ok || primary != picture.id
        || heif_image_handle_has_alpha_channel(handle))
        return false;
    for (const HeifItems::Coded &coded : picture.coded)
        if (!YCbCrToRgb::takes(colourOf(picture, coded)))
            return false;
    return true;
}

// The target as the picture stands before its turns.
QSize unturned(const HeifItems::Picture &picture, const QSize &target)
{
    return picture.across() ? target.transposed() : target;
}

// What decoding the picture to target holds at its peak, as measured: a coded
// picture in libde265 (its planes at their depth, about half a byte a pixel of what
// it keeps of the blocks, and its own state: two mebibytes for a tile, four for a
// picture and half of one for each thread) beside its data three times (read, and
// the decoder's copy of the units with room to grow), once more where its threads
// decode rows of blocks; for a grid one tile in each band of columns, beside the
// data of a row of tiles and the row's strip of RGB words, for one picture the block
// of rows converted at once; what the rows go into (the picture at its size, or the
// target with the sums averaged into it), and the result turned.
qint64 codedBytes(const HeifItems::Picture &picture, const QSize &target)
{
    const HeifItems::Coded &first = picture.coded.front();
    const int threads = decodeThreads();
    const qint64 pixels = qint64(picture.tile.width()) * picture.tile.height();
    const qint64 sample = first.bits > 8 ? 2 : 1;
    const qint64 chromaQuarters = first.chroma == 3 ? 8 : first.chroma == 2 ? 4 : 2;
    const qint64 copies = !picture.grid && threads > 1 ? 4 : 3;
    const qint64 state = picture.grid ? qint64(2) << 20 : (qint64(4) << 20) + (threads - 1) * (qint64(512) << 10);
    const qint64 decoder =
        pixels * sample * (4 + chromaQuarters) / 4 + pixels / 2 + state + copies * picture.largestData();
    const qint64 bands = picture.grid ? std::min(threads, picture.columns) : 1;
    const qint64 row = picture.grid ? qint64(picture.tile.height()) * picture.size.width() * 4
                                          + picture.columns * picture.largestData()
                                    : qint64(picture.size.width()) * 4 * (threads > 1 ? kConvertRows : 1);
    const QSize kept = unturned(picture, target);
    const RowSink sink(picture.size, kept, false, false);
    const qint64 turned = picture.turns.empty() ? 0 : qint64(kept.width()) * kept.height() * 4;
    return bands * decoder + row + sink.bytes() + turned;
}

// Turns the picture as the file says.
QImage turned(QImage out, const std::vector<HeifItems::Turn> &turns)
{
    for (const HeifItems::Turn &turn : turns) {
        if (out.isNull())
            break;
        if (turn.mirror)
            out = out.mirrored(turn.leftRight, !turn.leftRight);
        else if (turn.quarters)
            out = out.transformed(QTransform().rotate(-90.0 * turn.quarters));
    }
    return out;
}

// A grid's tiles decoded a row of them at a time into a strip of the row's height,
// the columns in bands of their own thread, each band one tile at a time; the
// strip's rows then go into the sink.
bool decodeGrid(QIODevice &file, const HeifItems::Picture &picture, RowSink &sink, DecodeBudget::Hold &hold)
{
    const QSize size = picture.size;
    const QSize tile = picture.tile;
    HeldBuffer<QRgb> strip(qint64(tile.height()) * size.width());
    if (!strip.take(hold))
        return false;
    const int bands = std::min(decodeThreads(), picture.columns);
    std::vector<QByteArray> data(size_t(picture.columns));
    for (int r = 0; r < picture.rows; ++r) {
        const int top = r * tile.height();
        const int rows = std::min(tile.height(), size.height() - top);
        const HeifItems::Coded *row = &picture.coded[size_t(r * picture.columns)];
        // The file is read on this thread alone.
        for (int c = 0; c < picture.columns; ++c)
            data[size_t(c)] = HeifItems::data(file, picture, row[c]);
        std::atomic<bool> failed{false};
        CoParallel::inBands(picture.columns, bands, [&](int firstColumn, int endColumn) {
            CodedPicture coded;
            for (int c = firstColumn; c < endColumn && !failed.load(); ++c) {
                if (!coded.decode(row[c], std::move(data[size_t(c)]), false)) {
                    failed = true;
                    return;
                }
                const YCbCrToRgb convert(row[c].bits, colourOf(picture, row[c]));
                const int left = c * tile.width();
                const int columns = std::min(tile.width(), size.width() - left);
                for (int y = 0; y < rows; ++y)
                    convert.row(coded.image(), y, 0, columns, strip.data() + qint64(y) * size.width() + left);
                coded.reset();
            }
        });
        if (failed.load())
            return false;
        for (int y = 0; y < rows; ++y)
            sink.put(top + y, strip.data() + qint64(y) * size.width());
    }
    return true;
}

// The picture decoded and converted row by row into the target (its rows through a
// RowSink: the picture at its size, or averaged into the target), a grid's tiles
// into strips (decodeGrid), then turned as the file says; null where the file does
// not decode so, or not to the size libheif states (shown: libheif reads it then).
QImage decodeCoded(QIODevice &file, const HeifItems::Picture &picture, const QSize &shown, const QSize &target,
                   DecodeBudget::Hold &hold)
{
    if (picture.grid) {
        if ((picture.across() ? picture.size.transposed() : picture.size) != shown)
            return QImage();
        RowSink sink(picture.size, unturned(picture, target), false, false);
        if (!sink.take(hold) || !decodeGrid(file, picture, sink, hold))
            return QImage();
        return turned(sink.result(), picture.turns);
    }
    // A picture of the size libheif states is all the decoder may allocate.
    if (picture.size != shown && picture.size != shown.transposed())
        return QImage();
    const HeifItems::Coded &one = picture.coded.front();
    CodedPicture coded;
    if (!coded.decode(one, HeifItems::data(file, picture, one), true, decodeThreads()))
        return QImage();
    const QSize size = coded.size();
    if ((picture.across() ? size.transposed() : size) != shown)
        return QImage();
    RowSink sink(size, unturned(picture, target), false, false);
    if (!sink.take(hold))
        return QImage();
    const YCbCrToRgb convert(one.bits, colourOf(picture, one));
    // The rows are converted a block at a time in bands, then put in order.
    const int threads = decodeThreads();
    const int block = threads > 1 ? kConvertRows : 1;
    HeldBuffer<QRgb> rows(qint64(block) * size.width());
    if (!rows.take(hold))
        return QImage();
    for (int top = 0; top < size.height(); top += block) {
        const int count = std::min(block, size.height() - top);
        CoParallel::inBands(count, threads, [&](int first, int end) {
            for (int y = first; y < end; ++y)
                convert.row(coded.image(), top + y, 0, size.width(), rows.data() + qint64(y) * size.width());
        });
        for (int y = 0; y < count; ++y)
            sink.put(top + y, rows.data() + qint64(y) * size.width());
    }
    rows.reset();
    coded.reset();
    return turned(sink.result(), picture.turns);
}

// After a decode that held bytes: the planes libheif or libde265 took come from the
// decoding thread's heap, where freed they would stay resident beside the next
// thread's decode.
void trimAfter(qint64 bytes)
{
#ifdef __GLIBC__
    if (bytes > kTrimBytes)
        malloc_trim(0);
#else
    Q_UNUSED(bytes)
#endif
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
    if (!thumbnail) {
        QFile file(path);
        HeifItems::Picture picture;
        if (file.open(QIODevice::ReadOnly) && HeifItems::primary(file, &picture)
            && decodedHere(picture, context.get(), handle.get())) {
            const qint64 bytes = codedBytes(picture, target);
            DecodeBudget::Hold hold = budget ? DecodeBudget::Hold::alone(budget, bytes) : DecodeBudget::Hold();
            if (!hold.isGranted()) {
                if (tooLarge)
                    *tooLarge = true;
                return QImage();
            }
            QImage pixels = decodeCoded(file, picture, size, target, hold);
            trimAfter(bytes);
            if (!pixels.isNull()) {
                ColorProfile::convertToSrgb(pixels, iccProfile(handle.get()));
                return pixels;
            }
            // What libde265 does not decode so, libheif may still read.
        }
    }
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
    trimAfter(decodeBytes(decoded, target));
    if (pixels.isNull())
        return QImage();
    // Converted once it is small. A thumbnail is in the picture's colours.
    ColorProfile::convertToSrgb(pixels, iccProfile(handle.get()));
    return pixels;
}

void SysPrivate::setHeifThreads(int threads)
{
    gThreads = std::max(0, threads);
}

qint64 SysPrivate::heifWholeBytes(const QString &path)
{
    ContextPtr context;
    HandlePtr handle;
    if (!openPrimary(path, &context, &handle))
        return 0;
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    QFile file(path);
    HeifItems::Picture picture;
    if (file.open(QIODevice::ReadOnly) && HeifItems::primary(file, &picture)
        && decodedHere(picture, context.get(), handle.get()))
        return codedBytes(picture, size);
    return decodeBytes(handle.get(), size);
}

} // namespace IMG

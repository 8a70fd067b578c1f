#include "IMGJpeg.h"

#include "CoParallel.h"
#include "IMGBoxReducer.h"
#include "IMGColorProfile.h"
#include "IMGImage.h"
#include "IMGJpegIO.h"
#include "IMGLcms.h"

#include <QBuffer>
#include <QIODevice>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <jerror.h>

namespace IMG {

namespace {

// The decoder's own working memory (coefficient buffers of progressive files) is
// capped, so that a hostile header cannot make it allocate gigabytes.
constexpr long kMaxDecoderMemory = 1L << 30;
// A reduced decode of so many pixels or more sums its rows on a thread of its own
// (ReducerFeed); a smaller one, such as a grid's thumbnail, gains less than the
// thread costs.
constexpr qint64 kFeedPixels = qint64(4) << 20;
// Real progressive files have a few dozen scans; thousands only burn time.
constexpr int kMaxScans = 1000;

// ---- source adapter

void sourceInit(j_decompress_ptr)
{
}

boolean sourceFill(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<my_jpeg_source_mgr *>(cinfo->src);
    qint64 got = 0;
    if (src->memDevice) {
        // Hand the rest of the buffer over whole instead of copying it in pieces.
        const QByteArray &data = src->memDevice->data();
        const qint64 pos = src->memDevice->pos();
        if (pos >= 0 && pos < data.size()) {
            src->pub.next_input_byte = reinterpret_cast<const JOCTET *>(data.constData()) + pos;
            got = data.size() - pos;
            src->memDevice->seek(data.size());
        }
    } else {
        got = src->device->read(reinterpret_cast<char *>(src->buffer), sizeof(src->buffer));
        if (got > 0)
            src->pub.next_input_byte = src->buffer;
    }
    src->fakeEnd = got <= 0;
    if (got <= 0) {
        // A truncated file ends in a made-up end-of-image marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        src->pub.next_input_byte = src->buffer;
        got = 2;
    }
    src->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<my_jpeg_source_mgr *>(cinfo->src);
    if (count <= 0)
        return;
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        sourceFill(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void sourceTerm(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<my_jpeg_source_mgr *>(cinfo->src);
    // Leave a random-access device just behind the data that was consumed; the
    // made-up end marker was never read from it.
    if (!src->device->isSequential() && src->pub.bytes_in_buffer > 0 && !src->fakeEnd) {
        const qint64 pos = src->device->pos() - qint64(src->pub.bytes_in_buffer);
        if (pos >= 0)
            src->device->seek(pos);
    }
}

// ---- destination adapter

void destinationInit(j_compress_ptr)
{
}

boolean destinationEmpty(j_compress_ptr cinfo)
{
    auto *dst = reinterpret_cast<my_jpeg_destination_mgr *>(cinfo->dest);
    if (dst->device->write(reinterpret_cast<const char *>(dst->buffer), sizeof(dst->buffer)) != qint64(sizeof(dst->buffer)))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = sizeof(dst->buffer);
    return TRUE;
}

void destinationTerm(j_compress_ptr cinfo)
{
    auto *dst = reinterpret_cast<my_jpeg_destination_mgr *>(cinfo->dest);
    const qint64 used = qint64(sizeof(dst->buffer) - dst->pub.free_in_buffer);
    if (used > 0 && dst->device->write(reinterpret_cast<const char *>(dst->buffer), used) != used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// ---- error manager

struct ErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    void (*standardEmit)(j_common_ptr, int) = nullptr;
    bool damaged = false;
    // The decoder stopped for want of memory within its limit: without backing
    // store, a buffer that does not fit asks for one.
    bool overLimit = false;
};

// Warnings that mean picture data is missing or garbled: the entropy decoder ran
// out of data (a file cut short ends in the made-up end marker) or met codes that
// make no sense. Others leave the picture whole: an end of data where only the end
// marker was missing, stray bytes between markers, an unknown JFIF revision.
bool isDamageWarning(int code)
{
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

void emitMessage(j_common_ptr cinfo, int level)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    if (level < 0 && isDamageWarning(err->pub.msg_code))
        err->damaged = true;
    err->standardEmit(cinfo, level);
}

void errorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    if (err->pub.msg_code == JERR_NO_BACKING_STORE)
        err->overLimit = true;
    else
        (*cinfo->err->output_message)(cinfo);
    jpeg_destroy(cinfo);
    longjmp(err->jump, 1);
}

void progressMonitor(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_BAD_SCAN_SCRIPT);
}

// Everything one decode owns; released on every path by the destructor.
struct Decoder
{
    explicit Decoder(QIODevice *device) : source(device)
    {
        std::memset(&cinfo, 0, sizeof(cinfo));
        std::memset(&progress, 0, sizeof(progress));
    }
    ~Decoder()
    {
        if (cmykTransform)
            cmsDeleteTransform(cmykTransform);
        std::free(icc);
        jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    jpeg_decompress_struct cinfo;
    ErrorManager error;
    jpeg_progress_mgr progress;
    my_jpeg_source_mgr source;
    // RGB files go through the one conversion of every reader, CMYK files through
    // a transform of their own; grey files of a grey profile come with the colour of
    // each grey (their palette).
    std::unique_ptr<ProfileTransform> rgbTransform;
    cmsHTRANSFORM cmykTransform = nullptr;
    QVector<QRgb> greyColours;
    JOCTET *icc = nullptr;
    unsigned int iccLength = 0;
    QSize target{-1, -1};
    int densityUnit = 0;
    int densityX = 0;
    int densityY = 0;
    // Maps the picture's pages while the rows are decoded into it.
    std::unique_ptr<CoParallel::Prefault> prefault;
    // A reduced read: each row as it decodes (made colour where greys have colours)
    // is summed into the smaller picture, which is all that is kept of it. The hold
    // outlives what is taken from it.
    DecodeBudget::Hold hold;
    HeldBuffer<uchar> row;
    HeldBuffer<QRgb> colourRow;
    std::unique_ptr<BoxReducer> reducer;
    // A large reduced read sums its rows on a thread beside the decoder; it lets
    // the reducer and the hold go before they go.
    std::unique_ptr<ReducerFeed> feed;
};

// The conversion of an RGB file's pixels into sRGB through its embedded profile (or
// of a grey file's through a grey one), or null for none (bit 1 of flags keeps the
// colours as stored).
std::unique_ptr<ProfileTransform> createTransform(const JOCTET *icc, unsigned int iccLength, int flags, bool grey)
{
    if ((flags & 1) || !icc || iccLength == 0)
        return nullptr;
    auto transform = std::make_unique<ProfileTransform>(
        QByteArray::fromRawData(reinterpret_cast<const char *>(icc), int(iccLength)), false,
        ProfileTransform::Argb32, grey ? ProfileTransform::Grey : ProfileTransform::Colour);
    if (!transform->isValid() || transform->isGrey() != grey)
        return nullptr;
    return transform;
}

// A decoded row of width pixels into sRGB in place: CMYK through its transform (or
// the plain formula), RGB through its profile.
void convertRow(const Decoder *dec, uchar *line, int width, bool cmyk)
{
    if (cmyk) {
        if (dec->cmykTransform) {
            cmsDoTransform(dec->cmykTransform, line, line, cmsUInt32Number(width));
            for (int x = 0; x < width; ++x)
                line[4 * x + 3] = 0xFF;
        } else {
            auto *px = reinterpret_cast<QRgb *>(line);
            for (int x = 0; x < width; ++x) {
                const int c = line[4 * x], m = line[4 * x + 1], ye = line[4 * x + 2], k = line[4 * x + 3];
                px[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
            }
        }
    } else if (dec->rgbTransform) {
        dec->rgbTransform->apply(line, width, 1, qsizetype(width) * 4);
    }
}

// The transform of a CMYK file's pixels into sRGB: through its embedded profile
// when that is a CMYK one, else through the generic one; null for none.
cmsHTRANSFORM createCmykTransform(const JOCTET *icc, unsigned int iccLength)
{
    Lcms::Profile embedded(icc && iccLength > 0 ? cmsOpenProfileFromMem(icc, iccLength) : nullptr);
    Lcms::Profile generic;
    cmsHPROFILE source = nullptr;
    if (embedded.handle && cmsGetColorSpace(embedded.handle) == cmsSigCmykData) {
        source = embedded.handle;
    } else {
        generic.handle = Lcms::openGenericCmykProfile();
        source = generic.handle;
    }
    if (!source)
        return nullptr;
    Lcms::Profile srgb(cmsCreate_sRGBProfile());
    // JPEG files store CMYK inverted (the Adobe convention).
    return cmsCreateTransform(source, TYPE_CMYK_8_REV, srgb.handle, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
}

// The libjpeg part of a decode. setjmp lives here, so nothing with a destructor
// may be alive in this frame while libjpeg runs: every owned resource is in dec.
bool decode(Decoder *dec, const QSize &box, unsigned int maxPixels, QSize *sourceSize, QImage *image, int flags,
            long memoryLimit, int scale)
{
    j_decompress_ptr cinfo = &dec->cinfo;
    cinfo->err = jpeg_std_error(&dec->error.pub);
    dec->error.pub.error_exit = errorExit;
    dec->error.standardEmit = dec->error.pub.emit_message;
    dec->error.pub.emit_message = emitMessage;
    if (setjmp(dec->error.jump))
        return false;

    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = memoryLimit > 0 ? qMin(memoryLimit, kMaxDecoderMemory) : kMaxDecoderMemory;
    dec->progress.progress_monitor = progressMonitor;
    cinfo->progress = &dec->progress;
    cinfo->src = &dec->source.pub;
    jpeg_icc_setup_read_profile(cinfo);
    jpeg_read_header(cinfo, TRUE);

    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    jpeg_calc_output_dimensions(cinfo);
    const int sw = int(cinfo->output_width);
    const int sh = int(cinfo->output_height);
    if (sourceSize)
        *sourceSize = QSize(sw, sh);

    dec->target = Image::targetSize(QSize(sw, sh), box, maxPixels);
    cinfo->scale_denom = (unsigned int)Jpeg::scaleDenominator(QSize(sw, sh), dec->target);
    if (scale > int(cinfo->scale_denom)) {
        // Smaller than the target: the picture is what the scale gives.
        cinfo->scale_denom = (unsigned int)qMin(scale, 8);
        dec->target = QSize();
    }
    cinfo->dct_method = JDCT_ISLOW;

    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    QImage::Format format = QImage::Format_RGB32;
    if (cinfo->out_color_space == JCS_GRAYSCALE)
        format = QImage::Format_Indexed8;
    else if (cinfo->out_color_space == JCS_RGB)
        cinfo->out_color_space = JCS_EXT_BGRA;
    else if (!cmyk)
        ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    const bool grey = format == QImage::Format_Indexed8;
    jpeg_calc_output_dimensions(cinfo);

    // The markers were kept with the header.
    if (jpeg_icc_read_profile(cinfo, &dec->icc, &dec->iccLength)) {
        if (cmyk) {
            dec->cmykTransform = createCmykTransform(dec->icc, dec->iccLength);
        } else {
            dec->rgbTransform = createTransform(dec->icc, dec->iccLength, flags, grey);
            if (grey && dec->rgbTransform) {
                dec->greyColours.resize(256);
                dec->rgbTransform->greyColours(8, dec->greyColours.data());
                dec->rgbTransform.reset();
            }
        }
    }
    std::free(dec->icc);
    dec->icc = nullptr;
    if (cmyk && !dec->cmykTransform)
        dec->cmykTransform = createCmykTransform(nullptr, 0);

    const int ow = int(cinfo->output_width);
    const int oh = int(cinfo->output_height);
    if (qint64(ow) * oh > Jpeg::kMaxPixels)
        ERREXIT(cinfo, JERR_WIDTH_OVERFLOW);
    // Short of the target, the DCT's scale is as close above it as it goes: the rest
    // of the way each pixel is the mean of the decoded area it covers, as the other
    // readers reduce.
    const bool reduce = dec->target.isValid() && dec->target != QSize(ow, oh);
    const bool coloured = grey && !dec->greyColours.isEmpty();
    if (reduce) {
        dec->row.resize(qint64(ow) * (grey ? 1 : 4));
        dec->colourRow.resize(coloured ? ow : 0);
        dec->reducer = std::make_unique<BoxReducer>(QSize(ow, oh), dec->target,
                                                    grey && !coloured ? BoxReducer::Grey : BoxReducer::Rgb32, false,
                                                    QSize(sw, sh), int(cinfo->scale_denom));
        if (!dec->row.take(dec->hold) || !dec->colourRow.take(dec->hold) || !dec->reducer->take(dec->hold))
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        // Where another core is free, the rows of a large decode are summed there;
        // without room for its batches the rows are summed here as they come.
        if (qint64(ow) * oh >= kFeedPixels && CoParallel::usableCores() > 1) {
            dec->feed = std::make_unique<ReducerFeed>(*dec->reducer, qint64(ow) * (grey && !coloured ? 1 : 4));
            if (!dec->feed->start(dec->hold))
                dec->feed.reset();
        }
    } else {
        if (image->size() != QSize(ow, oh) || image->format() != format)
            *image = QImage(ow, oh, format);
        if (image->isNull())
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        if (grey) {
            QVector<QRgb> palette = dec->greyColours;
            if (palette.isEmpty()) {
                palette.resize(256);
                for (int i = 0; i < 256; ++i)
                    palette[i] = qRgb(i, i, i);
            }
            image->setColorTable(palette);
        }
        dec->prefault.reset(new (std::nothrow) CoParallel::Prefault(image->bits(), size_t(image->sizeInBytes())));
    }

    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        JSAMPROW row = !reduce ? image->scanLine(y) : dec->feed && !coloured ? dec->feed->row(y) : dec->row.data();
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            continue;
        if (!grey)
            convertRow(dec, row, ow, cmyk);
        if (!reduce)
            continue;
        if (coloured) {
            QRgb *words = dec->feed ? reinterpret_cast<QRgb *>(dec->feed->row(y)) : dec->colourRow.data();
            const QRgb *colours = dec->greyColours.constData();
            for (int x = 0; x < ow; ++x)
                words[x] = colours[row[x]];
            if (dec->feed)
                dec->feed->put();
            else
                dec->reducer->addRow(y, reinterpret_cast<const uchar *>(words));
        } else if (dec->feed) {
            dec->feed->put();
        } else {
            dec->reducer->addRow(y, row);
        }
    }
    if (dec->feed) {
        dec->feed->finish();
        dec->feed.reset();
    }
    if (reduce) {
        // The reducer lets its picture go, so that setting its resolution copies
        // nothing.
        *image = dec->reducer->result();
        dec->reducer.reset();
    }

    jpeg_finish_decompress(cinfo);
    dec->densityUnit = cinfo->density_unit;
    dec->densityX = cinfo->X_density;
    dec->densityY = cinfo->Y_density;
    jpeg_destroy_decompress(cinfo);
    return true;
}

// Everything one encode owns; released on every path by the destructor.
struct Encoder
{
    Encoder(QIODevice *device, const Jpeg::Band &band) : destination(device), band(band)
    {
        std::memset(&cinfo, 0, sizeof(cinfo));
    }
    ~Encoder() { jpeg_destroy_compress(&cinfo); }
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    // The band of count rows from top into rows; false when it is not what was asked.
    bool fetch(int top, int count, int width)
    {
        rows = band(top, count);
        return rows.width() == width && rows.height() >= count && rows.depth() == 32;
    }

    jpeg_compress_struct cinfo;
    ErrorManager error;
    my_jpeg_destination_mgr destination;
    const Jpeg::Band &band;
    QImage rows;
    QByteArray line;
};

// Rows asked of the band source at a time.
constexpr int kBandRows = 16;

// The libjpeg part of an encode, set up as Qt's writer sets it up for 32-bit
// images. setjmp lives here, so nothing with a destructor may be alive in this
// frame while libjpeg runs: every owned resource is in enc.
bool encode(Encoder *enc, const QSize &size, int dotsPerMeterX, int dotsPerMeterY, int quality)
{
    j_compress_ptr cinfo = &enc->cinfo;
    cinfo->err = jpeg_std_error(&enc->error.pub);
    enc->error.pub.error_exit = errorExit;
    if (setjmp(enc->error.jump))
        return false;

    jpeg_create_compress(cinfo);
    cinfo->dest = &enc->destination.pub;
    const int w = size.width();
    const int h = size.height();
    cinfo->image_width = JDIMENSION(w);
    cinfo->image_height = JDIMENSION(h);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);

    // The resolution in the unit that holds it more closely (centimetres on a tie),
    // as Qt's writer chooses it.
    const qreal inchX = dotsPerMeterX * 2.54 / 100.;
    const qreal inchY = dotsPerMeterY * 2.54 / 100.;
    const qreal diffInch = qAbs(inchX - qRound(inchX)) + qAbs(inchY - qRound(inchY));
    const qreal diffCm =
        (qAbs(dotsPerMeterX / 100. - qRound(dotsPerMeterX / 100.)) + qAbs(dotsPerMeterY / 100. - qRound(dotsPerMeterY / 100.))) *
        2.54;
    if (diffInch < diffCm) {
        cinfo->density_unit = 1;
        cinfo->X_density = UINT16(qRound(inchX));
        cinfo->Y_density = UINT16(qRound(inchY));
    } else {
        cinfo->density_unit = 2;
        cinfo->X_density = UINT16((dotsPerMeterX + 50) / 100);
        cinfo->Y_density = UINT16((dotsPerMeterY + 50) / 100);
    }
    jpeg_set_quality(cinfo, quality >= 0 ? qMin(quality, 100) : 75, TRUE);
    jpeg_start_compress(cinfo, TRUE);

    enc->line.resize(3 * w);
    JSAMPROW row = reinterpret_cast<JSAMPROW>(enc->line.data());
    for (int top = 0; top < h; top += kBandRows) {
        const int count = qMin(kBandRows, h - top);
        if (!enc->fetch(top, count, w))
            ERREXIT(cinfo, JERR_BAD_IN_COLORSPACE);
        for (int y = 0; y < count; ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(enc->rows.constScanLine(y));
            uchar *out = row;
            for (int x = 0; x < w; ++x) {
                *out++ = uchar(qRed(in[x]));
                *out++ = uchar(qGreen(in[x]));
                *out++ = uchar(qBlue(in[x]));
            }
            jpeg_write_scanlines(cinfo, &row, 1);
        }
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

int Jpeg::scaleDenominator(const QSize &source, const QSize &target)
{
    if (target.width() < 1 || target.height() < 1)
        return 1;
    const int ratio = qMin(source.width() / target.width(), source.height() / target.height());
    return ratio < 2 ? 1 : ratio < 4 ? 2 : ratio < 8 ? 4 : 8;
}

Jpeg::Header Jpeg::readHeader(QIODevice *device)
{
    Header header;
    if (!device || device->isSequential())
        return header;
    const qint64 start = device->pos();
    auto readByte = [device](uchar *byte) { return device->getChar(reinterpret_cast<char *>(byte)); };
    uchar marker = 0;
    if (!readByte(&marker) || marker != 0xFF || !readByte(&marker) || marker != 0xD8) {
        device->seek(start);
        return header;
    }
    // Segment after segment (a marker, its length, its bytes) up to the frame header
    // and on to the first scan's header.
    int frameComponents = 0;
    int scanComponents = 0;
    for (int segment = 0; segment < 4096; ++segment) {
        uchar byte = 0;
        do {
            if (!readByte(&byte))
                break;
        } while (byte != 0xFF);
        do {
            if (!readByte(&marker))
                break;
        } while (marker == 0xFF);
        if (byte != 0xFF || marker == 0xFF || marker == 0xD9)
            break;
        if (marker == 0xDA) {
            uchar scan[3];
            if (device->read(reinterpret_cast<char *>(scan), 3) == 3)
                scanComponents = scan[2];
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        uchar length[2];
        if (device->read(reinterpret_cast<char *>(length), 2) != 2)
            break;
        const int bytes = (length[0] << 8 | length[1]) - 2;
        if (bytes < 0)
            break;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (!device->seek(device->pos() + bytes))
                break;
            continue;
        }
        if (header.size.isValid())
            break; // a second frame header: the decoder fails on it
        const QByteArray data = device->read(bytes);
        const auto *f = reinterpret_cast<const uchar *>(data.constData());
        const int components = data.size() >= 6 ? f[5] : 0;
        if (components < 1 || data.size() < 6 + 3 * components)
            break;
        int hMax = 1;
        int vMax = 1;
        for (int c = 0; c < components; ++c) {
            hMax = qMax(hMax, f[7 + 3 * c] >> 4);
            vMax = qMax(vMax, f[7 + 3 * c] & 15);
        }
        double samples = 0;
        for (int c = 0; c < components; ++c)
            samples += double(qMax(1, f[7 + 3 * c] >> 4) * qMax(1, f[7 + 3 * c] & 15)) / (hMax * vMax);
        const int height = f[1] << 8 | f[2];
        const int width = f[3] << 8 | f[4];
        if (width <= 0 || height <= 0)
            break;
        header.size = QSize(width, height);
        // SOF2, SOF6, SOF10 and SOF14 are the progressive frames.
        header.progressive = (marker & 3) == 2;
        header.wholeCoefficients = header.progressive;
        header.samplesPerPixel = samples;
        header.components = components;
        frameComponents = components;
    }
    // A first scan of fewer components than the frame makes the decoder buffer
    // the whole picture as a progressive one does.
    if (header.size.isValid() && !header.progressive && scanComponents > 0 && scanComponents < frameComponents)
        header.wholeCoefficients = true;
    device->seek(start);
    return header;
}

qint64 Jpeg::decoderBytes(const Header &header, int scale)
{
    if (!header.size.isValid())
        return 0;
    // Whole blocks of the largest sampling (16 pixels a side covers every common one).
    const auto blocks = [](int side) { return double((qint64(side) + 15) / 16 * 16); };
    const double coefficients =
        header.wholeCoefficients ? 2.0 * header.samplesPerPixel * blocks(header.size.width()) * blocks(header.size.height())
                                 : 0.0;
    // A few row groups of every component at the width decoded, in the main buffer,
    // the upsampler and the colour conversion, and the codec's state.
    const qint64 width = (qint64(header.size.width()) + scale - 1) / qMax(1, scale);
    const qint64 rows = 64 * qMax(1, header.components) * width + (qint64(1) << 20);
    return qint64(coefficients) + rows;
}

my_jpeg_source_mgr::my_jpeg_source_mgr(QIODevice *device)
    : device(device), memDevice(qobject_cast<QBuffer *>(device)), fakeEnd(false)
{
    pub.next_input_byte = nullptr;
    pub.bytes_in_buffer = 0;
    pub.init_source = sourceInit;
    pub.fill_input_buffer = sourceFill;
    pub.skip_input_data = sourceSkip;
    pub.resync_to_restart = jpeg_resync_to_restart;
    pub.term_source = sourceTerm;
}

my_jpeg_destination_mgr::my_jpeg_destination_mgr(QIODevice *device) : device(device)
{
    pub.next_output_byte = buffer;
    pub.free_in_buffer = sizeof(buffer);
    pub.init_destination = destinationInit;
    pub.empty_output_buffer = destinationEmpty;
    pub.term_destination = destinationTerm;
}

bool Jpeg::readImage(QIODevice *device, const QSize &box, unsigned int maxPixels, QSize *sourceSize, QImage *image,
                     int flags, bool *damaged, qint64 memoryLimit, bool *overLimit, int scale)
{
    if (damaged)
        *damaged = false;
    if (overLimit)
        *overLimit = false;
    if (!image)
        return false;
    if (!device || !device->isReadable()) {
        *image = QImage();
        return false;
    }
    std::unique_ptr<Decoder> dec(new (std::nothrow) Decoder(device));
    if (!dec) {
        *image = QImage();
        return false;
    }
    const bool decoded =
        decode(dec.get(), box, maxPixels, sourceSize, image, flags, long(qMin<qint64>(memoryLimit, kMaxDecoderMemory)),
               scale);
    dec->prefault.reset(); // done with the picture's memory before it may go
    if (!decoded) {
        *image = QImage();
        if (overLimit)
            *overLimit = dec->error.overLimit;
        return false;
    }
    if (damaged)
        *damaged = dec->error.damaged;

    if (dec->densityUnit == 1) {
        image->setDotsPerMeterX(int(dec->densityX * 100 / 2.54));
        image->setDotsPerMeterY(int(dec->densityY * 100 / 2.54));
    } else if (dec->densityUnit == 2) {
        image->setDotsPerMeterX(dec->densityX * 100);
        image->setDotsPerMeterY(dec->densityY * 100);
    }
    return !image->isNull();
}

bool Jpeg::writeImage(QIODevice *device, const QSize &size, int dotsPerMeterX, int dotsPerMeterY, int quality,
                      const Band &band)
{
    if (!device || size.width() < 1 || size.height() < 1 || size.width() > JPEG_MAX_DIMENSION ||
        size.height() > JPEG_MAX_DIMENSION || !band)
        return false;
    Encoder enc(device, band);
    return encode(&enc, size, dotsPerMeterX, dotsPerMeterY, quality);
}

Jpeg::XmpSegments Jpeg::xmpSegments(QIODevice *device)
{
    static const char kXmpId[] = "http://ns.adobe.com/xap/1.0/";
    constexpr int kIdSize = int(sizeof(kXmpId)); // with its closing zero
    // The head of a stream longer than this is not kept: such a stream is read
    // whole by the library instead.
    constexpr int kMaxHeadBytes = 16 * 1024 * 1024;
    XmpSegments out;
    if (!device->seek(0))
        return out;
    // The stream is read in pieces as the walk needs them (the segments before
    // the scan are usually all in the first); data holds it from base on.
    QByteArray data;
    qint64 base = 0;
    auto have = [device, &data, &base](qint64 end) {
        while (base + data.size() < end) {
            const QByteArray more = device->read(qMax<qint64>(16 * 1024, end - base - data.size()));
            if (more.isEmpty())
                return false;
            data += more;
        }
        return true;
    };
    auto at = [&data, &base](qint64 pos) { return data.constData() + (pos - base); };
    auto byte = [&at](qint64 pos) { return uchar(*at(pos)); };
    if (!have(2) || byte(0) != 0xFF || byte(1) != 0xD8)
        return out;
    QByteArray &head = out.head;
    head.append("\xFF\xD8", 2);
    bool plain = true;
    qint64 packetBytes = 0;
    qint64 pos = 2;
    for (;;) {
        // What the walk has passed is no longer needed.
        if (pos - base > 1024 * 1024) {
            data.remove(0, int(pos - base));
            base = pos;
        }
        if (!have(pos + 2) || byte(pos) != 0xFF)
            break;
        const uchar code = byte(pos + 1);
        if (code == 0xFF || code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            plain = false;
            head.clear();
            out.packets.clear();
            pos += 2;
            continue;
        }
        if (code == 0xD9 || code == 0xDA) {
            head.append(at(pos), 2);
            out.plain = plain;
            if (plain && code == 0xDA)
                out.scanAt = pos;
            return out;
        }
        if (!have(pos + 4))
            break;
        const int length = byte(pos + 2) << 8 | byte(pos + 3);
        if (length < 2 || !have(pos + 2 + length))
            break;
        const char *body = at(pos + 4);
        const int bodySize = length - 2;
        if (code == 0xE1 && bodySize >= kIdSize && std::memcmp(body, kXmpId, size_t(kIdSize)) == 0) {
            const QByteArray packet(body + kIdSize, bodySize - kIdSize);
            if (bodySize > kIdSize) {
                ++out.standardCount;
                out.lastStandard = packet;
            }
            if (plain) {
                out.packets.append(packet);
                packetBytes += packet.size();
                const int blanks = out.packets.size();
                const int held = 2 + kIdSize + blanks;
                plain = held <= 0xFFFF;
                head.append(at(pos), 2);
                head.append(char(held >> 8 & 0xFF));
                head.append(char(held & 0xFF));
                head.append(kXmpId, kIdSize);
                head.append(QByteArray(blanks, ' '));
            }
        } else if (plain) {
            head.append(at(pos), 2 + length);
        }
        if (plain && (head.size() > kMaxHeadBytes || packetBytes > kMaxHeadBytes))
            plain = false;
        if (!plain) {
            head.clear();
            out.packets.clear();
        }
        pos += 2 + length;
    }
    out.head.clear();
    out.packets.clear();
    return out;
}

} // namespace IMG

// ---- ICC profiles in APP2 markers (ICC.1, Annex B)

namespace {
constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned int kIccOverhead = 14; // "ICC_PROFILE\0", sequence number, count
constexpr unsigned int kIccMaxPiece = 65533 - kIccOverhead;
const char kIccId[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};

// A profile has at most 255 chunks, its sequence numbers being single bytes.
constexpr int kIccMaxChunks = 255;
// What libjpeg's pool adds to each block it hands out (its header, the alignment).
constexpr long kPoolBlockOverhead = 64;

bool isIccMarker(jpeg_saved_marker_ptr marker)
{
    return marker->marker == kIccMarker && marker->data_length >= kIccOverhead
           && std::memcmp(marker->data, kIccId, sizeof(kIccId)) == 0;
}

// APP2 markers once more chunks came than a profile has: passed over.
boolean skipIccChunk(j_decompress_ptr cinfo)
{
    jpeg_marker_skip_bytes(cinfo, jpeg_marker_data_length(cinfo));
    return TRUE;
}

// Keeps the APP2 markers that are ICC chunks, as libjpeg keeps saved markers (in its
// image pool, on the list of saved markers), but bounded on their own: at most the
// chunks of one profile, and outside the decoder's memory limit, so that a large
// profile never makes a small picture too large to decode. A chunk past the most a
// profile has is kept without its data, so that the profile is refused (its sequence
// number repeats one, or its count disagrees); later ones are passed over, as are
// other APP2 markers.
boolean keepIccChunk(j_decompress_ptr cinfo)
{
    const long length = jpeg_marker_data_length(cinfo);
    if (length < long(kIccOverhead)) {
        jpeg_marker_skip_bytes(cinfo, length);
        return TRUE;
    }
    JOCTET head[kIccOverhead];
    jpeg_marker_read_bytes(cinfo, head, kIccOverhead);
    if (std::memcmp(head, kIccId, sizeof(kIccId)) != 0) {
        jpeg_marker_skip_bytes(cinfo, length - long(kIccOverhead));
        return TRUE;
    }
    int kept = 0;
    jpeg_saved_marker_ptr *tail = &cinfo->marker_list;
    for (; *tail; tail = &(*tail)->next) {
        if (isIccMarker(*tail))
            ++kept;
    }
    const bool whole = kept < kIccMaxChunks;
    const unsigned int dataLength = whole ? unsigned(length) : kIccOverhead;
    const size_t bytes = sizeof(jpeg_marker_struct) + dataLength;
    auto *marker = static_cast<jpeg_saved_marker_ptr>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, bytes));
    if (cinfo->mem->max_memory_to_use > 0)
        cinfo->mem->max_memory_to_use += long(bytes) + kPoolBlockOverhead;
    marker->next = nullptr;
    marker->marker = UINT8(kIccMarker);
    marker->original_length = unsigned(length);
    marker->data_length = dataLength;
    marker->data = reinterpret_cast<JOCTET *>(marker + 1);
    std::memcpy(marker->data, head, kIccOverhead);
    jpeg_marker_read_bytes(cinfo, marker->data + kIccOverhead, dataLength - kIccOverhead);
    jpeg_marker_skip_bytes(cinfo, length - long(dataLength));
    *tail = marker;
    if (!whole)
        jpeg_set_marker_processor(cinfo, kIccMarker, skipIccChunk);
    return TRUE;
}
} // namespace

// The next count bytes of the marker being read; the sources here never suspend
// (at the end of the data they make up an end marker).
void jpeg_marker_read_bytes(j_decompress_ptr cinfo, JOCTET *out, size_t count)
{
    jpeg_source_mgr *src = cinfo->src;
    while (count > 0) {
        if (src->bytes_in_buffer == 0 && !(*src->fill_input_buffer)(cinfo))
            ERREXIT(cinfo, JERR_CANT_SUSPEND);
        const size_t n = qMin(count, src->bytes_in_buffer);
        std::memcpy(out, src->next_input_byte, n);
        src->next_input_byte += n;
        src->bytes_in_buffer -= n;
        out += n;
        count -= n;
    }
}

// The length of the marker's data, after its two length bytes (below 0 for a
// length that does not even count itself, which libjpeg takes as no data).
long jpeg_marker_data_length(j_decompress_ptr cinfo)
{
    JOCTET length[2];
    jpeg_marker_read_bytes(cinfo, length, 2);
    return long(length[0] << 8 | length[1]) - 2;
}

void jpeg_marker_skip_bytes(j_decompress_ptr cinfo, long count)
{
    if (count > 0)
        (*cinfo->src->skip_input_data)(cinfo, count);
}

void jpeg_icc_setup_read_profile(j_decompress_ptr cinfo)
{
    jpeg_set_marker_processor(cinfo, kIccMarker, keepIccChunk);
}

bool jpeg_icc_read_profile(j_decompress_ptr cinfo, JOCTET **data, unsigned int *length)
{
    *data = nullptr;
    *length = 0;
    int count = 0;
    bool seen[256] = {};
    const JOCTET *pieces[256] = {};
    unsigned int sizes[256] = {};
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (!isIccMarker(m))
            continue;
        const int seq = m->data[12];
        const int markerCount = m->data[13];
        if (count == 0)
            count = markerCount;
        else if (markerCount != count)
            return false;
        if (seq == 0 || seq > count || seen[seq])
            return false;
        seen[seq] = true;
        pieces[seq] = m->data + kIccOverhead;
        sizes[seq] = m->data_length - kIccOverhead;
    }
    if (count == 0)
        return false;
    size_t total = 0;
    for (int seq = 1; seq <= count; ++seq) {
        if (!seen[seq])
            return false;
        total += sizes[seq];
    }
    if (total == 0)
        return false;
    auto *out = static_cast<JOCTET *>(std::malloc(total));
    if (!out)
        return false;
    size_t offset = 0;
    for (int seq = 1; seq <= count; ++seq) {
        std::memcpy(out + offset, pieces[seq], sizes[seq]);
        offset += sizes[seq];
    }
    *data = out;
    *length = unsigned(total);
    return true;
}

void jpeg_icc_write_profile(j_compress_ptr cinfo, const JOCTET *data, unsigned int length)
{
    if (!data || length == 0)
        return;
    const unsigned int count = (length + kIccMaxPiece - 1) / kIccMaxPiece;
    if (count > 255)
        return; // the sequence numbers are single bytes
    for (unsigned int seq = 1; seq <= count; ++seq) {
        const unsigned int piece = qMin(kIccMaxPiece, length);
        jpeg_write_m_header(cinfo, kIccMarker, piece + kIccOverhead);
        for (char c : kIccId)
            jpeg_write_m_byte(cinfo, c);
        jpeg_write_m_byte(cinfo, int(seq));
        jpeg_write_m_byte(cinfo, int(count));
        for (unsigned int i = 0; i < piece; ++i)
            jpeg_write_m_byte(cinfo, data[i]);
        data += piece;
        length -= piece;
    }
}

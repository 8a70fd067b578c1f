/*
 * Makes encoded pictures and colour profiles for image tests, and measures what comes back as
 * pixels, coefficients, tables or raw segments. The JPEG writers hand a callback to one shared
 * compressor setup and most of the JPEG readers hand one to a shared decompressor setup; a library
 * error in either jumps back to the setup, which cleans up and reports an empty or false result.
 * The profile makers finish in profileBytes, which serialises the Little CMS handle and closes it.
 * Reference conversions run through Little CMS directly, so that their pixels can be held against
 * another decoder's.
 */
#include "ImageFixture.h"

#include "IMGImage.h"
#include "IMGJpegIO.h"
#include "LvTest.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <lcms2.h>
#include <webp/encode.h>

namespace ImageFixture {

namespace {
// A RIFF chunk: its type, its length (little-endian) and its data, padded to an even
// length.
QByteArray riffChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(type, 4);
    const quint32 length = quint32(data.size());
    for (int i = 0; i < 4; ++i)
        chunk.append(char(length >> (8 * i) & 0xFF));
    chunk += data;
    // The length written above leaves the pad byte out, as RIFF wants it: 5 bytes of data give a
    // length of 5 but a chunk of 4 + 4 + 5 + 1 = 14 bytes.
    if (data.size() % 2)
        chunk.append('\0');
    return chunk;
}

struct Error
{
    // Must stay the first member: libjpeg knows only the address of pub, and errorExit casts that
    // address back to the whole Error.
    jpeg_error_mgr pub;
    // Filled by setjmp in the function that owns the Error; the jump is valid only while that
    // function is still running.
    jmp_buf jump;
};
// Replaces libjpeg's default handler, which would end the test process. libjpeg requires that this
// handler does not return, so it jumps to the owner's setjmp, which then yields 1 and takes the
// clean-up branch.
void errorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<Error *>(cinfo->err)->jump, 1);
}

// A JPEG of the given size and input colour space through a compressor with the
// defaults set; write does the rest (start, data, finish). Empty on a library
// error. write must keep no objects with destructors of its own: an error jumps
// straight back here.
QByteArray compressed(int width, int height, int components, J_COLOR_SPACE space,
                      const std::function<void(j_compress_ptr)> &write)
{
    // The buffer and dest are constructed before setjmp, so the error branch leaves through their
    // destructors like any other return.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    IMG::my_jpeg_destination_mgr dest(&buffer);
    jpeg_compress_struct cinfo;
    Error err;
    // jpeg_std_error fills in every handler, so error_exit is replaced after it; both come before
    // jpeg_create_compress, which may already report an error.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return QByteArray();
    }
    jpeg_create_compress(&cinfo);
    // jpeg_create_compress clears the struct except for a few fields such as err, so the
    // destination and the image description can only be set after it.
    cinfo.dest = &dest.pub;
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // Derives the stored colour space, sampling, and the tables from in_color_space, so it follows
    // that assignment; it precedes write because it would overwrite the settings made there.
    jpeg_set_defaults(&cinfo);
    write(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return buffer.data();
}
} // namespace

// Hands back the path it wrote so that a call can be nested in another; a null string means that
// the write failed.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    return LvTest::writeFile(path, bytes) ? path : QString();
}

// Runs the reader under test on a file and returns its picture. When the file cannot be opened the
// result is a null image and none of the caller's outputs is touched.
QImage gridRead(const QString &path, unsigned int maxPixels, QSize *original, bool *damaged,
                IMG::DecodeBudget *budget, bool *tooLarge, QString *format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // Targets for the format and original size when the caller passes null for them; damaged,
    // budget and tooLarge are passed on as they come, null included.
    QString readFormat;
    QSize readOriginal;
    IMG::Image::ImageType type = IMG::Image::Normal;
    int count = 0;
    QImage image;
    IMG::Image::_readImage(&file, QSize(), maxPixels, format ? format : &readFormat,
                           original ? original : &readOriginal, &type, &count, &image, 0, damaged, budget, tooLarge);
    return image;
}

// The tolerance is inclusive and holds for each colour channel by itself; alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The largest difference of one channel at one pixel, alpha included. Premultiplying first makes
// the hidden colour of fully transparent pixels irrelevant: 0x00FF0000 and 0x000000FF both become
// 0 and count as equal. The loops run over the size of a, so b must have the same size.
int maxDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                              qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Gives the pixels in the order the file stores them, with an orientation from the metadata left
// unapplied; a null image if Qt cannot read the bytes.
QImage decodeStored(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    return reader.read();
}

// Draws a colour gradient with a shaded disc and fine grain, so that a codec meets smooth areas,
// an edge and noise. Everything follows from x, y and the size, so the same size gives the same
// pixels on each run.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int cx = width * 2 / 5;
    const int cy = height / 2;
    // The squared radius of the disc: a 100x60 picture has its centre at (40, 30) and a radius of
    // 60 / 4 = 15, so r2 is 225. A side under 4 gives 0; then d2 < r2 holds nowhere and the
    // divisions by r2 are not reached.
    const qint64 r2 = qint64(std::min(width, height) / 4) * (std::min(width, height) / 4);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A hash of the position serves as noise; the unsigned products wrap by definition, so
            // it comes out alike on every platform.
            quint32 hash = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
            hash ^= hash >> 13;
            hash *= 0x5bd1e995u;
            hash ^= hash >> 15;
            // The low three bits give 0 to 7, hence a grain of -4 to 3, added equally to the three
            // channels so that it changes brightness rather than hue.
            const int grain = int(hash & 7) - 4;
            const qint64 d2 = qint64(x - cx) * (x - cx) + qint64(y - cy) * (y - cy);
            int red = 40 + x * 170 / width;
            int green = 60 + y * 150 / height;
            int blue = 200 - (x + y) * 150 / (width + height);
            if (d2 < r2) {
                // The disc darkens towards its rim. With r2 = 225, the centre has red 235, and a
                // pixel at d2 = 180 has 235 - 180 * 80 / 225 = 171.
                red = 235 - int(d2 * 80 / r2);
                green = 150 - int(d2 * 60 / r2);
                blue = 60;
            }
            line[x] = qRgb(qBound(0, red + grain, 255), qBound(0, green + grain, 255), qBound(0, blue + grain, 255));
        }
    }
    return image;
}

// The peak signal-to-noise ratio in decibels over red, green and blue; higher is closer. Every
// channel off by 1 gives a mean square error of 1 and about 48.1 dB. Pictures of different size,
// or null ones, give 0, so a test for a minimum fails on them.
double psnr(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(j));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i) {
            const int dr = qRed(p[i]) - qRed(q[i]);
            const int dg = qGreen(p[i]) - qGreen(q[i]);
            const int db = qBlue(p[i]) - qBlue(q[i]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // Equal pictures would divide by zero below; 1000 stands for a perfect match and lies above
    // any ratio computed from a real difference.
    if (sum == 0)
        return 1000;
    const double mse = sum / (3.0 * x.width() * x.height());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

namespace {
// A decompressor over the JPEG with the header read, handed to read; false on a
// library error. read must keep no objects with destructors of its own.
bool withHeader(const QByteArray &jpeg, const std::function<void(j_decompress_ptr)> &read)
{
    // The same error scheme as in compressed: the handlers are set before the decompressor is
    // created, and a jump ends in the branch that destroys it and returns false.
    jpeg_decompress_struct cinfo;
    Error err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the array's memory without copying, so jpeg has to stay
    // unchanged until the decompressor is destroyed.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    read(&cinfo);
    // Releases the decompressor in whatever state read left it, so a callback may stop after the
    // header, as the one in quantTables does.
    jpeg_destroy_decompress(&cinfo);
    return true;
}
} // namespace

// Reads the quantised DCT coefficients as stored, with no inverse transform or colour conversion,
// so that two files can be compared without rounding. Each component holds its blocks row by row,
// 64 values a block: in a component 3 blocks wide, the block at row 1, column 2 starts at (1 * 3 +
// 2) * 64 = 320.
Coefficients readCoefficients(const QByteArray &jpeg)
{
    Coefficients result;
    const bool ok = withHeader(jpeg, [&result](j_decompress_ptr cinfo) {
        jvirt_barray_ptr *arrays = jpeg_read_coefficients(cinfo);
        result.components.resize(size_t(cinfo->num_components));
        for (int ci = 0; ci < cinfo->num_components; ++ci) {
            const jpeg_component_info &info = cinfo->comp_info[ci];
            Coefficients::Component &component = result.components[size_t(ci)];
            // The blocks that cover the component itself; the extra ones that pad the last MCU are
            // not counted, and so not copied.
            component.width = int(info.width_in_blocks);
            component.height = int(info.height_in_blocks);
            component.values.resize(size_t(component.width) * size_t(component.height) * DCTSIZE2);
            for (JDIMENSION row = 0; row < info.height_in_blocks; ++row) {
                // The memory manager grants one block row at a time, read-only, and the pointer
                // holds only until the next access; hence the copy.
                JBLOCKARRAY blocks = cinfo->mem->access_virt_barray(reinterpret_cast<j_common_ptr>(cinfo), arrays[ci],
                                                                    row, 1, FALSE);
                std::memcpy(component.values.data() + size_t(row) * info.width_in_blocks * DCTSIZE2, blocks[0],
                            sizeof(JBLOCK) * info.width_in_blocks);
            }
        }
        jpeg_finish_decompress(cinfo);
    });
    // An error part of the way leaves result half filled, so it is dropped for an empty one.
    return ok ? result : Coefficients();
}

// One list per component, not per table: components that share a table each get a copy of it, so a
// usual colour JPEG gives the chroma table twice. A component whose table is absent gets an empty
// list, which keeps the positions aligned; a library error gives no lists at all.
QList<QList<int>> quantTables(const QByteArray &jpeg)
{
    QList<QList<int>> tables;
    const bool ok = withHeader(jpeg, [&tables](j_decompress_ptr cinfo) {
        for (int ci = 0; ci < cinfo->num_components; ++ci) {
            const JQUANT_TBL *table = cinfo->quant_tbl_ptrs[cinfo->comp_info[ci].quant_tbl_no];
            QList<int> values;
            for (int i = 0; table && i < DCTSIZE2; ++i)
                values << table->quantval[i];
            tables << values;
        }
    });
    return ok ? tables : QList<QList<int>>();
}

// The average difference per channel over all four channels: red off by 8 in every pixel and
// nothing else gives 8 / 4 = 2. Different sizes give 1000, more than the 255 that any pair of
// equal size can reach. Premultiplied for the same reason as in maxDifference.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1000;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int j = 0; j < x.height(); ++j) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(j));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i)
            sum += qAbs(qRed(p[i]) - qRed(q[i])) + qAbs(qGreen(p[i]) - qGreen(q[i]))
                   + qAbs(qBlue(p[i]) - qBlue(q[i])) + qAbs(qAlpha(p[i]) - qAlpha(q[i]));
    }
    return sum / (4.0 * x.width() * x.height());
}

// A reference reduction in floating point: each target pixel is the mean of the source area it
// covers, with partly covered source pixels weighted by their share. Reducing 5 columns to 2,
// target column 0 covers [0, 2.5), so source columns 0 and 1 count in full and column 2 by half.
QImage areaAverage(const QImage &whole, const QSize &size)
{
    // Straight alpha, so that the weighting by alpha below happens in doubles and not in a
    // premultiplied format's rounded bytes.
    const QImage argb = whole.convertToFormat(QImage::Format_ARGB32);
    const int sw = argb.width();
    const int sh = argb.height();
    // Where target pixel t of n over a side of s starts, in source pixels.
    const auto edge = [](int t, int n, int s) { return double(t) * s / n; };
    // How much of source pixel i lies in [from, to).
    const auto part = [](int i, double from, double to) {
        // For source pixel 2 and the range [0, 2.5) this is min(2.5, 3) - max(0, 2) = 0.5; the
        // outer qMax turns pixels outside the range into 0.
        return qMax(0.0, qMin(to, i + 1.0) - qMax(from, double(i)));
    };
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int ty = 0; ty < size.height(); ++ty) {
        const double top = edge(ty, size.height(), sh);
        const double bottom = edge(ty + 1, size.height(), sh);
        for (int tx = 0; tx < size.width(); ++tx) {
            const double left = edge(tx, size.width(), sw);
            const double right = edge(tx + 1, size.width(), sw);
            // The alpha-weighted colours and the alpha over the area.
            double sums[4] = {0, 0, 0, 0};
            for (int y = int(top); y < sh && y < bottom; ++y) {
                const double wy = part(y, top, bottom);
                const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
                for (int x = int(left); x < sw && x < right; ++x) {
                    const double w = wy * part(x, left, right);
                    const QRgb p = row[x];
                    sums[0] += w * qRed(p) * qAlpha(p);
                    sums[1] += w * qGreen(p) * qAlpha(p);
                    sums[2] += w * qBlue(p) * qAlpha(p);
                    sums[3] += w * qAlpha(p);
                }
            }
            const double area = (bottom - top) * (right - left);
            // Dividing by the area and not by the summed alpha yields premultiplied values, as the
            // format of out needs. An area half opaque red and half transparent gives red 127.5
            // and alpha 127.5, both rounded to 128.
            out.setPixel(tx, ty, qRgba(qRound(sums[0] / (255.0 * area)), qRound(sums[1] / (255.0 * area)),
                                       qRound(sums[2] / (255.0 * area)), qRound(sums[3] / area)));
        }
    }
    return out;
}

QString rgbaText(QRgb c)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// Compresses the pixels with the encoder settings the options ask for. For CMYK, the image's red,
// green, blue and alpha are taken as cyan, magenta, yellow and black without conversion; cmyk wins
// over grey when both are set. Empty on a library error.
QByteArray encode(const QImage &source, const Options &options)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Four samples a pixel suffice for every mode; grey and RGB use only the front of the row.
    std::vector<JSAMPLE> row(size_t(image.width()) * 4);
    const int components = options.cmyk ? 4 : options.grey ? 1 : 3;
    const J_COLOR_SPACE space = options.cmyk ? JCS_CMYK : options.grey ? JCS_GRAYSCALE : JCS_RGB;
    return compressed(image.width(), image.height(), components, space, [&](j_compress_ptr cinfo) {
        if (options.cmyk)
            jpeg_set_colorspace(cinfo, options.ycck ? JCS_YCCK : JCS_CMYK); // writes the Adobe marker
        else if (options.rgbStored)
            jpeg_set_colorspace(cinfo, JCS_RGB); // writes the Adobe marker, no JFIF header
        // Sets the quantisation tables; TRUE keeps their entries within 255, as baseline JPEG
        // requires.
        jpeg_set_quality(cinfo, options.quality, TRUE);
        // Comes after jpeg_set_colorspace, which resets the sampling factors. The other components
        // stay at 1x1, so 2x2 here means 4:2:0 and 2x1 means 4:2:2. With RGB stored, the first
        // component is red.
        if (!options.cmyk && !options.grey) {
            cinfo->comp_info[0].h_samp_factor = options.lumaSampling.width();
            cinfo->comp_info[0].v_samp_factor = options.lumaSampling.height();
        }
        if (options.progressive)
            jpeg_simple_progression(cinfo);
        // cinfo keeps only a pointer to these scans, so the vector has to live until
        // jpeg_finish_compress.
        std::vector<jpeg_scan_info> scans(static_cast<size_t>(components));
        // Each scan carries one component with all its coefficients, from 0 (the zeroed Ss) to 63.
        // It replaces the script that jpeg_simple_progression may have set, so with both options
        // the stream is sequential.
        if (options.scanPerComponent) {
            for (int c = 0; c < components; ++c) {
                scans[size_t(c)] = jpeg_scan_info{};
                scans[size_t(c)].comps_in_scan = 1;
                scans[size_t(c)].component_index[0] = c;
                scans[size_t(c)].Se = 63;
            }
            cinfo->scan_info = scans.data();
            cinfo->num_scans = components;
        }
        // Asks for a JFIF header even where the colour space would leave it out, since the density
        // has no other place; a unit of 0 keeps the defaults.
        if (options.densityUnit) {
            cinfo->write_JFIF_header = TRUE;
            cinfo->density_unit = UINT8(options.densityUnit);
            cinfo->X_density = UINT16(options.density);
            cinfo->Y_density = UINT16(options.density);
        }
        // Extra markers are accepted only between this call and the first scan line, so the
        // profile and then the app2 payloads are written here, in that order.
        jpeg_start_compress(cinfo, TRUE);
        if (!options.icc.isEmpty())
            jpeg_icc_write_profile(cinfo, reinterpret_cast<const JOCTET *>(options.icc.constData()),
                                   unsigned(options.icc.size()));
        for (const QByteArray &payload : options.app2)
            jpeg_write_marker(cinfo, JPEG_APP0 + 2, reinterpret_cast<const JOCTET *>(payload.constData()),
                              unsigned(payload.size()));
        // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
        while (cinfo->next_scanline < cinfo->image_height) {
            const auto *px = reinterpret_cast<const QRgb *>(image.constScanLine(int(cinfo->next_scanline)));
            for (int x = 0; x < image.width(); ++x) {
                if (options.cmyk) {
                    row[4 * x] = JSAMPLE(qRed(px[x]));
                    row[4 * x + 1] = JSAMPLE(qGreen(px[x]));
                    row[4 * x + 2] = JSAMPLE(qBlue(px[x]));
                    row[4 * x + 3] = JSAMPLE(qAlpha(px[x]));
                } else if (options.grey) {
                    row[x] = JSAMPLE(qGray(px[x]));
                } else {
                    row[3 * x] = JSAMPLE(qRed(px[x]));
                    row[3 * x + 1] = JSAMPLE(qGreen(px[x]));
                    row[3 * x + 2] = JSAMPLE(qBlue(px[x]));
                }
            }
            JSAMPROW r = row.data();
            jpeg_write_scanlines(cinfo, &r, 1);
        }
        jpeg_finish_compress(cinfo);
    });
}

// Goes through Qt's writer with its default settings; a format that Qt cannot write gives empty
// bytes.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 16x16 grey JPEG whose four blocks hold value at one coefficient and zero elsewhere. It is
// written as coefficients, so no transform or quantisation alters the number. index counts row by
// row within the block, 0 to 63, with 0 the DC term.
QByteArray coefficientJpeg(int index, int value)
{
    return compressed(16, 16, 1, JCS_GRAYSCALE, [index, value](j_compress_ptr cinfo) {
        // The standard AC table stops at values of 10 bits, that is 1023; a value such as 1500
        // needs 11 bits and would have no code, hence a table of its own.
        JHUFF_TBL *ac = cinfo->ac_huff_tbl_ptrs[0];
        memset(ac->bits, 0, sizeof(ac->bits));
        memset(ac->huffval, 0, sizeof(ac->huffval));
        // Eight-bit codes for the end of block, the run of sixteen zeros and every
        // run of 0 to 15 zeros followed by a value of 1 to 11 bits.
        int symbols = 0;
        ac->huffval[symbols++] = 0x00;
        ac->huffval[symbols++] = 0xF0;
        for (int run = 0; run < 16; ++run)
            for (int size = 1; size <= 11; ++size)
                ac->huffval[symbols++] = UINT8(run << 4 | size);
        // 2 + 16 * 11 = 178 symbols, all with codes of eight bits; that fits, as JPEG leaves 255
        // of the 256 codes usable at that length.
        ac->bits[8] = UINT8(symbols);
        const auto common = reinterpret_cast<j_common_ptr>(cinfo);
        jvirt_barray_ptr coefficients[1];
        // Requested before jpeg_write_coefficients, which allocates the requested arrays; only
        // after that call can the blocks be accessed.
        coefficients[0] = cinfo->mem->request_virt_barray(common, JPOOL_IMAGE, TRUE, 2, 2, 1);
        jpeg_write_coefficients(cinfo, coefficients);
        for (JDIMENSION row = 0; row < 2; ++row) {
            JBLOCKARRAY blocks = cinfo->mem->access_virt_barray(common, coefficients[0], row, 1, TRUE);
            for (JDIMENSION col = 0; col < 2; ++col) {
                memset(blocks[0][col], 0, sizeof(JBLOCK));
                blocks[0][col][index] = JCOEF(value);
            }
        }
        // The blocks are entropy-coded only here, so filling them after jpeg_write_coefficients is
        // in time.
        jpeg_finish_compress(cinfo);
    });
}

// What is left of a JPEG without its application and comment segments: the other header segments,
// then everything from the first scan on, byte for byte. Equal results mean that a metadata edit
// left the compressed picture alone. The start marker is not included, and a stream in which no
// scan is reached gives an empty array.
QByteArray pictureData(const QByteArray &jpeg)
{
    QByteArray data;
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xFF) {
        const int marker = uchar(jpeg.at(at + 1));
        // A marker may be preceded by any number of 0xFF fill bytes: for FF FF DB this steps one
        // byte on and then sees DB.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // Entropy-coded data has no length field to step over, so the rest is taken whole, later
        // scans included.
        if (marker == 0xDA)
            return data + jpeg.mid(at);
        const int length = (uchar(jpeg.at(at + 2)) << 8) | uchar(jpeg.at(at + 3));
        if (!(marker >= 0xE0 && marker <= 0xEF) && marker != 0xFE)
            data += jpeg.mid(at, 2 + length);
        // The length counts its own two bytes but not the marker's: a table segment with length 67
        // takes 69 bytes.
        at += 2 + length;
    }
    return QByteArray();
}

// The codes are not Exif orientation values: a quarter turn clockwise is 4 here but 6 in Exif. 2
// mirrors left to right, 3 top to bottom, 5 is a half turn, 6 a quarter turn anticlockwise; any
// other code returns the picture unchanged.
QImage turned(const QImage &image, int code)
{
    switch (code) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(false, true);
    case 4:
        return image.transformed(QTransform().rotate(90));
    case 5:
        return image.transformed(QTransform().rotate(180));
    case 6:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// The payload of one APP2 segment of a split profile, fit for Options::app2. The 12 bytes are the
// name with its terminating zero; seq and count take one byte each and go in as given, so chunks
// can also be numbered inconsistently on purpose.
QByteArray iccChunk(int seq, int count, const QByteArray &data)
{
    QByteArray chunk("ICC_PROFILE", 12);
    chunk.append(char(seq));
    chunk.append(char(count));
    chunk.append(data);
    return chunk;
}

// Sets up its own decompressor and not withHeader, since it reads through IMG's source manager and
// needs a call before the header is read. ok is false both on a library error and when no profile
// could be read, and is always written, so it must not be null.
QByteArray readIcc(const QByteArray &jpeg, bool *ok)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    IMG::my_jpeg_source_mgr src(&buffer);
    jpeg_decompress_struct cinfo;
    Error err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    *ok = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return QByteArray();
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &src.pub;
    // Has to precede jpeg_read_header: libjpeg skips application segments that it was not told
    // beforehand to keep.
    jpeg_icc_setup_read_profile(&cinfo);
    jpeg_read_header(&cinfo, TRUE);
    JOCTET *data = nullptr;
    unsigned int length = 0;
    QByteArray result;
    *ok = jpeg_icc_read_profile(&cinfo, &data, &length);
    if (*ok)
        result = QByteArray(reinterpret_cast<const char *>(data), int(length));
    // The profile comes in memory that the caller must release; result holds its own copy, and
    // free accepts the null left when there was none.
    std::free(data);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

// An RGB profile with sRGB's primaries and a D65 white but no gamma, so that ignoring it shows
// clearly: a stored 128 means half the light, which is about 188 in sRGB.
QByteArray linearRgbProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve *curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // One curve serves the three channels and is freed once; the profile keeps copies.
    cmsFreeToneCurve(linear);
    return profileBytes(profile);
}

// Serialises a Little CMS profile handle and closes it, so the caller must not use the handle
// afterwards. The first save, without a buffer, only asks for the size.
QByteArray profileBytes(void *profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

namespace {

// The Lab colour of a mix of the channels, for the table of lutProfile.
struct LutMix
{
    // Made and deleted by lutProfile; it has to stay alive while the table is being sampled.
    cmsHTRANSFORM toLab = nullptr;
    // Chooses the 16-bit Lab encoding, which differs between profile versions: L = 100 is 0xFF00
    // in version 2 and 0xFFFF in version 4.
    bool version2 = false;
};

// Little CMS calls this once for each grid node and stores out there; returning FALSE would stop
// the sampling. The channels are mixed and clamped before going to Lab, which gives a visible
// cast: white becomes (1, 1, 0.94), as red's 1.03 is cut to 1, and black becomes (0.03, 0, 0).
int sampleLutMix(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const auto *mix = static_cast<const LutMix *>(cargo);
    const double r = in[0] / 65535.0;
    const double g = in[1] / 65535.0;
    const double b = in[2] / 65535.0;
    const double rgb[3] = {qBound(0.0, 0.78 * r + 0.17 * g + 0.05 * b + 0.03, 1.0),
                           qBound(0.0, 0.10 * r + 0.80 * g + 0.10 * b, 1.0),
                           qBound(0.0, 0.04 * r + 0.18 * g + 0.72 * b, 1.0)};
    cmsCIELab lab;
    cmsDoTransform(mix->toLab, rgb, &lab, 1);
    if (mix->version2)
        cmsFloat2LabEncodedV2(out, &lab);
    else
        cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

} // namespace

// An RGB output profile whose colours come from a table of grid^3 nodes. With colorants it starts
// from an sRGB profile and so also carries a matrix and curves that disagree with the table, which
// shows which of the two a reader uses.
QByteArray lutProfile(int grid, int version, bool colorants)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    LutMix mix;
    mix.toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    mix.version2 = version == 2;
    // A finished transform no longer needs its profiles, so they can be closed while mix.toLab is
    // still in use.
    cmsCloseProfile(lab);

    cmsHPROFILE profile = colorants ? cmsCreate_sRGBProfile() : cmsCreateProfilePlaceholder(nullptr);
    // Set before the tags are written, because Little CMS picks each tag's type by the profile
    // version; it must also agree with mix.version2, or the table's Lab values would be read on
    // the wrong scale.
    cmsSetProfileVersion(profile, version == 2 ? 2.1 : 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
    cmsMLU *description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Printer table");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline *table = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage *clut = cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(grid), 3, 3, nullptr);
    cmsStageSampleCLut16bit(clut, sampleLutMix, &mix, 0);
    // The table between two sets of identity curves, the shape both table types store.
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The pipeline takes ownership of the stages inserted, so freeing it below frees clut too.
    cmsPipelineInsertStage(table, cmsAT_END, clut);
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The profile stores a copy of the table, which is why the pipeline can be freed before the
    // profile is saved.
    cmsWriteTag(profile, cmsSigAToB0Tag, table);
    cmsPipelineFree(table);
    cmsDeleteTransform(mix.toLab);
    cmsCloseProfile(srgb);
    return profileBytes(profile);
}

// The reference for an RGB picture with an embedded profile, converted with perceptual intent. A
// profile that cannot be opened, or that does not fit RGB pixels, gives a null image.
QImage lcmsToSrgb(const QImage &stored, const QByteArray &profile)
{
    QImage out = stored.convertToFormat(QImage::Format_RGB32);
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        from ? cmsCreateTransform(from, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0) : nullptr;
    if (from)
        cmsCloseProfile(from);
    cmsCloseProfile(srgb);
    if (!transform)
        return QImage();
    // Converted in place, which works because both sides use the same four-byte layout, the one
    // QRgb has in memory on little-endian machines.
    for (int y = 0; y < out.height(); ++y)
        cmsDoTransform(transform, out.scanLine(y), out.scanLine(y), cmsUInt32Number(out.width()));
    cmsDeleteTransform(transform);
    return out;
}

// The reference for grey pictures. greys holds one value a pixel, row by row without padding; at
// depth 8 the values run from 0 to 255, and any depth but 16 is treated as 8. A wrong number of
// values or an unusable profile gives a null image.
QImage lcmsGreysToSrgb(const QSize &size, int depth, const std::vector<quint16> &greys, const QByteArray &profile)
{
    if (greys.size() != size_t(size.width()) * size_t(size.height()))
        return QImage();
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = from ? cmsCreateTransform(from, depth == 16 ? TYPE_GRAY_16 : TYPE_GRAY_8, srgb,
                                                        TYPE_BGRA_8, INTENT_PERCEPTUAL, 0)
                                   : nullptr;
    if (from)
        cmsCloseProfile(from);
    cmsCloseProfile(srgb);
    if (!transform)
        return QImage();
    QImage out(size, QImage::Format_ARGB32);
    // The transform leaves the fourth byte of each pixel alone, so alpha has to be made opaque
    // beforehand.
    out.fill(0xffffffffu);
    // Holds one row narrowed to bytes, as the 8-bit transform expects packed single-byte samples.
    std::vector<quint8> eight(size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        const quint16 *row = greys.data() + size_t(y) * size_t(size.width());
        if (depth == 16) {
            cmsDoTransform(transform, row, out.scanLine(y), cmsUInt32Number(size.width()));
        } else {
            for (int x = 0; x < size.width(); ++x)
                eight[size_t(x)] = quint8(row[x]);
            cmsDoTransform(transform, eight.data(), out.scanLine(y), cmsUInt32Number(size.width()));
        }
    }
    cmsDeleteTransform(transform);
    return out;
}

// libwebp's simple calls write a file with no place for a profile, so its image chunk is taken out
// and wrapped in the extended format. A quality above 0 encodes lossily, 0 or less losslessly; a
// failed encoding gives empty bytes.
QByteArray profiledWebp(const QImage &picture, const QByteArray &icc, int quality)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    uint8_t *encoded = nullptr;
    const size_t length = quality > 0 ? WebPEncodeRGB(rgb.constBits(), rgb.width(), rgb.height(),
                                                      int(rgb.bytesPerLine()), float(quality), &encoded)
                                      : WebPEncodeLosslessRGB(rgb.constBits(), rgb.width(), rgb.height(),
                                                              int(rgb.bytesPerLine()), &encoded);
    // Past the file header ("RIFF", its length, "WEBP") lies the one "VP8L" or "VP8 "
    // chunk.
    const QByteArray still = length > 12 ? QByteArray(reinterpret_cast<const char *>(encoded) + 12, int(length) - 12)
                                         : QByteArray();
    WebPFree(encoded);
    if (still.isEmpty())
        return QByteArray();
    // One byte of flags and three reserved zeros open the VP8X data.
    QByteArray extended(4, '\0');
    extended[0] = char(0x20); // an ICC profile follows
    // The canvas sides are stored less one in 24 bits, little-endian: a width of 300 becomes 299 =
    // 0x12B, written 2B 01 00.
    for (const int side : {picture.width() - 1, picture.height() - 1})
        for (int i = 0; i < 3; ++i)
            extended.append(char(side >> (8 * i) & 0xFF));
    // The format fixes this order: VP8X first, the profile before the picture data. still already
    // has its own chunk header and padding, so it is appended as it is.
    const QByteArray body = QByteArray("WEBP") + riffChunk("VP8X", extended) + riffChunk("ICCP", icc) + still;
    QByteArray file("RIFF");
    // The RIFF length counts from "WEBP" on, without the eight bytes of "RIFF" and the length
    // itself.
    for (int i = 0; i < 4; ++i)
        file.append(char(quint32(body.size()) >> (8 * i) & 0xFF));
    return file + body;
}


} // namespace ImageFixture

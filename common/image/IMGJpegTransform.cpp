// Rotate and flip of JPEG files that keep every pixel: the transform works on the DCT
// coefficients through libjpeg's coefficient interface, and only where no partial
// edge block would move. The source's coefficients are read whole, the result's are
// made a row of blocks at a time as the encoder asks for them, so a second set is
// never held.
#include "IMGJpeg.h"

#include "IMGExifTiff.h"
#include "IMGJpegIO.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <jerror.h>

namespace IMG {
namespace Jpeg {

namespace {

// Errors leave through the jump; so do warnings: a file that decodes with a warning
// (data cut short, a bad code) must never replace a photo.
struct TransformErrors
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void transformErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<TransformErrors *>(cinfo->err)->jump, 1);
}

void transformMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        longjmp(reinterpret_cast<TransformErrors *>(cinfo->err)->jump, 1);
}

// The decompressor's errors and warnings leave through the jump of errors.
void setUpErrors(jpeg_decompress_struct *src, TransformErrors *errors)
{
    src->err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = transformErrorExit;
    errors->pub.emit_message = transformMessage;
}

// The bytes from the device's position to its end, at most maxBytes of them; a
// QBuffer's data is shared instead of copied. False when the device holds more.
bool readInput(QIODevice *in, qint64 maxBytes, QByteArray *bytes)
{
    if (auto *buffer = qobject_cast<QBuffer *>(in)) {
        const qint64 pos = buffer->pos();
        if (buffer->size() - pos > maxBytes)
            return false;
        *bytes = pos == 0 ? buffer->data() : buffer->data().mid(int(pos));
        buffer->seek(buffer->size());
        return true;
    }
    if (!in->isSequential() && in->size() - in->pos() > maxBytes)
        return false;
    const qint64 chunk = 1 << 16;
    for (;;) {
        const QByteArray piece = in->read(chunk);
        if (piece.isEmpty())
            break;
        if (bytes->size() + qint64(piece.size()) > maxBytes)
            return false;
        bytes->append(piece);
    }
    return true;
}

// One component of the result: which source blocks make its blocks and how, and
// the row of blocks the encoder is handed. The encoder takes the component for the
// array the coefficient writer was given.
struct ResultComponent
{
    JBLOCKROW *sourceRows = nullptr; // every row of blocks of the source component
    JDIMENSION width = 0;            // blocks per row of the result
    JDIMENSION height = 0;
    std::vector<JCOEF> coefficients; // the rows being handed out, a row's blocks apart
    std::vector<JBLOCKROW> rows;
};

struct ResultArrays
{
    int code = 1;
    ResultComponent components[MAX_COMPONENTS];
};

// How a result block is made from its source block: the odd frequencies across the
// columns and/or the rows of the source negated, and for the codes that swap the
// axes the block transposed after that.
enum BlockForm { OddColumns = 1, OddRows = 2, Transposed = 4 };

bool swapsAxes(int code)
{
    return code == 4 || code == 6 || code == 7 || code == 8;
}

// The source block of result block (x, y) and its form. A flip takes the block from
// the other side and negates the odd frequencies across it; the codes that swap the
// axes also transpose the block. The coefficient path runs only where every block
// that moves is whole, so the result's sides in blocks are the source's.
const JCOEF *sourceBlock(int code, const ResultComponent &c, JDIMENSION x, JDIMENSION y, int *form)
{
    const JDIMENSION mirroredX = c.width - 1 - x;
    const JDIMENSION mirroredY = c.height - 1 - y;
    switch (code) {
    case 2:
        *form = OddColumns;
        return c.sourceRows[y][mirroredX];
    case 3:
        *form = OddRows;
        return c.sourceRows[mirroredY][x];
    case 4:
        *form = Transposed | OddRows;
        return c.sourceRows[mirroredX][y];
    case 5:
        *form = OddRows | OddColumns;
        return c.sourceRows[mirroredY][mirroredX];
    case 6:
        *form = Transposed | OddColumns;
        return c.sourceRows[x][mirroredY];
    case 7:
        *form = Transposed;
        return c.sourceRows[x][y];
    case 8:
        *form = Transposed | OddRows | OddColumns;
        return c.sourceRows[mirroredX][mirroredY];
    default:
        *form = 0;
        return c.sourceRows[y][x];
    }
}

// A block as eight rows of eight coefficients in vector registers. Each block is
// moved by a fixed run of branch-free vector operations: a loop over the 64
// coefficients with a test for each took about three times as long, and its speed
// changed by several percent with nothing but the loop's place in the code.
typedef JCOEF CoefficientRow __attribute__((vector_size(DCTSIZE * sizeof(JCOEF))));
static_assert(sizeof(JCOEF) == 2 && DCTSIZE == 8, "a block row is eight 16-bit coefficients");

// Whether a block's coefficients fit the standard Huffman tables that the result
// is written with: AC values within ten bits, DC values whose differences stay
// within eleven. No 8-bit JPEG encoder makes others; damaged files that still
// decode can hold them, and the codec would write them as data that does not read
// back, or reads back as other pixels, so such a result must never replace a photo.
// The bounds are symmetric for the AC values and the DC value is never negated, so
// the source block's rows answer for the result block.
bool rowsInRange(const CoefficientRow *row)
{
    CoefficientRow outside = (row[0] > 1023) | (row[0] < -1023);
    for (int i = 1; i < DCTSIZE; ++i)
        outside |= (row[i] > 1023) | (row[i] < -1023);
    if (row[0][0] == -1024)
        outside[0] = 0;
    quint64 lanes[2];
    std::memcpy(lanes, &outside, sizeof(lanes));
    return (lanes[0] | lanes[1]) == 0;
}

// The block of form from src into dst: each row times its signs, then for the
// quarter turns the 8 x 8 transpose in three rounds of interleaving (pairs of rows,
// pairs of pairs, halves). False when a coefficient lies beyond the standard tables.
bool moveBlock(int form, const JCOEF *src, JCOEF *dst)
{
    CoefficientRow row[DCTSIZE];
    std::memcpy(row, src, sizeof(row));
    if (!rowsInRange(row))
        return false;
    const CoefficientRow columnSigns = (form & OddColumns) ? CoefficientRow{1, -1, 1, -1, 1, -1, 1, -1}
                                                           : CoefficientRow{1, 1, 1, 1, 1, 1, 1, 1};
    const CoefficientRow oddRowSigns = (form & OddRows) ? -columnSigns : columnSigns;
    for (int i = 0; i < DCTSIZE; i += 2) {
        row[i] *= columnSigns;
        row[i + 1] *= oddRowSigns;
    }
    if (form & Transposed) {
        CoefficientRow a[DCTSIZE];
        CoefficientRow b[DCTSIZE];
        for (int i = 0; i < DCTSIZE; i += 2) {
            a[i] = __builtin_shufflevector(row[i], row[i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
            a[i + 1] = __builtin_shufflevector(row[i], row[i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
        }
        for (int i = 0; i < DCTSIZE; i += 4) {
            for (int k = 0; k < 2; ++k) {
                b[i + 2 * k] = __builtin_shufflevector(a[i + k], a[i + k + 2], 0, 1, 8, 9, 2, 3, 10, 11);
                b[i + 2 * k + 1] = __builtin_shufflevector(a[i + k], a[i + k + 2], 4, 5, 12, 13, 6, 7, 14, 15);
            }
        }
        for (int k = 0; k < 4; ++k) {
            row[2 * k] = __builtin_shufflevector(b[k], b[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
            row[2 * k + 1] = __builtin_shufflevector(b[k], b[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }
    std::memcpy(dst, row, sizeof(row));
    return true;
}

ResultArrays *resultArraysOf(j_common_ptr cinfo)
{
    return static_cast<ResultArrays *>(reinterpret_cast<j_compress_ptr>(cinfo)->client_data);
}

// The memory manager's accessor as the result's compressor has it: the arrays it
// is asked for are ResultComponent records, whose rows are made from the source
// blocks as the encoder reaches them (rows below the picture, which it never
// encodes, stay empty). A block beyond the standard tables fails the transform.
JBLOCKARRAY accessResultRows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rowCount,
                             boolean)
{
    ResultArrays *result = resultArraysOf(cinfo);
    auto *component = reinterpret_cast<ResultComponent *>(array);
    const size_t width = component->width;
    if (component->rows.size() < rowCount) {
        component->coefficients.resize(width * rowCount * DCTSIZE2);
        component->rows.resize(rowCount);
    }
    for (JDIMENSION r = 0; r < rowCount; ++r) {
        auto row = reinterpret_cast<JBLOCKROW>(component->coefficients.data() + width * r * DCTSIZE2);
        component->rows[r] = row;
        const JDIMENSION y = startRow + r;
        if (y >= component->height) {
            std::memset(static_cast<void *>(row), 0, sizeof(JBLOCK) * width);
            continue;
        }
        for (JDIMENSION x = 0; x < width; ++x) {
            int form = 0;
            const JCOEF *src = sourceBlock(result->code, *component, x, y, &form);
            if (!moveBlock(form, src, row[x]))
                ERREXIT(cinfo, JERR_BAD_DCT_COEF);
        }
    }
    return component->rows.data();
}

// The pixel dimensions that an Exif block (its TIFF structure, after "Exif\0\0")
// gives in its Exif directory, set to the result's size; they become four-byte
// numbers. Blocks without them, or whose directories lie outside, stay as they are.
void setExifPixelDimensions(JOCTET *data, unsigned int length, JDIMENSION width, JDIMENSION height)
{
    ExifTiff::Structure tiff;
    if (!ExifTiff::open(data, length, &tiff))
        return;
    const qint64 pointer = tiff.entryOf(tiff.firstDirectory(), ExifTiff::kExifDirectoryTag);
    if (pointer < 0)
        return;
    const quint32 exifDirectory = tiff.number(pointer + 8, 4);
    for (const quint16 tag : {ExifTiff::kPixelXDimensionTag, ExifTiff::kPixelYDimensionTag}) {
        const qint64 entry = tiff.entryOf(exifDirectory, tag);
        if (entry < 0)
            continue;
        ExifTiff::putNumber(data + entry + 2, 2, tiff.bigEndian, ExifTiff::kLong);
        ExifTiff::putNumber(data + entry + 4, 4, tiff.bigEndian, 1);
        ExifTiff::putNumber(data + entry + 8, 4, tiff.bigEndian, tag == ExifTiff::kPixelXDimensionTag ? width : height);
    }
}

bool isNamedMarker(jpeg_saved_marker_ptr marker, int code, const char *name, unsigned int nameLength)
{
    return marker->marker == code && marker->data_length >= nameLength &&
           std::memcmp(marker->data, name, nameLength) == 0;
}

// Whether the transform would move a partial block group: one that the source
// holds at its right or bottom edge and that would come to lie on the result's left
// or top edge, where the format has no room for part of one. A grey picture is
// coded in single blocks, any other in groups of its largest sampling.
bool movesPartialGroup(int code, const jpeg_decompress_struct *src)
{
    const bool grey = src->num_components == 1;
    const JDIMENSION groupWidth = JDIMENSION(grey ? 1 : src->max_h_samp_factor) * DCTSIZE;
    const JDIMENSION groupHeight = JDIMENSION(grey ? 1 : src->max_v_samp_factor) * DCTSIZE;
    const bool partialRight = src->image_width % groupWidth != 0;
    const bool partialBottom = src->image_height % groupHeight != 0;
    switch (code) {
    case 2: // the right edge goes to the left
    case 6: // ... to the top
        return partialRight;
    case 3: // the bottom edge goes to the top
    case 4: // ... to the left
        return partialBottom;
    case 5:
    case 8:
        return partialRight || partialBottom;
    default: // the right and bottom edges stay at the right and bottom
        return false;
    }
}

// The result's parameters once jpeg_copy_critical_parameters has given it the
// source's: its sides, and for the codes that swap the axes the sampling factors and
// quantisation tables transposed with the picture. An Exif block first stands for
// the JFIF header, and its pixel dimensions follow the new size.
void setUpResult(int code, jpeg_decompress_struct *src, jpeg_compress_struct *dst)
{
    const bool swaps = swapsAxes(code);
    dst->image_width = swaps ? src->image_height : src->image_width;
    dst->image_height = swaps ? src->image_width : src->image_height;
    if (src->num_components == 1) {
        // Decoders choke on grey pictures with other sampling factors.
        dst->comp_info[0].h_samp_factor = 1;
        dst->comp_info[0].v_samp_factor = 1;
    }
    if (swaps) {
        for (int ci = 0; ci < dst->num_components; ++ci)
            std::swap(dst->comp_info[ci].h_samp_factor, dst->comp_info[ci].v_samp_factor);
        for (JQUANT_TBL *table : dst->quant_tbl_ptrs) {
            if (!table)
                continue;
            for (int i = 0; i < DCTSIZE; ++i)
                for (int j = 0; j < i; ++j)
                    std::swap(table->quantval[i * DCTSIZE + j], table->quantval[j * DCTSIZE + i]);
        }
    }
    jpeg_saved_marker_ptr first = src->marker_list;
    if (first && isNamedMarker(first, JPEG_APP0 + 1, "Exif\0\0", 6)) {
        dst->write_JFIF_header = FALSE;
        if (dst->image_width != src->image_width || dst->image_height != src->image_height)
            setExifPixelDimensions(first->data + 6, first->data_length - 6, dst->image_width, dst->image_height);
    }
}

// Every kept marker, but a JFIF or Adobe header that the codec writes itself; after
// jpeg_start_compress or jpeg_write_coefficients, before the picture.
void writeMarkers(jpeg_decompress_struct *src, jpeg_compress_struct *dst)
{
    for (jpeg_saved_marker_ptr marker = src->marker_list; marker; marker = marker->next) {
        if (dst->write_JFIF_header && isNamedMarker(marker, JPEG_APP0, "JFIF", 5))
            continue;
        if (dst->write_Adobe_marker && isNamedMarker(marker, JPEG_APP0 + 14, "Adobe", 5))
            continue;
        jpeg_write_marker(dst, marker->marker, marker->data, marker->data_length);
    }
}

// The transform on the coefficients, for a source whose moving blocks are whole.
bool transformCoefficients(int code, jpeg_decompress_struct *src, jpeg_compress_struct *dst, ResultArrays *result,
                           jvirt_barray_ptr *resultArrays)
{
    jvirt_barray_ptr *sourceArrays = jpeg_read_coefficients(src);
    if (!sourceArrays)
        return false;
    jpeg_copy_critical_parameters(src, dst);
    setUpResult(code, src, dst);

    for (int ci = 0; ci < dst->num_components; ++ci) {
        ResultComponent &component = result->components[ci];
        const jpeg_component_info &from = src->comp_info[ci];
        const JDIMENSION rows = (from.height_in_blocks + from.v_samp_factor - 1) / from.v_samp_factor * from.v_samp_factor;
        component.sourceRows = static_cast<JBLOCKROW *>(
            (*src->mem->alloc_small)(reinterpret_cast<j_common_ptr>(src), JPOOL_IMAGE, sizeof(JBLOCKROW) * rows));
        for (JDIMENSION row = 0; row < rows; row += JDIMENSION(from.v_samp_factor)) {
            JBLOCKARRAY blocks = (*src->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(src),
                                                                 sourceArrays[ci], row, from.v_samp_factor, FALSE);
            for (int i = 0; i < from.v_samp_factor; ++i)
                component.sourceRows[row + i] = blocks[i];
        }
        resultArrays[ci] = reinterpret_cast<jvirt_barray_ptr>(&component);
    }
    dst->client_data = result;
    jpeg_write_coefficients(dst, resultArrays);
    dst->mem->access_virt_barray = accessResultRows;
    // The blocks of each component as the codec counts them, which are the source's
    // with the sides swapped where the code swaps them.
    for (int ci = 0; ci < dst->num_components; ++ci) {
        result->components[ci].width = dst->comp_info[ci].width_in_blocks;
        result->components[ci].height = dst->comp_info[ci].height_in_blocks;
    }
    writeMarkers(src, dst);
    jpeg_finish_compress(dst);
    return true;
}

// The transform between a decompressor set up on the source and a compressor
// writing to its destination. setjmp lives here, so nothing with a destructor may
// be alive in it or in what it calls; false on any error or warning.
bool runTransform(int code, jpeg_decompress_struct *src, jpeg_compress_struct *dst, TransformErrors *errors,
                  ResultArrays *result, jvirt_barray_ptr *resultArrays)
{
    if (setjmp(errors->jump))
        return false;
    // The whole source is held in memory as coefficients: refuse sizes that the
    // decoder would refuse too, before anything is allocated for them.
    if (jpeg_read_header(src, TRUE) != JPEG_HEADER_OK || qint64(src->image_width) * src->image_height > kMaxPixels)
        return false;
    if (movesPartialGroup(code, src) || !transformCoefficients(code, src, dst, result, resultArrays))
        return false;
    jpeg_finish_decompress(src);
    return true;
}

// The header read into src; false on an error or a warning of the codec. setjmp
// lives here, as in runTransform.
bool readHeaderOnly(jpeg_decompress_struct *src, TransformErrors *errors)
{
    if (setjmp(errors->jump))
        return false;
    return jpeg_read_header(src, TRUE) == JPEG_HEADER_OK;
}

// The most markers a turn copies. A photo has a few dozen (a profile of 255 chunks
// at most, an extended XMP in some more); a file with more is refused rather than
// copied, since each costs a block of libjpeg's pool.
constexpr size_t kMaxKeptMarkers = 65536;

// The last marker kept on the decompressor's list of saved markers, where the next
// goes: libjpeg's own saving walks the list to its end for every marker it adds, so
// a file of tens of thousands of empty markers took seconds, and minutes for more.
struct MarkerTail
{
    jpeg_saved_marker_ptr last = nullptr;
    size_t count = 0;
};

// What libjpeg reads of a JFIF or Adobe header it saves (the colour space of the
// picture data follows from them), with its warning for a JFIF version it does not
// know, which ends a turn as every warning does.
void examineHeader(j_decompress_ptr cinfo, const JOCTET *data, unsigned int length)
{
    if (cinfo->unread_marker == JPEG_APP0 && length >= 14 && std::memcmp(data, "JFIF\0", 5) == 0) {
        cinfo->saw_JFIF_marker = TRUE;
        cinfo->JFIF_major_version = data[5];
        cinfo->JFIF_minor_version = data[6];
        cinfo->density_unit = data[7];
        cinfo->X_density = UINT16(data[8] << 8 | data[9]);
        cinfo->Y_density = UINT16(data[10] << 8 | data[11]);
        if (cinfo->JFIF_major_version != 1)
            WARNMS2(cinfo, JWRN_JFIF_MAJOR, cinfo->JFIF_major_version, cinfo->JFIF_minor_version);
    } else if (cinfo->unread_marker == JPEG_APP0 + 14 && length >= 12 && std::memcmp(data, "Adobe", 5) == 0) {
        cinfo->saw_Adobe_marker = TRUE;
        cinfo->Adobe_transform = data[11];
    }
}

// Keeps the marker being read whole, as libjpeg keeps saved markers (in its image
// pool, on the list of saved markers, a JFIF or Adobe header examined as it does),
// after the last one kept; past kMaxKeptMarkers the turn ends in an error.
boolean keepMarker(j_decompress_ptr cinfo)
{
    auto *tail = static_cast<MarkerTail *>(cinfo->client_data);
    const long length = jpeg_marker_data_length(cinfo);
    if (length < 0)
        return TRUE; // a length that does not count itself: nothing kept, as libjpeg does
    if (!cinfo->marker_list) {
        tail->last = nullptr;
        tail->count = 0;
    }
    if (tail->count >= kMaxKeptMarkers)
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    const auto dataLength = unsigned(length);
    auto *marker = static_cast<jpeg_saved_marker_ptr>((*cinfo->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + dataLength));
    marker->next = nullptr;
    marker->marker = UINT8(cinfo->unread_marker);
    marker->original_length = dataLength;
    marker->data_length = dataLength;
    marker->data = reinterpret_cast<JOCTET *>(marker + 1);
    jpeg_marker_read_bytes(cinfo, marker->data, dataLength);
    examineHeader(cinfo, marker->data, dataLength);
    if (tail->last)
        tail->last->next = marker;
    else
        cinfo->marker_list = marker;
    tail->last = marker;
    ++tail->count;
    return TRUE;
}

// Every comment and application marker of src kept whole, through keepMarker.
void keepMarkers(jpeg_decompress_struct *src, MarkerTail *tail)
{
    src->client_data = tail;
    jpeg_set_marker_processor(src, JPEG_COM, keepMarker);
    for (int m = 0; m < 16; ++m)
        jpeg_set_marker_processor(src, JPEG_APP0 + m, keepMarker);
}

} // namespace

bool movesWholeBlocks(int code, const QByteArray &bytes)
{
    if (code < 1 || code > 8)
        code = 1;
    if (bytes.isEmpty() || bytes.size() > kMaxTransformBytes)
        return false;
    TransformErrors errors;
    jpeg_decompress_struct src;
    setUpErrors(&src, &errors);
    jpeg_create_decompress(&src);
    jpeg_mem_src(&src, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    const bool whole = readHeaderOnly(&src, &errors) && !movesPartialGroup(code, &src);
    jpeg_destroy_decompress(&src);
    return whole;
}

bool losslessTransform(int code, QIODevice *in, QIODevice *out, int *width, int *height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!in || !out)
        return false;

    QByteArray input;
    if (!readInput(in, kMaxTransformBytes, &input) || input.isEmpty())
        return false;
    if (code < 1 || code > 8)
        code = 1;

    // One error record for both: either's error ends in the one jump, and both are
    // always torn down together.
    TransformErrors errors;
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    setUpErrors(&src, &errors);
    dst.err = &errors.pub;
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    my_jpeg_destination_mgr destination(&written);
    dst.dest = &destination.pub;
    jpeg_mem_src(&src, reinterpret_cast<const unsigned char *>(input.constData()), static_cast<unsigned long>(input.size()));
    MarkerTail kept;
    keepMarkers(&src, &kept);

    ResultArrays result;
    result.code = code;
    jvirt_barray_ptr resultArrays[MAX_COMPONENTS] = {};
    const bool ok = runTransform(code, &src, &dst, &errors, &result, resultArrays);
    const JDIMENSION writtenWidth = dst.image_width;
    const JDIMENSION writtenHeight = dst.image_height;
    jpeg_destroy_compress(&dst);
    jpeg_destroy_decompress(&src);
    const QByteArray &bytes = written.data();
    if (!ok || bytes.isEmpty() || bytes.size() > kMaxTransformBytes)
        return false;
    if (width)
        *width = int(writtenWidth);
    if (height)
        *height = int(writtenHeight);
    return out->write(bytes) == bytes.size();
}

} // namespace Jpeg
} // namespace IMG

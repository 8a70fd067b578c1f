// HEIC fixtures written through libheif's own encoder, for the tests of every
// reader that takes HEIF. The including test links libheif.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <vector>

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
    int matrix = 0;        // the colour description's matrix coefficients (1 BT.709, 6 BT.601), 0 for libheif's own
    bool fullRange = true; // with a matrix: full or limited range
    const char *chroma = "420"; // the encoder's chroma: "420", "422" or "444"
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
        heif_encoder_set_parameter(encoder, "chroma", options.chroma);
        heif_encoding_options *encoding = heif_encoding_options_alloc();
        encoding->image_orientation = heif_orientation(options.orientation);
        heif_color_profile_nclx *nclx = nullptr;
        if (options.matrix != 0) {
            nclx = heif_nclx_color_profile_alloc();
            nclx->matrix_coefficients = heif_matrix_coefficients(options.matrix);
            nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
            nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
            nclx->full_range_flag = options.fullRange ? 1 : 0;
            encoding->output_nclx_profile = nclx;
        }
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
        if (nclx)
            heif_nclx_color_profile_free(nclx);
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

// --- HEIF files put together here from pictures libheif's encoder codes: one HEVC
// picture, or a grid of them as cameras write their photos, with the colour
// description on the image, on its tiles or nowhere (what libheif's encoder does not
// write), so that readers are held to such files too.

namespace detail {

inline QByteArray u16(quint32 v)
{
    char b[2];
    qToBigEndian<quint16>(quint16(v), b);
    return QByteArray(b, 2);
}

inline QByteArray u32(quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    return QByteArray(b, 4);
}

inline QByteArray box(const char *type, const QByteArray &content)
{
    return u32(quint32(8 + content.size())) + QByteArray(type, 4) + content;
}

inline QByteArray fullBox(const char *type, int version, quint32 flags, const QByteArray &content)
{
    return box(type, u32(quint32(version) << 24 | flags) + content);
}

// The boxes of one top-level box's content, by type (the first of each).
inline QByteArray childBox(const QByteArray &bytes, const char *type, int from = 0)
{
    for (int at = from; at + 8 <= bytes.size();) {
        const int size = int(qFromBigEndian<quint32>(bytes.constData() + at));
        if (size < 8 || at + size > bytes.size())
            return QByteArray();
        if (bytes.mid(at + 4, 4) == type)
            return bytes.mid(at + 8, size - 8);
        at += size;
    }
    return QByteArray();
}

} // namespace detail

// A picture libheif's encoder coded: the content of its "hvcC" box and its data.
struct Coded
{
    QByteArray configuration;
    QByteArray data;
};

// libheif's coding of the picture without turns, thumbnail or metadata; false when
// the encoder is missing or codes a larger picture than this one (of an odd size, or
// one its encoder pads: libheif writes those as a grid that cuts the coded picture).
inline bool code(const QImage &source, const Options &options, Coded *coded, const QString &scratch)
{
    Options plain;
    plain.bits = options.bits;
    plain.quick = options.quick;
    plain.matrix = options.matrix;
    plain.fullRange = options.fullRange;
    plain.chroma = options.chroma;
    if (source.width() % 2 || source.height() % 2 || !writeHeic(scratch, source, plain))
        return false;
    QFile file(scratch);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QFile::remove(scratch);
    // libheif writes one item: the meta box, then the data alone in the media data box.
    const QByteArray meta = detail::childBox(bytes, "meta");
    const int at = meta.indexOf("hvcC");
    if (at < 4 || meta.contains("grid") || meta.contains("clap"))
        return false;
    const int size = int(qFromBigEndian<quint32>(meta.constData() + at - 4));
    coded->configuration = meta.mid(at + 4, size - 8);
    coded->data = detail::childBox(bytes, "mdat");
    return coded->configuration.size() == size - 8 && !coded->data.isEmpty();
}

enum class ColourBox { None, OnImage, OnTiles };

// How a put-together file holds its picture.
struct Layout
{
    QSize tile{};                    // a grid of tiles of this size; invalid: one picture
    ColourBox colour = ColourBox::None; // where the "nclx" colour box stands (options.matrix)
    int quarters = 0;                // the image turned counter-clockwise by quarter turns
};

// A HEIC of the picture put together from libheif's codings (see above): one HEVC
// picture of the picture's even size, or a grid of tiles (those at the right and the
// bottom reaching past the picture, the grid cutting them); false when the encoder
// is missing or a coding fails.
// The file of the coded pictures (one, or the tiles row by row) of a picture of size.
inline bool writeCoded(const QString &path, const QSize &size, const std::vector<Coded> &pictures,
                       const Options &options, const Layout &layout)
{
    using namespace detail;
    const bool grid = layout.tile.isValid();
    const QSize tile = grid ? layout.tile : size;
    const int columns = (size.width() + tile.width() - 1) / tile.width();
    const int rows = (size.height() + tile.height() - 1) / tile.height();
    const int count = int(pictures.size());
    if (count != rows * columns)
        return false;
    // Item 1 is the image; a grid's tiles are items 2 on.
    const QByteArray gridData = QByteArray(1, '\0') + QByteArray(1, '\0') + QByteArray(1, char(rows - 1))
                                + QByteArray(1, char(columns - 1)) + u16(quint32(size.width()))
                                + u16(quint32(size.height()));
    // Properties, from 1: the configurations, the tile's size, the image's size, the
    // colour, the turn.
    QByteArray properties;
    for (const Coded &coded : pictures)
        properties += box("hvcC", coded.configuration);
    const int tileSize = count + 1;
    properties += fullBox("ispe", 0, 0, u32(quint32(tile.width())) + u32(quint32(tile.height())));
    const int imageSize = count + 2;
    properties += fullBox("ispe", 0, 0, u32(quint32(size.width())) + u32(quint32(size.height())));
    const int colour = count + 3;
    properties += box("colr", QByteArray("nclx") + u16(1) + u16(13) + u16(quint32(options.matrix))
                                  + QByteArray(1, char(options.fullRange ? 0x80 : 0)));
    const int turn = count + 4;
    properties += box("irot", QByteArray(1, char(layout.quarters & 3)));
    auto associations = [](const std::vector<int> &list) {
        QByteArray bytes = QByteArray(1, char(list.size()));
        for (int index : list)
            bytes += u16(quint32(index));
        return bytes;
    };
    std::vector<int> image;
    if (!grid)
        image.push_back(0x8000 | 1);
    image.push_back(grid ? imageSize : tileSize);
    if (layout.colour == ColourBox::OnImage || (!grid && layout.colour == ColourBox::OnTiles))
        image.push_back(colour);
    if (layout.quarters)
        image.push_back(0x8000 | turn);
    QByteArray ipma = u32(quint32(grid ? count + 1 : 1)) + u16(1) + associations(image);
    for (int i = 0; grid && i < count; ++i) {
        std::vector<int> list{0x8000 | (i + 1), tileSize};
        if (layout.colour == ColourBox::OnTiles)
            list.push_back(colour);
        ipma += u16(quint32(i + 2)) + associations(list);
    }
    QByteArray infos;
    infos += fullBox("infe", 2, 0, u16(1) + u16(0) + QByteArray(grid ? "grid" : "hvc1") + QByteArray(1, '\0'));
    for (int i = 0; grid && i < count; ++i)
        infos += fullBox("infe", 2, 1, u16(quint32(i + 2)) + u16(0) + QByteArray("hvc1") + QByteArray(1, '\0'));
    QByteArray references;
    if (grid) {
        QByteArray tiles = u16(1) + u16(quint32(count));
        for (int i = 0; i < count; ++i)
            tiles += u16(quint32(i + 2));
        references = fullBox("iref", 0, 0, box("dimg", tiles));
    }
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + u32(0) + QByteArray("mif1") + QByteArray("heic"));
    // The locations point into the media data box after the meta box; its size does
    // not depend on them.
    auto meta = [&](quint32 dataStart) {
        const int located = grid ? count + 1 : 1;
        QByteArray locations = QByteArray(1, char(0x44)) + QByteArray(1, '\0') + u16(quint32(located));
        quint32 at = dataStart;
        for (int i = 0; i < count; ++i) {
            locations += u16(quint32(grid ? i + 2 : 1)) + u16(0) + u16(1) + u32(at)
                         + u32(quint32(pictures[size_t(i)].data.size()));
            at += quint32(pictures[size_t(i)].data.size());
        }
        if (grid)
            locations += u16(1) + u16(0) + u16(1) + u32(at) + u32(quint32(gridData.size()));
        return fullBox("meta", 0, 0,
                       fullBox("hdlr", 0, 0, u32(0) + QByteArray("pict") + QByteArray(13, '\0'))
                           + fullBox("pitm", 0, 0, u16(1)) + fullBox("iinf", 0, 0, u16(quint32(grid ? count + 1 : 1)) + infos)
                           + references + box("iprp", box("ipco", properties) + fullBox("ipma", 0, 1, ipma))
                           + fullBox("iloc", 0, 0, locations));
    };
    const quint32 dataStart = quint32(ftyp.size() + meta(0).size() + 8);
    QByteArray media;
    for (const Coded &coded : pictures)
        media += coded.data;
    if (grid)
        media += gridData;
    QFile file(path);
    const QByteArray bytes = ftyp + meta(dataStart) + box("mdat", media);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeCodedHeic(const QString &path, const QImage &source, const Options &options, const Layout &layout)
{
    const QSize tile = layout.tile.isValid() ? layout.tile : source.size();
    std::vector<Coded> pictures;
    for (int y = 0; y < source.height(); y += tile.height())
        for (int x = 0; x < source.width(); x += tile.width()) {
            Coded coded;
            if (!code(source.copy(x, y, tile.width(), tile.height()), options, &coded, path + ".part"))
                return false;
            pictures.push_back(coded);
        }
    return writeCoded(path, source.size(), pictures, options, layout);
}

// A grid of one colour and the size in tiles of tile, as a camera writes its photos,
// of 8 or 10 bits: one tile coded with the encoder's fastest preset and stored for
// each, so that a large picture is made at once. False as writeHeic.
inline bool writeFlatGridHeic(const QString &path, const QSize &size, const QSize &tile, QRgb colour, int bits = 8)
{
    QImage flat(tile, QImage::Format_RGB32);
    flat.fill(colour);
    Options quick;
    quick.quick = true;
    quick.bits = bits;
    Coded coded;
    if (!code(flat, quick, &coded, path + ".part"))
        return false;
    const int count = ((size.width() + tile.width() - 1) / tile.width()) * ((size.height() + tile.height() - 1) / tile.height());
    return writeCoded(path, size, std::vector<Coded>(size_t(count), coded), quick, {tile, ColourBox::None, 0});
}

} // namespace HeifFixture

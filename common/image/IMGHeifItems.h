#pragma once

// The items of a HEIF file as far as the system reader decodes a primary image's
// HEVC pictures itself (IMGSysHeif): libheif 1.15 turns every picture into planar
// RGB before it hands it out and decodes a grid into one canvas, so the reader
// takes the coded pictures from the file and gives them to libde265, whose own
// YCbCr picture it converts row by row. Only the system reader layer includes this
// header.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <vector>

class QIODevice;

namespace IMG {

class HeifItems
{
public:
    // The colour description of a coded picture (a "colr" box of type "nclx").
    struct Colour
    {
        bool given = false;
        int primaries = 2;
        int matrix = 2;
        bool fullRange = true;
    };

    // One HEVC picture: its decoder configuration and where its data lies.
    struct Coded
    {
        quint32 id = 0;
        QSize size; // as its "ispe" states
        int chroma = 0; // chroma_format_idc: 1 4:2:0, 2 4:2:2, 3 4:4:4
        int bits = 8; // of luma and chroma alike
        int lengthBytes = 4; // before each NAL unit of the data
        // The parameter sets, each NAL unit after its length in 4 bytes, big-endian.
        QByteArray parameterSets;
        Colour colour;
        struct Extent
        {
            qint64 offset = 0;
            qint64 length = 0;
        };
        bool inIdat = false; // the extents lie in the meta box's "idat", else in the file
        std::vector<Extent> extents;
        qint64 dataBytes = 0;
    };

    // A turn of the picture, in the order the file lists them: a rotation by
    // quarter turns counter-clockwise, or a mirror that swaps left and right or top
    // and bottom (an "imir" axis of 1 the one, 0 the other, as libheif reads it).
    struct Turn
    {
        bool mirror = false;
        int quarters = 0;
        bool leftRight = false;
    };

    // The primary image as coded pictures: one, or a grid of them row by row whose
    // canvas is cut to size at the right and the bottom.
    struct Picture
    {
        quint32 id = 0;
        bool grid = false;
        QSize size; // before the turns
        QSize tile; // of each coded picture (size itself for one)
        int columns = 1;
        int rows = 1;
        std::vector<Coded> coded;
        std::vector<Turn> turns;
        Colour gridColour; // the grid item's own, where it is a grid
        QByteArray idat;
        // Whether the turns take it across (by an odd number of quarter turns), and
        // its size once turned.
        bool across() const;
        QSize shown() const;
        // The bytes of the largest coded picture's data.
        qint64 largestData() const;
    };

    // The meta box is read only up to this size.
    static constexpr qint64 kMaxMetaBytes = qint64(8) << 20;
    // A grid of at most this many pictures on a side, each reaching past the canvas
    // by at most this many pixels.
    static constexpr int kMaxGridSide = 256;
    static constexpr int kMaxPadding = 256;
    // A coded picture's data of at most this many bytes.
    static constexpr qint64 kMaxCodedBytes = qint64(256) << 20;

    // The primary image of the file when it is one HEVC picture or a grid of them of
    // one size, turned by rotations and mirrors only (no crop), of 4:2:0, 4:2:2 or
    // 4:4:4 chroma and one bit depth; false for anything else (another codec, a crop,
    // a derived or overlaid image, monochrome) or a file it cannot make out.
    static bool primary(QIODevice &file, Picture *picture);
    // The data of one of its coded pictures as stored (NAL units after their
    // lengths); empty when it cannot be read.
    static QByteArray data(QIODevice &file, const Picture &picture, const Coded &coded);
};

} // namespace IMG

// Image fixtures made at test time: JPEGs through libjpeg and the image layer's
// destination adapter, and files in a temporary folder.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <vector>

namespace IMG {
class DecodeBudget;
}

namespace ImageFixture {

struct Options
{
    int quality = 95;
    // The luma's sampling factors (the chroma's are 1 x 1): 2 x 2 is 4:2:0, 2 x 1
    // 4:2:2, 1 x 1 4:4:4.
    QSize lumaSampling = QSize(2, 2);
    bool cmyk = false;     // write the pixels' RGB as inverted (Adobe) CMYK: C = R, M = G, Y = B, K = alpha
    bool ycck = false;     // that CMYK stored as YCCK (the Adobe header says so)
    bool rgbStored = false; // RGB stored as it is, not as YCbCr (the Adobe header says so)
    bool grey = false;
    bool progressive = false;
    // Sequential, but one scan for each component (which decoders buffer whole).
    bool scanPerComponent = false;
    int densityUnit = 0;   // 1 dots per inch, 2 dots per centimetre
    int density = 0;
    QByteArray icc;        // written whole through jpeg_icc_write_profile
    // Raw APP2 payloads written as they are (for broken ICC chunk sequences).
    QList<QByteArray> app2;
};

// Writes bytes to dir/name; the path, or empty when the write failed.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes);

// The grid's read of the file at path: the stream decoded within a pixel budget, as
// the thumbnail engine asks for it, within budget when one is given. What the read
// tells of the file goes where asked.
QImage gridRead(const QString &path, unsigned int maxPixels, QSize *original = nullptr, bool *damaged = nullptr,
                IMG::DecodeBudget *budget = nullptr, bool *tooLarge = nullptr, QString *format = nullptr);

QByteArray encode(const QImage &image, const Options &options = Options());

// The pixels of an encoded image as stored, without applying any orientation.
QImage decodeStored(const QByteArray &bytes);

// A photo-like picture: smooth gradients, a shaded disc with a sharp rim and a
// fine grain of +-4 that differs from pixel to pixel.
QImage photo(int width, int height);

// The peak signal-to-noise ratio of red, green and blue between two pictures of one
// size, in dB (1000 when they are equal; 0 when the sizes differ).
double psnr(const QImage &a, const QImage &b);

// The DCT coefficients of a JPEG as libjpeg reads them: per component its blocks
// across and down and their coefficients, a block's 64 in the block's row order,
// the blocks row by row. Empty on a library error.
struct Coefficients
{
    struct Component
    {
        int width = 0;  // blocks
        int height = 0;
        std::vector<short> values;
        const short *block(int x, int y) const { return values.data() + (size_t(y) * size_t(width) + size_t(x)) * 64; }
    };
    std::vector<Component> components;
};
Coefficients readCoefficients(const QByteArray &jpeg);

// What of a JPEG makes its picture: every segment but the application and comment
// segments (the metadata), and everything from the first scan on; empty when it
// holds no scan.
QByteArray pictureData(const QByteArray &jpeg);

// The quantisation table of each component of a JPEG, 64 values in the block's row
// order; empty on a library error.
QList<QList<int>> quantTables(const QByteArray &jpeg);

// Red, green and blue each within tolerance of each other (alpha is not compared).
bool near(QRgb a, QRgb b, int tolerance);
// The largest difference of any channel between two pictures of one size, compared
// premultiplied (so that colours under full transparency do not count).
int maxDifference(const QImage &a, const QImage &b);
// The whole picture averaged over the pixels of a target of size, each the mean of
// the source area it covers (a source pixel on the edge of two counted in each by
// its part in it), in premultiplied colours rounded to the nearest: the reference
// of the reduced readers.
QImage areaAverage(const QImage &whole, const QSize &size);
// The mean difference of all four channels, compared premultiplied; 1000 for
// pictures of two sizes.
double meanDifference(const QImage &a, const QImage &b);
// "(r,g,b,a)", for failure messages.
QString rgbaText(QRgb c);

// The image in one of Qt's writable formats ("PNG", "BMP", "TIFF", ...).
QByteArray encoded(const QImage &image, const char *format);

// A 16 x 16 grey JPEG whose four blocks hold value at coefficient index (in the
// block's row order; 0 is the DC value) and zeros elsewhere. The AC codes come from
// a table of its own with values of up to eleven bits (up to 2047), which the
// standard tables do not have; decoders read them without complaint.
QByteArray coefficientJpeg(int index, int value);

// The picture changed by a transform code, as Qt turns it: 2 mirrored left and
// right, 3 top and bottom, 4, 5 and 6 turned 90, 180 and 270 degrees clockwise;
// any other code leaves it.
QImage turned(const QImage &image, int code);

// One ICC chunk payload: "ICC_PROFILE\0", sequence number, count, data.
QByteArray iccChunk(int seq, int count, const QByteArray &data);

// Reads the header of a JPEG and returns what jpeg_icc_read_profile assembles;
// ok tells whether it found a whole profile.
QByteArray readIcc(const QByteArray &jpeg, bool *ok);

// A small RGB profile that differs from sRGB (linear gamma), as ICC bytes.
QByteArray linearRgbProfile();

// The ICC bytes of a Little CMS profile (a cmsHPROFILE), which is then closed.
QByteArray profileBytes(void *profile);

// An RGB printer profile whose way into the connection space is a table alone, as
// large printer profiles are: grid points a side, each holding the Lab colour of a
// mix of the three channels (each takes a share of the others and red is warmed, so
// that no channel has a curve of its own). Version 2 stores it as a lut16Type table
// ("mft2"), version 4 as a lutAtoBType one ("mAB "); 62 points a side make 1.4 MB,
// 64 make 1.6 MB. With colorants, it also carries sRGB's primaries and curves,
// which a conversion through the table does not use.
QByteArray lutProfile(int grid, int version, bool colorants = false);

// The pixels stored in the profile's RGB space brought into sRGB by Little CMS
// itself (perceptual intent, as the readers convert); opaque RGB32.
QImage lcmsToSrgb(const QImage &stored, const QByteArray &profile);

// A WebP still of the opaque picture, lossless or at a lossy quality (above 0), its
// profile in an "ICCP" chunk (announced by the extended header), as libwebp's muxer
// lays them out.
QByteArray profiledWebp(const QImage &picture, const QByteArray &icc, int quality = 0);

// Greys of the depth (8 or 16 bits), row by row, stored in a grey profile, brought
// into sRGB by Little CMS itself from samples of that depth (perceptual intent);
// opaque ARGB32. Null when the profile does not convert.
QImage lcmsGreysToSrgb(const QSize &size, int depth, const std::vector<quint16> &greys, const QByteArray &profile);

} // namespace ImageFixture

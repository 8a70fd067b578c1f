// Image fixtures made at test time: JPEGs through libjpeg and the image layer's
// destination adapter, and files in a temporary folder.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace ImageFixture {

struct Options
{
    int quality = 95;
    bool cmyk = false;     // write the pixels' RGB as inverted (Adobe) CMYK: C = R, M = G, Y = B, K = alpha
    bool grey = false;
    int densityUnit = 0;   // 1 dots per inch, 2 dots per centimetre
    int density = 0;
    QByteArray icc;        // written whole through jpeg_icc_write_profile
    // Raw APP2 payloads written as they are (for broken ICC chunk sequences).
    QList<QByteArray> app2;
};

// Writes bytes to dir/name; the path, or empty when the write failed.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes);

QByteArray encode(const QImage &image, const Options &options = Options());

// Red, green and blue each within tolerance of each other (alpha is not compared).
bool near(QRgb a, QRgb b, int tolerance);
// The largest difference of any channel between two pictures of one size, compared
// premultiplied (so that colours under full transparency do not count).
int maxDifference(const QImage &a, const QImage &b);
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

} // namespace ImageFixture

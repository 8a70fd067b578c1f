#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace IMG {

// Colour conversions through Little CMS: single colours between RGB and CMYK
// through the generic CMYK profile of the colour-profile folder (a plain formula
// when that profile is missing), and whole images between sRGB and the RGB space
// of an ICC profile. Re-entrant; the CMYK transforms are built once per process.
class ColorProfile
{
public:
    // Through the generic CMYK profile of the ICC folder when there is one at the first
    // conversion of the process (it stays for the process), else by plain formulas.
    static void RgbToCmyk(int r, int g, int b, int &c, int &m, int &y, int &k);
    static void CmykToRgb(int c, int m, int y, int k, int &r, int &g, int &b);
    // Whether the conversions go through that profile; the first call decides.
    static bool hasCmykProfile();

    // Converts the pixels in place from sRGB into the profile's RGB space, before
    // they are saved with that profile embedded. False, with the image untouched,
    // for an empty, unreadable or non-RGB profile. Images other than (premultiplied)
    // ARGB32 come back as ARGB32; premultiplied images keep their format.
    static bool convertImage(QImage &image, const QByteArray &iccProfile);

    // The way back for decoders: pixels stored in the profile's RGB space into sRGB.
    // Opaque images stay opaque (RGB32). Same failures as convertImage.
    static bool convertToSrgb(QImage &image, const QByteArray &iccProfile);

    // The most bytes of a profile that a file may embed for it to be used, whatever
    // its format: more than the largest a JPEG can hold (255 markers of 65519 bytes)
    // and than printer profiles of several megabytes. Readers bound a profile by it
    // before they allocate it; a longer one is not converted through.
    static constexpr qint64 kMaxProfileBytes = qint64(16) << 20;
};

// One conversion between sRGB and the RGB space of an ICC profile, built once and
// applied to rows of pixels (alpha left alone): what convertImage and convertToSrgb
// do to a whole image, for readers that make their picture row by row, so that a
// picture reduced from the rows and one kept whole show the same colours. The
// pixels are straight ARGB32 words, or 8-bit samples in the order red, green, blue
// (and alpha, not premultiplied) as decoders give them. Between profiles of the same
// primaries (a file's gamma over sRGB's) each channel goes through a table made once
// from the transform. Invalid for an empty, unreadable or non-RGB profile, and one
// longer than ColorProfile::kMaxProfileBytes. One thread at a time.
//
// Pixels a reader knows to be grey (Grey content) take a grey profile as well, into
// sRGB: the greys widened to colour (red, green and blue equal) go through tables of
// what Little CMS makes of each 8-bit grey, and greys of other depths, which a reader
// turns into pixels itself, through greyColours().
class ProfileTransform
{
public:
    enum Samples { Argb32, Rgb, Rgba };
    enum Content { Colour, Grey };
    ProfileTransform(const QByteArray &iccProfile, bool toProfile, Samples samples = Argb32,
                     Content content = Colour);
    ~ProfileTransform();
    ProfileTransform(const ProfileTransform &) = delete;
    ProfileTransform &operator=(const ProfileTransform &) = delete;

    bool isValid() const { return mTransform != nullptr; }
    // Whether the profile is a grey one (only valid for Grey content).
    bool isGrey() const { return mDeepGrey != nullptr; }
    // rows rows of width pixels, stride bytes apart, converted in place.
    void apply(uchar *pixels, int width, int rows, qsizetype stride) const;
    // Of a grey profile: the opaque colour of each of the 2^bits levels of a grey of
    // the depth (1 to 16 bits; black to white, level v of top standing for v / top),
    // converted as Little CMS converts samples of that depth (8-bit samples for
    // depths up to 8, 16-bit ones above). False, writing nothing, for other profiles
    // and depths.
    bool greyColours(int bits, QRgb *colours) const;

private:
    void *mTransform = nullptr;
    // Of a grey profile: from 16-bit greys.
    void *mDeepGrey = nullptr;
    Samples mSamples = Argb32;
    // Of the same primaries, or of a grey profile: 256 entries for each sample of
    // colour, in the order of the samples.
    std::vector<uchar> mTables;
};

} // namespace IMG

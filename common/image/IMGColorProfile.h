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

    // The same way back, row by row, for decoders that convert each row as it comes
    // (so that a picture reduced from the rows and one kept whole show the same
    // colours): 8-bit samples in the order red, green, blue (and alpha, not
    // premultiplied and left as it is), converted in place. Invalid for an empty,
    // unreadable or non-RGB profile. One per decode: not shared between threads.
    class SrgbRows
    {
    public:
        SrgbRows(const QByteArray &iccProfile, bool alpha);
        ~SrgbRows();
        SrgbRows(const SrgbRows &) = delete;
        SrgbRows &operator=(const SrgbRows &) = delete;
        bool isValid() const { return mTransform != nullptr; }
        void convert(uchar *samples, int pixels) const;

    private:
        void *mTransform = nullptr;
        bool mAlpha = false;
        // For a profile of sRGB's primaries: a table of 256 entries for each of red,
        // green and blue, which the transform fills once.
        std::vector<uchar> mTables;
    };
};

// One conversion between sRGB and the RGB space of an ICC profile, built once and
// applied to rows of straight ARGB32 pixels (alpha left alone): what convertImage
// and convertToSrgb do to a whole image, for readers that make their picture row by
// row. Invalid for an empty, unreadable or non-RGB profile. One thread at a time.
class ProfileTransform
{
public:
    ProfileTransform(const QByteArray &iccProfile, bool toProfile);
    ~ProfileTransform();
    ProfileTransform(const ProfileTransform &) = delete;
    ProfileTransform &operator=(const ProfileTransform &) = delete;

    bool isValid() const { return mTransform != nullptr; }
    // rows rows of width pixels, stride bytes apart, converted in place.
    void apply(uchar *pixels, int width, int rows, qsizetype stride) const;

private:
    void *mTransform = nullptr;
};

} // namespace IMG

#include "IMGColorProfile.h"

#include "IMGImage.h"
#include "IMGLcms.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace IMG {

namespace {

// The process-wide CMYK pair; both stay null without a usable CMYK profile. Built
// on the first call (a function-local static runs once even under a race) and
// never freed.
struct CmykTransforms
{
    CmykTransforms()
    {
        Lcms::Profile cmyk(Lcms::openGenericCmykProfile());
        if (!cmyk.handle)
            return;
        Lcms::Profile srgb(cmsCreate_sRGBProfile());
        toCmyk = cmsCreateTransform(srgb.handle, TYPE_BGRA_8, cmyk.handle, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
        toRgb = cmsCreateTransform(cmyk.handle, TYPE_CMYK_8, srgb.handle, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    }

    cmsHTRANSFORM toCmyk = nullptr;
    cmsHTRANSFORM toRgb = nullptr;
};

const CmykTransforms &cmykTransforms()
{
    static const CmykTransforms transforms;
    return transforms;
}

// Transforms the image in place between sRGB and the profile's RGB space. The
// transform works on straight (not premultiplied) BGRA bytes and leaves the alpha
// byte alone, so premultiplied pixels are un-premultiplied around it.
bool transformImage(QImage &image, const QByteArray &iccProfile, bool toProfile, bool keepOpaque)
{
    if (iccProfile.isEmpty() || image.isNull())
        return false;
    const ProfileTransform transform(iccProfile, toProfile);
    if (!transform.isValid())
        return false;

    const QImage::Format original = image.format();
    QImage work;
    if (original == QImage::Format_ARGB32 || (keepOpaque && original == QImage::Format_RGB32))
        work = image;
    else if (original == QImage::Format_ARGB32_Premultiplied || image.hasAlphaChannel() || !keepOpaque)
        work = image.convertToFormat(QImage::Format_ARGB32);
    else
        work = image.convertToFormat(QImage::Format_RGB32);
    if (work.isNull())
        return false;
    uchar *bits = work.bits(); // detaches: the caller's other copies are not touched
    if (!bits)
        return false;
    transform.apply(bits, work.width(), work.height(), work.bytesPerLine());
    if (original == QImage::Format_ARGB32_Premultiplied)
        work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image = work;
    return true;
}

} // namespace

namespace {

// Whether two RGB profiles name the same primaries (their colorant tags): between
// such profiles each channel goes through a tone curve of its own, whatever the
// others hold. Only where the conversion goes through those tags: a profile with a
// table for the intent is converted through the table, which may mix the channels
// whatever its colorants say.
bool sameColorants(cmsHPROFILE a, cmsHPROFILE b, bool aIsSource)
{
    if (cmsIsCLUT(a, INTENT_PERCEPTUAL, aIsSource ? LCMS_USED_AS_INPUT : LCMS_USED_AS_OUTPUT))
        return false;
    for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const auto *x = static_cast<const cmsCIEXYZ *>(cmsReadTag(a, tag));
        const auto *y = static_cast<const cmsCIEXYZ *>(cmsReadTag(b, tag));
        constexpr double kClose = 0.002;
        if (!x || !y || std::abs(x->X - y->X) > kClose || std::abs(x->Y - y->Y) > kClose
            || std::abs(x->Z - y->Z) > kClose)
            return false;
    }
    return true;
}

} // namespace

ProfileTransform::ProfileTransform(const QByteArray &iccProfile, bool toProfile, Samples samples, Content content)
    : mSamples(samples)
{
    if (iccProfile.isEmpty() || iccProfile.size() > ColorProfile::kMaxProfileBytes)
        return;
    Lcms::Profile profile(cmsOpenProfileFromMem(iccProfile.constData(), cmsUInt32Number(iccProfile.size())));
    if (!profile.handle)
        return;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile.handle);
    const bool grey = space == cmsSigGrayData && content == Grey && !toProfile;
    if (space != cmsSigRgbData && !grey)
        return;
    Lcms::Profile srgb(cmsCreate_sRGBProfile());
    if (grey) {
        // Each 8-bit grey as Little CMS converts it gives the colour of the widened
        // pixels of that grey; deeper greys have a transform of their own.
        Lcms::Transform eight(
            cmsCreateTransform(profile.handle, TYPE_GRAY_8, srgb.handle, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0));
        Lcms::Transform deep(
            cmsCreateTransform(profile.handle, TYPE_GRAY_16, srgb.handle, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0));
        if (!eight.handle || !deep.handle)
            return;
        uchar greys[256];
        for (int v = 0; v < 256; ++v)
            greys[v] = uchar(v);
        std::vector<uchar> bgra(256 * 4);
        cmsDoTransform(eight.handle, greys, bgra.data(), 256);
        mTables.resize(3 * 256);
        for (int v = 0; v < 256; ++v) {
            const uchar *p = bgra.data() + v * 4;
            const bool words = samples == Argb32;
            mTables[size_t(v)] = words ? p[0] : p[2];
            mTables[size_t(256 + v)] = p[1];
            mTables[size_t(512 + v)] = words ? p[2] : p[0];
        }
        mTransform = eight.handle;
        eight.handle = nullptr;
        mDeepGrey = deep.handle;
        deep.handle = nullptr;
        return;
    }
    const cmsUInt32Number layout = samples == Rgb ? TYPE_RGB_8 : samples == Rgba ? TYPE_RGBA_8 : TYPE_BGRA_8;
    mTransform = toProfile ? cmsCreateTransform(srgb.handle, layout, profile.handle, layout, INTENT_PERCEPTUAL, 0)
                           : cmsCreateTransform(profile.handle, layout, srgb.handle, layout, INTENT_PERCEPTUAL, 0);
    if (!mTransform || !sameColorants(profile.handle, srgb.handle, !toProfile))
        return;
    // The transform of the greys gives each channel's table.
    const int step = samples == Rgb ? 3 : 4;
    std::vector<uchar> levels(size_t(256 * step));
    for (int v = 0; v < 256; ++v)
        std::fill(levels.begin() + v * step, levels.begin() + (v + 1) * step, uchar(v));
    cmsDoTransform(cmsHTRANSFORM(mTransform), levels.data(), levels.data(), 256);
    mTables.resize(3 * 256);
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c)
            mTables[size_t(c * 256 + v)] = levels[size_t(v * step + c)];
}

ProfileTransform::~ProfileTransform()
{
    if (mTransform)
        cmsDeleteTransform(cmsHTRANSFORM(mTransform));
    if (mDeepGrey)
        cmsDeleteTransform(cmsHTRANSFORM(mDeepGrey));
}

void ProfileTransform::apply(uchar *pixels, int width, int rows, qsizetype stride) const
{
    if (!mTransform || !pixels || width < 1 || rows < 1)
        return;
    if (mTables.empty()) {
        // The words of QImage's ARGB32 are B, G, R, A in memory on the hosts we build
        // for; the alpha bytes are not written.
        cmsDoTransformLineStride(cmsHTRANSFORM(mTransform), pixels, pixels, cmsUInt32Number(width),
                                 cmsUInt32Number(rows), cmsUInt32Number(stride), cmsUInt32Number(stride), 0, 0);
        return;
    }
    // The tables are of the samples in the transform's order: for ARGB32 words, the
    // first is blue's.
    const uchar *first = mTables.data();
    const uchar *second = first + 256;
    const uchar *third = second + 256;
    const int step = mSamples == Rgb ? 3 : 4;
    for (int y = 0; y < rows; ++y) {
        uchar *p = pixels + qsizetype(y) * stride;
        for (int x = 0; x < width; ++x, p += step) {
            p[0] = first[p[0]];
            p[1] = second[p[1]];
            p[2] = third[p[2]];
        }
    }
}

bool ProfileTransform::greyColours(int bits, QRgb *colours) const
{
    if (!mDeepGrey || !colours || bits < 1 || bits > 16)
        return false;
    const int top = (1 << bits) - 1;
    const bool words = mSamples == Argb32;
    const uchar *red = mTables.data() + (words ? 512 : 0);
    const uchar *green = mTables.data() + 256;
    const uchar *blue = mTables.data() + (words ? 0 : 512);
    if (bits <= 8) {
        for (int v = 0; v <= top; ++v) {
            const int g = (v * 255 + top / 2) / top;
            colours[v] = qRgb(red[g], green[g], blue[g]);
        }
        return true;
    }
    // A run of levels at a time, widened to 16 bits as samples of that depth read.
    constexpr int kRun = 1024;
    quint16 greys[kRun];
    uchar bgra[kRun * 4];
    for (int from = 0; from <= top; from += kRun) {
        const int count = qMin(kRun, top + 1 - from);
        for (int i = 0; i < count; ++i)
            greys[i] = quint16((qint64(from + i) * 65535 + top / 2) / top);
        cmsDoTransform(cmsHTRANSFORM(mDeepGrey), greys, bgra, cmsUInt32Number(count));
        for (int i = 0; i < count; ++i)
            colours[from + i] = qRgb(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]);
    }
    return true;
}

cmsHPROFILE Lcms::openGenericCmykProfile()
{
    const QString folder = Image::iccPath();
    if (folder.isEmpty())
        return nullptr;
    QFile file(folder + QStringLiteral("/Generic CMYK Profile.icc"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > ColorProfile::kMaxProfileBytes)
        return nullptr;
    const QByteArray bytes = file.readAll();
    Profile profile(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
    if (!profile.handle || cmsGetColorSpace(profile.handle) != cmsSigCmykData)
        return nullptr;
    cmsHPROFILE opened = profile.handle;
    profile.handle = nullptr;
    return opened;
}

bool ColorProfile::hasCmykProfile()
{
    const CmykTransforms &t = cmykTransforms();
    return t.toCmyk && t.toRgb;
}

void ColorProfile::RgbToCmyk(int r, int g, int b, int &c, int &m, int &y, int &k)
{
    const CmykTransforms &t = cmykTransforms();
    if (t.toCmyk) {
        const uchar in[4] = {uchar(b), uchar(g), uchar(r), 255};
        uchar out[4] = {};
        cmsDoTransform(t.toCmyk, in, out, 1);
        c = out[0];
        m = out[1];
        y = out[2];
        k = out[3];
        return;
    }
    const float R = r / 255.0f;
    const float G = g / 255.0f;
    const float B = b / 255.0f;
    const float K = 1.0f - std::max(R, std::max(G, B));
    if (K == 1.0f) {
        c = m = y = 0;
        k = 255;
        return;
    }
    c = int((1.0f - R - K) / (1.0f - K) * 255.0f);
    m = int((1.0f - G - K) / (1.0f - K) * 255.0f);
    y = int((1.0f - B - K) / (1.0f - K) * 255.0f);
    k = int(K * 255.0f);
}

void ColorProfile::CmykToRgb(int c, int m, int y, int k, int &r, int &g, int &b)
{
    const CmykTransforms &t = cmykTransforms();
    if (t.toRgb) {
        const uchar in[4] = {uchar(c), uchar(m), uchar(y), uchar(k)};
        uchar out[4] = {};
        cmsDoTransform(t.toRgb, in, out, 1);
        b = out[0];
        g = out[1];
        r = out[2];
        return;
    }
    r = (255 - c) * (255 - k) / 255;
    g = (255 - m) * (255 - k) / 255;
    b = (255 - y) * (255 - k) / 255;
}

bool ColorProfile::convertImage(QImage &image, const QByteArray &iccProfile)
{
    return transformImage(image, iccProfile, true, false);
}

bool ColorProfile::convertToSrgb(QImage &image, const QByteArray &iccProfile)
{
    return transformImage(image, iccProfile, false, true);
}



} // namespace IMG

#pragma once

// Little CMS for the image layer's colour code: small owners of its handles and the
// generic CMYK profile of the colour-profile folder. Only the colour code includes
// this header: it pulls in lcms2.h.

#include <lcms2.h>

namespace IMG {
namespace Lcms {

// Owns one handle and frees it with Free; handle may be set and taken directly.
template <typename Handle, auto Free>
struct Owner
{
    explicit Owner(Handle h = nullptr) : handle(h) {}
    ~Owner()
    {
        if (handle)
            Free(handle);
    }
    Owner(const Owner &) = delete;
    Owner &operator=(const Owner &) = delete;
    Handle handle;
};

using Profile = Owner<cmsHPROFILE, cmsCloseProfile>;
using Transform = Owner<cmsHTRANSFORM, cmsDeleteTransform>;

// "Generic CMYK Profile.icc" of the folder IMG::Image::iccPath(), opened (the caller
// closes it); null when the folder is not set or the file is missing, too large,
// unreadable or not a CMYK profile.
cmsHPROFILE openGenericCmykProfile();

} // namespace Lcms
} // namespace IMG

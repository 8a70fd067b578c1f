#pragma once

// Little CMS for the image layer's colour code: small owners of its handles and the
// generic CMYK profile of the colour-profile folder. Only the colour code includes
// this header: it pulls in lcms2.h.

#include <lcms2.h>

namespace IMG {
namespace Lcms {

struct Profile
{
    explicit Profile(cmsHPROFILE p = nullptr) : handle(p) {}
    ~Profile()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;
    cmsHPROFILE handle;
};

struct Transform
{
    explicit Transform(cmsHTRANSFORM t = nullptr) : handle(t) {}
    ~Transform()
    {
        if (handle)
            cmsDeleteTransform(handle);
    }
    Transform(const Transform &) = delete;
    Transform &operator=(const Transform &) = delete;
    cmsHTRANSFORM handle;
};

// "Generic CMYK Profile.icc" of the folder IMG::Image::iccPath(), opened (the caller
// closes it); null when the folder is not set or the file is missing, too large,
// unreadable or not a CMYK profile.
cmsHPROFILE openGenericCmykProfile();

} // namespace Lcms
} // namespace IMG

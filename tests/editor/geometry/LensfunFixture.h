// The lens database of the lens-profile tests: our own XML files of invented makers
// (tests/editor/geometry/lensdb/res/filter/lensfun), set as the external resource
// folder before the first database call of a test class.
//
// Zeta: cameras "Zeta Z5", "Zeta Z10" (mount "Zeta Z", which also takes "Zeta K"
// lenses) and "Zeta K1" (mount "Zeta K"); lenses "Zeta Zoom 18-55mm f/2.8-22"
// (distortion, TCA and vignetting at 18 and 55 mm), "Zeta Prime 50mm f/2.8" (mount
// "Zeta K", TCA only, no maximum aperture), "Zeta Pancake 35mm f/2.7" (no
// calibration) and the fisheye "Zeta Circle 8-15mm f/3.5". Orbis: camera "Orbis One"
// with "Orbis Wide 20mm f/2.8-3.2" and "Orbis Tele 90mm f/4". "Kappa" and "KAPPA":
// one camera each.
#pragma once

#include "LvTest.h"

#include "CoResource.h"

namespace LensfunFixture {

inline QString root()
{
    return LvTest::sourceDir() + QStringLiteral("/tests/editor/geometry/lensdb");
}

inline void useFixtureDatabase()
{
    CoResource::setResourcePath(root());
}

} // namespace LensfunFixture

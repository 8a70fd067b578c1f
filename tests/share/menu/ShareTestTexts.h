#pragma once

#include "CoLanguage.h"
#include "CoResource.h"

namespace ShareTest {
// The program's English texts from the built bundle.
inline bool loadShareTexts()
{
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return false;
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load();
    return true;
}
} // namespace ShareTest

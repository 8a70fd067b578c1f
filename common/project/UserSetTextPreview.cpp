/*
 * Creates previews through a registered factory, kept in a function-local static that exists from
 * its first use.
 */
#include "UserSetTextPreview.h"

namespace {

UserSetTextPreview::Factory &factory()
{
    static UserSetTextPreview::Factory registered;
    return registered;
}

} // namespace

void UserSetTextPreview::setFactory(const Factory &f)
{
    factory() = f;
}

UserSetTextPreview *UserSetTextPreview::create()
{
    return factory() ? factory()() : nullptr;
}

/*
 * Keeps one process-wide factory, set by setFactory() and called by create() to make a screen's
 * menu helper.
 */
#include "ShareMenuRegistry.h"

namespace {
ShareMenuRegistry::Factory &factory()
{
    // Built on first use, so it exists even for a caller running during static initialisation.
    static ShareMenuRegistry::Factory stored;
    return stored;
}
} // namespace

void ShareMenuRegistry::setFactory(Factory f)
{
    factory() = std::move(f);
}

bool ShareMenuRegistry::hasFactory()
{
    return bool(factory());
}

ShareMenuHelper *ShareMenuRegistry::create(ShareAction *action, QObject *parent)
{
    // Tested first because calling an empty std::function throws.
    return factory() ? factory()(action, parent) : nullptr;
}

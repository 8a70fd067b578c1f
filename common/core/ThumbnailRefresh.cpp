/*
 * Keeps one process-wide handler, built empty on first use, and passes changed paths to it when
 * set.
 */
#include "ThumbnailRefresh.h"

namespace ThumbnailRefresh {

namespace {
Handler &handler()
{
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler h)
{
    handler() = std::move(h);
}

bool hasHandler()
{
    return bool(handler());
}

void fileModified(const QString &path)
{
    if (handler())
        handler()(path);
}

} // namespace ThumbnailRefresh

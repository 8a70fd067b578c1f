#include "MapService.h"

namespace {
MapService::ShowFunction &showFunction()
{
    static MapService::ShowFunction function;
    return function;
}
} // namespace

void MapService::setShowFunction(const ShowFunction &show)
{
    showFunction() = show;
}

bool MapService::isAvailable()
{
    return bool(showFunction());
}

bool MapService::showLocation(QWidget *parent, double latitude, double longitude, int *result)
{
    // A copy: the dialog runs an event loop, in which the registration may change.
    const ShowFunction show = showFunction();
    if (!show)
        return false;
    const int answer = show(parent, latitude, longitude);
    if (result)
        *result = answer;
    return true;
}

#include "FilterFourier.h"

QMutex &FilterFourier::plannerMutex()
{
    static QMutex mutex;
    return mutex;
}

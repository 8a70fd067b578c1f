/*
 * Keeps one flag for the whole process behind static accessors and draws random numbers from Qt's
 * qrand, silencing its deprecation warning there.
 */
#include "CollageTemplateHelper.h"

#include <QtGlobal>

namespace {
bool gCollageBackgroundPattern = false;
}

void CollageTemplateHelper::setBackgroundPattern(bool on)
{
    gCollageBackgroundPattern = on;
}

bool CollageTemplateHelper::backgroundPattern()
{
    return gCollageBackgroundPattern;
}

int CollageTemplateHelper::random()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

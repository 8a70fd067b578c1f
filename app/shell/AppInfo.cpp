#include "AppInfo.h"

#include <QFileInfo>

QDateTime AppInfo::buildTime()
{
    // The program file's time is when it was last linked; stamping a generated
    // source instead would make every build compile and link again.
    return QFileInfo(QStringLiteral("/proc/self/exe")).lastModified().toUTC();
}

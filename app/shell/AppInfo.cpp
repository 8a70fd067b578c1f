#include "AppInfo.h"

extern const char lvBuildTimeUtc[];

QDateTime AppInfo::buildTime()
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(lvBuildTimeUtc), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    time.setTimeSpec(Qt::UTC);
    return time;
}

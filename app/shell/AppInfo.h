#pragma once

#include <QDateTime>
#include <QString>

// The program's name, version and build, as shown and as reported.
namespace AppInfo {

// The name users see ("Lumivandra X"); the application name behind the data
// folder is "LumivandraX".
inline QString displayName()
{
    return QStringLiteral("Lumivandra X");
}

inline QString version()
{
    return QStringLiteral("2.9");
}

inline QString buildNumber()
{
    return QStringLiteral("293");
}

// When the program was built, in UTC: the time its file was last linked.
QDateTime buildTime();

} // namespace AppInfo

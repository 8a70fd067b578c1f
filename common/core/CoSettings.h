#pragma once

#include <QString>

// Process-wide state that is never persisted: the developer testing flag and the
// in-memory log shown by the About dialog. There is no log file.
class CoSettings
{
public:
    static bool isTesting();
    static void setTesting(bool testing);

    // Appends "<ISO date-time> <tag> <text>\n"; any thread.
    static void addLog(const QString &tag, const QString &text);
    static QString getLogs();
};

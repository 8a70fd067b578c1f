#pragma once

#include <QString>
#include <QUrl>

// Addresses on the web host of the application: its online help pages and its
// web site. Both come from one setting, "Web/Host" (a scheme and a host, default
// https and the application's organisation domain).
class HelpUtil
{
public:
    static QString webHost();
    // The host followed by "/" and the path (with its query, if any).
    static QUrl webUrl(const QString &path);
    // The help page of a topic: "help.php?id=<topic>" on the host.
    static QUrl helpUrl(const QString &topic);
    // Opens the help page in the default browser; an empty topic does nothing.
    static void showHelp(const QString &topic);

    static const QString HostKey; // "Web/Host"
};

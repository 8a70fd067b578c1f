/*
 * Builds web addresses from a configured host and opens help pages, asking CoConfig for the host
 * on each call.
 */
#include "HelpUtil.h"

#include "CoConfig.h"
#include "CoSys.h"

#include <QCoreApplication>

const QString HelpUtil::HostKey = QStringLiteral("Web/Host");

QString HelpUtil::webHost()
{
    QString host = CoConfig::stringValue(HostKey, QStringLiteral("https://") + QCoreApplication::organizationDomain())
                       .trimmed();
    // webUrl puts in its own slash, so trailing ones go first; a host ending in two loses both.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QUrl HelpUtil::webUrl(const QString &path)
{
    return QUrl(webHost() + QLatin1Char('/') + path);
}

QUrl HelpUtil::helpUrl(const QString &topic)
{
    return webUrl(QStringLiteral("help.php?id=%1").arg(topic));
}

void HelpUtil::showHelp(const QString &topic)
{
    if (topic.isEmpty())
        return;
    CoSys::openUrl(helpUrl(topic));
}

/*
 * Turns a ServiceHost value into a base address from the build settings, unless a test host is
 * set, which then answers for each value. url() goes through host(), so the override reaches full
 * addresses too.
 */
#include "ServiceHosts.h"

#include "LvShareServices.h"

namespace OAuth {

namespace {

QString &testHost()
{
    static QString base;
    return base;
}

} // namespace

QString ServiceHosts::host(ServiceHost which)
{
    if (!testHost().isEmpty())
        return testHost();
    // There is no default case, so a compiler can warn when a new ServiceHost value has no line
    // here. The macros must expand to string literals for QStringLiteral.
    switch (which) {
    case ServiceHost::FacebookWeb:
        return QStringLiteral(LV_SHARE_HOST_FACEBOOK_WEB);
    case ServiceHost::FacebookGraph:
        return QStringLiteral(LV_SHARE_HOST_FACEBOOK_GRAPH);
    case ServiceHost::GoogleAccounts:
        return QStringLiteral(LV_SHARE_HOST_GOOGLE_ACCOUNTS);
    case ServiceHost::PicasaData:
        return QStringLiteral(LV_SHARE_HOST_PICASA_DATA);
    case ServiceHost::TwitterApi:
        return QStringLiteral(LV_SHARE_HOST_TWITTER_API);
    case ServiceHost::FlickrWeb:
        return QStringLiteral(LV_SHARE_HOST_FLICKR_WEB);
    case ServiceHost::FlickrUpload:
        return QStringLiteral(LV_SHARE_HOST_FLICKR_UPLOAD);
    case ServiceHost::Callback:
        return QStringLiteral(LV_SHARE_HOST_CALLBACK);
    }
    return QString();
}

QString ServiceHosts::url(ServiceHost which, const QString &path)
{
    return host(which) + path;
}

void ServiceHosts::setTestHost(const QString &base)
{
    testHost() = base;
}

} // namespace OAuth

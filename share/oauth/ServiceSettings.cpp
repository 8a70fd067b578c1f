/*
 * Answers lookups of build settings: the base address of a host, and the client id and secret of a
 * service. The one thing that can change at run time is the test host, a text shared by the whole
 * process that host() looks at before the built values.
 */
#include "ServiceSettings.h"

#include "LvShareServices.h"

namespace OAuth {

namespace {

// A function-local static is built at first use, so a call made during static initialization finds
// it ready.
QString &testHost()
{
    static QString base;
    return base;
}

} // namespace

QString ServiceSettings::host(ServiceHost which)
{
    if (!testHost().isEmpty())
        return testHost();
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

QString ServiceSettings::clientId(Service service)
{
    // The test host has no part here: while one is set, the ids and secrets are still the built
    // ones.
    switch (service) {
    case Service::Twitter:
        return QStringLiteral(LV_SHARE_TWITTER_ID);
    case Service::Facebook:
        return QStringLiteral(LV_SHARE_FACEBOOK_ID);
    case Service::Picasa:
        return QStringLiteral(LV_SHARE_PICASA_ID);
    case Service::Flickr:
        return QStringLiteral(LV_SHARE_FLICKR_ID);
    }
    return QString();
}

QString ServiceSettings::clientSecret(Service service)
{
    switch (service) {
    case Service::Twitter:
        return QStringLiteral(LV_SHARE_TWITTER_SECRET);
    case Service::Facebook:
        return QStringLiteral(LV_SHARE_FACEBOOK_SECRET);
    case Service::Picasa:
        return QStringLiteral(LV_SHARE_PICASA_SECRET);
    case Service::Flickr:
        return QStringLiteral(LV_SHARE_FLICKR_SECRET);
    }
    // Reached when the value is none of the enumerators, for example after a cast from an int.
    return QString();
}

QString ServiceSettings::url(ServiceHost which, const QString &path)
{
    // Plain joining adds or drops no slash, so a base given to setTestHost must not end with one
    // when path starts with it.
    return host(which) + path;
}

void ServiceSettings::setTestHost(const QString &base)
{
    testHost() = base;
}

} // namespace OAuth

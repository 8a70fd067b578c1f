#pragma once

#include <QString>

namespace OAuth {

// The hosts of the photo services and of our sign-in callback page, each as a
// scheme and host ("https://host", a port where it is not the scheme's own). They
// come from the build settings; the clients and uploaders add the paths.
enum class ServiceHost {
    FacebookWeb,
    FacebookGraph,
    GoogleAccounts,
    PicasaData,
    TwitterApi,
    FlickrWeb,
    FlickrUpload,
    Callback,
};

class ServiceHosts
{
public:
    static QString host(ServiceHost which);
    // host(which) followed by path, which starts with "/".
    static QString url(ServiceHost which, const QString &path);
    // Tests only: every host becomes base (for example "https://127.0.0.1:4433");
    // an empty text brings back the built ones.
    static void setTestHost(const QString &base);
};

} // namespace OAuth

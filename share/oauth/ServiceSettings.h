#pragma once

#include <QString>

namespace OAuth {

// The settings of the photo services, from the build: the hosts of the services and
// of our sign-in callback page, each as a scheme and host ("https://host", a port
// where it is not the scheme's own; the clients and uploaders add the paths), and
// this application's registration with each service.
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

enum class Service { Twitter, Facebook, Picasa, Flickr };

class ServiceSettings
{
public:
    static QString clientId(Service service);
    static QString clientSecret(Service service);

    static QString host(ServiceHost which);
    // host(which) followed by path, which starts with "/".
    static QString url(ServiceHost which, const QString &path);
    // Tests only: every host becomes base (for example "https://127.0.0.1:4433");
    // an empty text brings back the built ones.
    static void setTestHost(const QString &base);
};

} // namespace OAuth

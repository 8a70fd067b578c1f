#pragma once

#include <QString>

// The items of the system's credential store (the Secret Service, through
// libsecret) in which the uploaders keep their sign-ins: one schema, items named by
// their "name" attribute, in the default collection. Every call reports whether it
// worked; nothing is ever kept elsewhere in their place. GUI thread; each call
// waits for the service.
class ShareSecretStore
{
public:
    enum class Lookup { Found, Missing, Failed };

    static bool store(const QString &name, const QString &secret);
    static Lookup lookup(const QString &name, QString *secret);
    // True also when there was no such item.
    static bool remove(const QString &name);
    // Whether the service answers at all.
    static bool isAvailable();
};

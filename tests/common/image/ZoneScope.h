// Sets the process's time zone for the life of the object.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

class ZoneScope
{
public:
    explicit ZoneScope(const char *zone) : mOld(qgetenv("TZ")), mHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (mHad)
            qputenv("TZ", mOld);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    QByteArray mOld;
    bool mHad;
};

#pragma once

#include <QString>

namespace FS {

// Unmounts a volume and ejects its drive. The system one talks to UDisks2 on the
// system bus in the background; tests put their own in its place.
class Ejector
{
public:
    virtual ~Ejector() = default;
    // mountPoint is a volume root; the call returns at once and reports nothing.
    virtual void eject(const QString &mountPoint) = 0;

    static Ejector *instance();
    // Takes ownership; null puts the system one back.
    static void setInstance(Ejector *ejector);
};

} // namespace FS

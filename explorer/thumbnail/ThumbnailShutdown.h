#pragma once

#include <functional>

// Scan threads that are still alive when the application object is torn down
// (owned by it, or simply not deleted yet) are stopped from a post routine, before
// the media database closes: every entry in hand is finished and written, and no
// thread queries a connection that Qt has dropped. Each scan object registers on
// construction and unregisters in its destructor.
class ThumbnailShutdown
{
public:
    // stop must end the object's threads and wait for them; it may be called again
    // later (by the destructor) and must then do nothing harmful.
    static void add(const void *owner, const std::function<void()> &stop);
    static void remove(const void *owner);

private:
    static void _stopAll();
};

#pragma once

#include <QMutex>

#include <atomic>
#include <functional>

// The caches a worker keeps between its renders, owned by its render lock. A render
// holds the lock throughout (Render) and first carries out the drops asked for so
// far. A drop asked for from another thread (a panel on the GUI thread) is carried
// out at once, under the lock, when no render runs; during a render it is left to
// the next render, so that nothing the running render still makes for the old
// picture or settings is kept, and the next one honours the change.
class FilterCacheGuard
{
public:
    // drop carries out the drops asked for (the bits of the worker's own kinds),
    // always under the lock.
    explicit FilterCacheGuard(std::function<void(int drops)> drop);

    // Any thread but a render's own: asks for drops (non-zero bits).
    void request(int drops);

    // Held by a render for its whole length.
    class Render
    {
    public:
        explicit Render(FilterCacheGuard &guard);
        ~Render();
        Render(const Render &) = delete;
        Render &operator=(const Render &) = delete;

    private:
        FilterCacheGuard &mGuard;
    };

private:
    void _carryOut();

    std::function<void(int)> mDrop;
    std::atomic<int> mPending{0};
    QMutex mLock;
};

#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The binary min-heap of the fast-marching fills: entries ordered by a comparator
// that answers whether the first entry lies after the second (its distance is
// greater). An entry moves up while its parent lies strictly after it and down,
// towards the child that lies first (the left one on ties), while it lies strictly
// after that child. Where entries must change their distance in place, the heap
// tells each entry its slot through the moved hook (-1 once it has left).
template <typename V>
class Heap
{
public:
    using Greater = bool (*)(const V &, const V &);
    using Moved = void (*)(V &, int);

    explicit Heap(Greater greater, Moved moved = nullptr)
        : mGreater(greater)
        , mMoved(moved)
    {
    }

    bool empty() const { return mEntries.empty(); }
    int size() const { return int(mEntries.size()); }
    void reserve(int count) { mEntries.reserve(size_t(count)); }
    const V &top() const { return mEntries.front(); }

    void push(const V &value)
    {
        mEntries.push_back(value);
        const int at = int(mEntries.size()) - 1;
        place(at);
        up(at);
    }

    // The first entry, removed: the last one takes the root and moves down.
    V pop()
    {
        V first = mEntries.front();
        if (mMoved)
            mMoved(first, -1);
        if (mEntries.size() > 1) {
            mEntries.front() = mEntries.back();
            mEntries.pop_back();
            place(0);
            down(0);
        } else {
            mEntries.pop_back();
        }
        return first;
    }

    // The entry in slot at changed its distance: it moves up or down to its place.
    void update(int at)
    {
        if (at < 0 || at >= size())
            return;
        if (at > 0 && mGreater(mEntries[size_t((at - 1) / 2)], mEntries[size_t(at)]))
            up(at);
        else
            down(at);
    }

private:
    void place(int at)
    {
        if (mMoved)
            mMoved(mEntries[size_t(at)], at);
    }
    void swap(int a, int b)
    {
        std::swap(mEntries[size_t(a)], mEntries[size_t(b)]);
        place(a);
        place(b);
    }
    void up(int at)
    {
        while (at > 0) {
            const int parent = (at - 1) / 2;
            if (!mGreater(mEntries[size_t(parent)], mEntries[size_t(at)]))
                break;
            swap(parent, at);
            at = parent;
        }
    }
    void down(int at)
    {
        const int count = size();
        for (;;) {
            const int left = 2 * at + 1;
            if (left >= count)
                break;
            int child = left;
            if (left + 1 < count && mGreater(mEntries[size_t(left)], mEntries[size_t(left + 1)]))
                child = left + 1;
            if (!mGreater(mEntries[size_t(at)], mEntries[size_t(child)]))
                break;
            swap(at, child);
            at = child;
        }
    }

    Greater mGreater;
    Moved mMoved;
    std::vector<V> mEntries;
};

#pragma once

#include <QList>

#include <algorithm>

// The undo history of one channel of a channel editor (curves, levels): snapshots
// of the channel with the index of the one it shows, never empty, no length limit.
template <class Channel>
class EditorChannelHistory
{
public:
    EditorChannelHistory() { clear(); }

    // Back to [default channel].
    void clear()
    {
        mEntries = {Channel()};
        mIndex = 0;
    }
    // Appends channel after the current entry, dropping the steps that could have been
    // redone; false, and nothing changes, when it equals the current entry.
    bool record(const Channel &channel)
    {
        if (mEntries.at(mIndex) == channel)
            return false;
        mEntries.erase(mEntries.begin() + mIndex + 1, mEntries.end());
        mEntries.append(channel);
        ++mIndex;
        return true;
    }
    // Moves delta steps and gives that entry to channel; false, channel untouched,
    // beyond either end.
    bool step(int delta, Channel &channel)
    {
        const int index = mIndex + delta;
        if (index < 0 || index >= mEntries.size())
            return false;
        mIndex = index;
        channel = mEntries.at(index);
        return true;
    }

    int undoCount() const { return mIndex; }
    int redoCount() const { return std::max(0, int(mEntries.size()) - mIndex - 1); }

private:
    QList<Channel> mEntries;
    int mIndex = 0;
};

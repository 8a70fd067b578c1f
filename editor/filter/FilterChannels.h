#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The channel list that Curve and Level are made of: index 0 is the composite
// (acting on all three colours), 1 to 3 red, green and blue. Its variant form is
// {"n": channel count, "c": one entry per channel in index order}.
template <class Channel>
class FilterChannelList
{
public:
    // Four default channels.
    FilterChannelList() { setChannelCount(4); }
    virtual ~FilterChannelList() = default;

    bool operator==(const FilterChannelList &other) const { return mChannels == other.mChannels; }
    bool operator!=(const FilterChannelList &other) const { return !(*this == other); }

    // Replaces the channels by n default ones.
    void setChannelCount(int n)
    {
        mChannels.clear();
        for (int i = 0; i < n; ++i)
            mChannels.append(Channel());
    }
    int channelCount() const { return mChannels.size(); }
    // The channel inside the list, writable; null for an index out of range.
    Channel *channel(int index)
    {
        if (index < 0 || index >= mChannels.size())
            return nullptr;
        return &mChannels[index];
    }
    const Channel *channel(int index) const
    {
        if (index < 0 || index >= mChannels.size())
            return nullptr;
        return &mChannels.at(index);
    }

    void reset()
    {
        for (Channel &c : mChannels)
            c.reset();
    }
    bool isIdentity() const
    {
        for (const Channel &c : mChannels) {
            if (!c.isIdentity())
                return false;
        }
        return true;
    }

    QVariant toVariant() const
    {
        QVariantList list;
        for (const Channel &c : mChannels)
            list.append(c.toVariant());
        return QVariantMap{{QStringLiteral("n"), mChannels.size()}, {QStringLiteral("c"), list}};
    }
    // Every channel is reset first. A count of 0 to 4 then replaces the list by that
    // many default channels, read from "c" when it lists exactly that many; any other
    // count keeps the reset channels.
    void fromVariant(const QVariant &value)
    {
        for (Channel &c : mChannels)
            c = Channel();
        const QVariantMap map = value.toMap();
        const int n = map.value(QStringLiteral("n")).toInt();
        if (n < 0 || n > 4)
            return;
        setChannelCount(n);
        const QVariant c = map.value(QStringLiteral("c"));
        if (n == 0 || c.type() != QVariant::List)
            return;
        const QVariantList list = c.toList();
        if (list.size() != n)
            return;
        for (int i = 0; i < n; ++i)
            mChannels[i].fromVariant(list.at(i));
    }

private:
    QList<Channel> mChannels;
};

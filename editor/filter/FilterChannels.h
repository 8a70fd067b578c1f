#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The channel list shared by Curve and Level (0 composite, 1 to 3 red, green,
// blue) and its variant form {"n": count, "c": one entry per channel}.
namespace FilterChannels {

template <class Channel>
void setCount(QList<Channel> &channels, int n)
{
    channels.clear();
    for (int i = 0; i < n; ++i)
        channels.append(Channel());
}

template <class Channel>
Channel *at(QList<Channel> &channels, int index)
{
    if (index < 0 || index >= channels.size())
        return nullptr;
    return &channels[index];
}

template <class Channel>
bool isIdentity(const QList<Channel> &channels)
{
    for (const Channel &c : channels) {
        if (!c.isIdentity())
            return false;
    }
    return true;
}

template <class Channel>
QVariant toVariant(const QList<Channel> &channels)
{
    QVariantList list;
    for (const Channel &c : channels)
        list.append(c.toVariant());
    return QVariantMap{{QStringLiteral("n"), channels.size()}, {QStringLiteral("c"), list}};
}

// Every channel is reset first. A count of 0 to 4 then replaces the list by that
// many default channels, read from "c" when it lists exactly that many; any other
// count keeps the reset channels.
template <class Channel>
void fromVariant(QList<Channel> &channels, const QVariant &value)
{
    for (Channel &c : channels)
        c = Channel();
    const QVariantMap map = value.toMap();
    const int n = map.value(QStringLiteral("n")).toInt();
    if (n < 0 || n > 4)
        return;
    setCount(channels, n);
    const QVariant c = map.value(QStringLiteral("c"));
    if (n == 0 || c.type() != QVariant::List)
        return;
    const QVariantList list = c.toList();
    if (list.size() != n)
        return;
    for (int i = 0; i < n; ++i)
        channels[i].fromVariant(list.at(i));
}

} // namespace FilterChannels

// Typed-JSON hooks: a Curve or Level travels as the typed value of its variant form.
namespace FilterChannels {

template <class Value>
QVariant toForm(const QVariant &value)
{
    return value.value<Value>().toVariant();
}

template <class Value>
QVariant fromForm(const QVariant &form)
{
    Value v;
    v.fromVariant(form);
    return QVariant::fromValue(v);
}

} // namespace FilterChannels

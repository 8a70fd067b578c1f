#pragma once

// The ".rsc" bundle form, shared by the program and the tool that writes bundles:
// a 512-byte header that starts with "RSC\0", then the body of a binary Qt resource
// file XORed with a 1024-byte key stream. This is obfuscation, not protection:
// nothing secret goes into the bundle. The key text is a build setting.

#include "LvResourceKey.h"

#include <cstring>

#include <QByteArray>
#include <QtEndian>
#include <vector>

namespace CoResourceScramble {

constexpr int kHeaderSize = 512;
constexpr int kStreamSize = 1024;

inline QByteArray keyText()
{
    return QByteArrayLiteral(LV_RESOURCE_KEY);
}

// Byte 2i is K[i mod L], byte 2i + 1 is K[(511 - i) mod L].
inline QByteArray keyStream(const QByteArray &key = keyText())
{
    QByteArray stream(kStreamSize, '\0');
    const int length = key.size();
    if (length == 0)
        return stream;
    for (int i = 0; i < kStreamSize / 2; ++i) {
        stream[2 * i] = key.at(i % length);
        stream[2 * i + 1] = key.at((kStreamSize / 2 - 1 - i) % length);
    }
    return stream;
}

// Scrambling and unscrambling are the same XOR.
inline void apply(char *data, qint64 size, const QByteArray &stream = keyStream())
{
    const char *s = stream.constData();
    for (qint64 k = 0; k < size; ++k)
        data[k] ^= s[k % kStreamSize];
}

inline QByteArray header()
{
    QByteArray h(kHeaderSize, '\0');
    h[0] = 'R';
    h[1] = 'S';
    h[2] = 'C';
    return h;
}

inline bool hasHeader(const QByteArray &file)
{
    return file.size() > kHeaderSize && file.startsWith(QByteArray("RSC\0", 4));
}

// Qt trusts the offsets inside binary resource data it is given in memory, so a
// truncated or damaged bundle would make every later look-up read past its end.
// This walks the whole tree (versions 1 to 3 of the format) and answers whether
// every node, name and data block lies inside the data, and whether compressed
// blocks announce a sane size, and every name is one a folder can hold.
inline bool isSoundResourceData(const char *bytes, qint64 size)
{
    constexpr qint64 kMaxUncompressed = qint64(256) << 20;
    constexpr qint64 kMaxNameLength = 1024;
    const uchar *b = reinterpret_cast<const uchar *>(bytes);
    auto u16 = [b](qint64 at) { return qFromBigEndian<quint16>(b + at); };
    auto u32 = [b](qint64 at) { return qint64(qFromBigEndian<quint32>(b + at)); };
    if (size < 20 || memcmp(bytes, "qres", 4) != 0)
        return false;
    const qint64 version = u32(4);
    if (version < 1 || version > 3 || (version >= 3 && size < 24))
        return false;
    const qint64 tree = u32(8), data = u32(12), names = u32(16);
    if (tree >= size || data >= size || names >= size)
        return false;
    const qint64 nodeSize = version >= 2 ? 22 : 14;
    const qint64 nodeCount = (size - tree) / nodeSize;
    if (nodeCount < 1)
        return false;
    std::vector<bool> seen(size_t(nodeCount), false);
    std::vector<qint64> pending{0};
    bool root = true;
    while (!pending.empty()) {
        const qint64 node = pending.back();
        pending.pop_back();
        if (seen[size_t(node)])
            continue;
        seen[size_t(node)] = true;
        const qint64 at = tree + node * nodeSize;
        const qint64 name = names + u32(at);
        if (!root) {
            // A name that is empty, "." or "..", or holds a "/", would make a folder
            // walk (the export, a directory listing) come back to where it started.
            if (name + 6 > size)
                return false;
            const qint64 length = u16(name);
            if (length < 1 || length > kMaxNameLength || name + 6 + 2 * length > size)
                return false;
            int dots = 0;
            for (qint64 i = 0; i < length; ++i) {
                const quint16 c = u16(name + 6 + 2 * i);
                if (c == '/')
                    return false;
                dots += c == '.' ? 1 : 0;
            }
            if (dots == length && length <= 2)
                return false;
        }
        const quint16 flags = u16(at + 4);
        if (flags & 0x02) {
            const qint64 count = u32(at + 6), first = u32(at + 10);
            if (count > 0 && (first <= node || first + count > nodeCount))
                return false;
            for (qint64 child = first; count > 0 && child < first + count; ++child)
                pending.push_back(child);
        } else {
            if (root)
                return false;
            const qint64 block = data + u32(at + 10);
            if (block + 4 > size || block + 4 + u32(block) > size)
                return false;
            if ((flags & 0x01) && (u32(block) < 4 || u32(block + 4) > kMaxUncompressed))
                return false;
        }
        root = false;
    }
    return true;
}

} // namespace CoResourceScramble

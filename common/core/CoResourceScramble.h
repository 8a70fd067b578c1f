#pragma once

// The ".rsc" bundle form, shared by the program and the tool that writes bundles:
// a 512-byte header that starts with "RSC\0", then the body of a binary Qt resource
// file XORed with a 1024-byte key stream. This is obfuscation, not protection:
// nothing secret goes into the bundle. The key text is a build setting.

#include "LvResourceKey.h"

#include <QByteArray>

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

} // namespace CoResourceScramble

#pragma once

#include <QString>

// What the project writer and reader share: the memory form's header and the
// error text.
namespace ProjectFormat {

// "LVQ" and a zero byte, read as a big-endian 32-bit integer.
constexpr qint32 kMemoryMagic = 0x4C565100;
constexpr qint32 kMemoryVersion = 1;

inline QString errorText(int a, int b, int c)
{
    return QStringLiteral("(Code: #%1.%2.%3)").arg(a).arg(b).arg(c);
}

} // namespace ProjectFormat

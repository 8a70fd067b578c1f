#pragma once

// A band's memory of a per-colour result: the kernels whose output for a pixel
// depends on its red, green and blue alone keep what they computed in a
// direct-mapped table, since a photo repeats its colours often enough that a
// lookup mostly replaces the conversions. One per band, never shared.

#include <algorithm>
#include <cstdint>
#include <memory>

class KernelColorMemo
{
public:
    KernelColorMemo()
        : mEntries(new uint64_t[kSize])
    {
        std::fill(mEntries.get(), mEntries.get() + kSize, 0);
    }

    // The 32-bit result of compute(rgb) for rgb (0x00RRGGBB), computed on a miss.
    template <class Compute>
    uint32_t get(uint32_t rgb, Compute compute)
    {
        uint64_t &entry = mEntries[(rgb * 0x9E3779B1u) >> (32 - kBits)];
        // Bit 24 of the stored key marks a filled entry.
        const uint64_t key = uint64_t(rgb | 0x1000000u) << 32;
        if ((entry & 0xFFFFFFFF00000000ull) == key)
            return uint32_t(entry);
        const uint32_t out = compute(rgb);
        entry = key | out;
        return out;
    }

private:
    static constexpr int kBits = 16;
    static constexpr int kSize = 1 << kBits;
    std::unique_ptr<uint64_t[]> mEntries;
};

// The same for a result of one byte (a grey) in half the room, so that more of it
// stays in the cache: an entry holds the colour above its byte. Every entry starts
// as black's, whose result the band gives when it makes the memo.
class KernelGreyMemo
{
public:
    explicit KernelGreyMemo(uint8_t black)
        : mEntries(new uint32_t[kSize])
    {
        std::fill(mEntries.get(), mEntries.get() + kSize, uint32_t(black));
    }

    // The byte compute(rgb) for rgb (0x00RRGGBB), computed on a miss.
    template <class Compute>
    uint32_t get(uint32_t rgb, Compute compute)
    {
        uint32_t &entry = mEntries[(rgb * 0x9E3779B1u) >> (32 - kBits)];
        if (entry >> 8 == rgb)
            return entry & 255u;
        const uint32_t out = compute(rgb) & 255u;
        entry = rgb << 8 | out;
        return out;
    }

private:
    static constexpr int kBits = 16;
    static constexpr int kSize = 1 << kBits;
    std::unique_ptr<uint32_t[]> mEntries;
};

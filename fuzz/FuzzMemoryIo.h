// Input of the FFmpeg-based targets: the fuzzer's bytes read through a reader of our
// own, handed to the image layer's guarded opener in place of a file.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace LvFuzz {

// Borrows the bytes, which must outlive it, and gives FFmpeg its own address as the callbacks'
// opaque pointer, so it must not be copied or moved.
class MemoryIo
{
public:
    MemoryIo(const uint8_t *data, size_t size) : mData(data), mSize(int64_t(size))
    {
        constexpr int kBuffer = 4096;
        auto *buffer = static_cast<unsigned char *>(av_malloc(kBuffer));
        if (!buffer)
            return;
        mIo = avio_alloc_context(buffer, kBuffer, 0, this, &MemoryIo::readPacket, nullptr, &MemoryIo::seekTo);
        // Without a context nothing else owns the buffer.
        if (!mIo)
            av_free(buffer);
    }
    ~MemoryIo()
    {
        if (!mIo)
            return;
        // FFmpeg may have swapped the buffer for another, so the context's current one is freed,
        // and first, since avio_context_free does not release it.
        av_freep(&mIo->buffer);
        avio_context_free(&mIo);
    }
    MemoryIo(const MemoryIo &) = delete;
    MemoryIo &operator=(const MemoryIo &) = delete;

    // Null when it could not be made.
    AVIOContext *io() const { return mIo; }

private:
    static int readPacket(void *opaque, uint8_t *buffer, int size)
    {
        auto *m = static_cast<MemoryIo *>(opaque);
        const int64_t left = m->mSize - m->mPosition;
        // Also catches empty input; the end is reported as AVERROR_EOF, not as a read of 0 bytes.
        if (left <= 0)
            return AVERROR_EOF;
        const int n = int(qMin<int64_t>(left, size));
        memcpy(buffer, m->mData + m->mPosition, size_t(n));
        m->mPosition += n;
        return n;
    }

    static int64_t seekTo(void *opaque, int64_t offset, int whence)
    {
        auto *m = static_cast<MemoryIo *>(opaque);
        // A question about the length, not a move: mPosition stays.
        if (whence == AVSEEK_SIZE)
            return m->mSize;
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = m->mPosition;
            break;
        case SEEK_END:
            base = m->mSize;
            break;
        default:
            return -1;
        }
        const int64_t target = base + offset;
        // Keeps mPosition within 0 to mSize, end included: with 100 bytes, SEEK_END and -10 gives
        // 90, while +1 gives 101 and is refused.
        if (target < 0 || target > m->mSize)
            return -1;
        m->mPosition = target;
        return target;
    }

    const uint8_t *mData;
    int64_t mSize;
    int64_t mPosition = 0;
    AVIOContext *mIo = nullptr;
};

} // namespace LvFuzz

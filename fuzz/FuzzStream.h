// The input of a reader target as the file it stands for. Its first byte picks the
// way the target takes (bits 0 to 6). With bit 7 set, the twelve bytes after it are
// three 32-bit little-endian numbers a, b and n: bytes [a, b) of the data that
// follows stand n times in their place, so that an input of a few hundred bytes is a
// file of many megabytes (run streams that never end a row, strips and planes whose
// counts pass 2^31). The file is made as it is read, never held whole, and never
// passes kMaxStreamBytes: n is cut to fit.
#pragma once

#include "FuzzSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>

namespace LvFuzz {

constexpr qint64 kMaxStreamBytes = qint64(64) << 20;

// The data with its slice repeated, as a read-only device of random access.
class RepeatDevice : public QIODevice
{
public:
    RepeatDevice(const QByteArray &data, qint64 from, qint64 to, qint64 times)
        : mData(data)
        , mFrom(from)
        , mPeriod(to - from)
        , mRepeated(mPeriod * times)
        , mSize(qint64(data.size()) - mPeriod + mRepeated)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return mSize; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 at = pos();
        const qint64 n = std::min(max, mSize - at);
        if (n <= 0)
            return 0;
        const char *data = mData.constData();
        qint64 done = 0;
        // Before the slice.
        if (at < mFrom) {
            const qint64 k = std::min(n, mFrom - at);
            std::memcpy(out, data + at, size_t(k));
            done = k;
        }
        // The repeats: the rest of the period the read starts in, one period from the
        // data, then what is already written, doubled, so that a short slice costs a
        // few copies a read.
        const qint64 repeatsEnd = mFrom + mRepeated;
        if (done < n && at + done < repeatsEnd) {
            const qint64 end = std::min(n, repeatsEnd - at);
            const qint64 phase = (at + done - mFrom) % mPeriod;
            if (phase > 0) {
                const qint64 k = std::min(end - done, mPeriod - phase);
                std::memcpy(out + done, data + mFrom + phase, size_t(k));
                done += k;
            }
            const qint64 whole = done;
            if (done < end) {
                const qint64 k = std::min(end - done, mPeriod);
                std::memcpy(out + done, data + mFrom, size_t(k));
                done += k;
            }
            while (done < end) {
                const qint64 k = std::min(end - done, done - whole);
                std::memcpy(out + done, out + whole, size_t(k));
                done += k;
            }
        }
        // After the slice.
        if (done < n) {
            const qint64 from = mFrom + mPeriod + (at + done - repeatsEnd);
            std::memcpy(out + done, data + from, size_t(n - done));
            done = n;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray mData;
    qint64 mFrom;
    qint64 mPeriod;
    qint64 mRepeated;
    qint64 mSize;
};

class Stream
{
public:
    // False when the input is empty or above maxSize bytes (the repeats not counted),
    // or when bit 7 is set without the numbers.
    bool take(const uint8_t *data, size_t size, size_t maxSize)
    {
        uint8_t control = 0;
        QByteArray rest;
        if (!splitInput(data, size, maxSize, &control, &rest))
            return false;
        mControl = control & 0x7f;
        mBytes = rest;
        qint64 from = 0;
        qint64 to = 0;
        qint64 times = 1;
        if (control & 0x80) {
            constexpr int kNumbers = 12;
            if (rest.size() < kNumbers)
                return false;
            const auto number = [&rest](int at) {
                quint32 v = 0;
                for (int i = 3; i >= 0; --i)
                    v = (v << 8) | uchar(rest.at(at + i));
                return qint64(v);
            };
            mBytes = QByteArray::fromRawData(rest.constData() + kNumbers, rest.size() - kNumbers);
            to = std::min(number(4), qint64(mBytes.size()));
            from = std::min(number(0), to);
            times = number(8);
        }
        const qint64 period = to - from;
        if (period == 0) {
            mBuffer.setData(mBytes);
            mBuffer.open(QIODevice::ReadOnly);
            mDevice = &mBuffer;
            return true;
        }
        times = std::min(times, (kMaxStreamBytes - (mBytes.size() - period)) / period);
        mRepeat = std::make_unique<RepeatDevice>(mBytes, from, to, times);
        mDevice = mRepeat.get();
        return true;
    }

    // The way the target takes (bits 0 to 6 of the first byte).
    uint8_t control() const { return mControl; }
    // The file, open and at its start.
    QIODevice *device() { return mDevice; }
    // The file whole, for the readers that are handed the bytes: the input's own data
    // when nothing repeats.
    QByteArray bytes()
    {
        if (!mRepeat)
            return mBytes;
        mRepeat->seek(0);
        const QByteArray all = mRepeat->readAll();
        mRepeat->seek(0);
        return all;
    }

private:
    uint8_t mControl = 0;
    QByteArray mBytes;
    QBuffer mBuffer;
    std::unique_ptr<RepeatDevice> mRepeat;
    QIODevice *mDevice = nullptr;
};

} // namespace LvFuzz

#pragma once

// Random draws of the kernels that are random by design. The generator keeps its
// state per thread, so the filter threads draw without a lock (a process-wide
// generator behind one lock would serialise them at every draw).

#include <QRandomGenerator>
#include <QVariant>
#include <QtGlobal>

#include <random>

namespace KernelRandom {

// A draw of 0 .. 2^31 - 1 from the calling thread's generator.
inline int draw()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return qrand();
    QT_WARNING_POP
}

// Restarts the calling thread's generator, for draws that follow from a row or a
// band instead of from what ran on the thread before.
inline void seed(uint value)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(value);
    QT_WARNING_POP
}

// A seed for a step whose draws must come out the same when it runs again (a redo,
// a replay, a batch run): the tool records it as the step's "seed" parameter.
inline int newSeed()
{
    return int(QRandomGenerator::global()->bounded(1, INT_MAX));
}

// A draw as a fraction r / 2^31 in [0, 1).
inline float unit()
{
    return float(draw()) * (1.0f / 2147483648.0f);
}

// A sequence of its own, fixed by a seed and a stream number (a row, say), for
// draws that must come out the same when a recorded action runs again, however
// the work is split between threads. Draws of 0 .. 2^31 - 1, as draw() gives.
class Sequence
{
public:
    Sequence(quint32 seed, quint32 stream)
        : mState((quint64(seed) << 32) ^ (quint64(stream) * 0xd1b54a32d192ed03ull))
    {
    }

    // splitmix64: one multiply-xorshift mix of a Weyl sequence.
    int draw()
    {
        mState += kGamma;
        return mix(mState);
    }
    float unit() { return float(draw()) * (1.0f / 2147483648.0f); }
    // The draw that the index-th call of draw() gives on a fresh sequence, without
    // the calls before it, so that the draws can be taken in any order.
    int drawAt(quint64 index) const { return mix(stateAt(index)); }
    // The state that draw index mixes, for loops that mix many states at once.
    quint64 stateAt(quint64 index) const { return mState + (index + 1) * kGamma; }
    static constexpr quint64 kGamma = 0x9e3779b97f4a7c15ull;

private:
    static int mix(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return int(z >> 33);
    }

    quint64 mState;
};

// Restarts the calling thread's generator for row y of a run with a recorded seed,
// so that the row draws the same numbers however the rows are split between the
// threads. Without one (a step recorded before seeds were) the generator goes on.
inline void seedRow(const QVariant &recorded, int y)
{
    if (recorded.isValid())
        seed(uint(Sequence(recorded.toUInt(), quint32(y)).draw()));
}

// The draws of one row, as draw() gives them after seedRow(recorded, y). With a
// recorded seed they come from a generator of the row's own, the one behind
// draw() (a std::minstd_rand per thread), which saves draw()'s call and its two
// thread-local look-ups; finish() then leaves the thread's generator where the same
// draws through draw() would have. Without one they are draw()'s.
class RowDraws
{
public:
    RowDraws(const QVariant &recorded, int y)
        : mOwn(recorded.isValid())
    {
        if (mOwn) {
            mLast = uint(Sequence(recorded.toUInt(), quint32(y)).draw());
            mGenerator.seed(mLast);
        }
    }
    int draw()
    {
        if (!mOwn)
            return KernelRandom::draw();
        mLast = uint(mGenerator());
        return int(mLast);
    }
    float unit() { return float(draw()) * (1.0f / 2147483648.0f); }

    // The next n unit() draws into out, in order. Each draw of the row's own
    // generator is one step of the congruence x -> 48271 x (mod 2^31 - 1); here
    // the steps of a block are taken straight from the state the block starts at
    // (times 48271^k), so that they do not wait for one another.
    void units(float *out, int n)
    {
        steps(n, [&](int i, int z) { out[i] = float(z) * (1.0f / 2147483648.0f); });
    }
    // The next n draw()s into out, in order, taken as units() takes them.
    void draws(int *out, int n)
    {
        steps(n, [&](int i, int z) { out[i] = z; });
    }
    // The generator's state is its last draw: seeding with it goes on from there.
    void finish() const
    {
        if (mOwn)
            seed(mLast);
    }

private:
    // put(i, z) with the next n draws z (i = 0 .. n - 1).
    template <typename Put>
    void steps(int n, Put put)
    {
        if (!mOwn) {
            for (int i = 0; i < n; ++i)
                put(i, draw());
            return;
        }
        const quint32 *power = powers();
        for (int at = 0; at < n;) {
            const int block = n - at < kBlock ? n - at : kBlock;
            const quint32 x = state();
            for (int i = 0; i < block; ++i)
                put(at + i, int(step(x, power[i])));
            mLast = step(x, power[block - 1]);
            at += block;
        }
        mGenerator.seed(mLast);
    }

    static constexpr quint32 kModulus = std::minstd_rand::modulus;
    static constexpr quint32 kMultiplier = std::minstd_rand::multiplier;
    static constexpr int kBlock = 256;

    // The generator's state: its last draw, or after seeding the seed modulo 2^31 - 1
    // (where 0, which the congruence would keep for ever, is 1).
    quint32 state() const
    {
        const quint32 x = mLast % kModulus;
        return x == 0 ? 1 : x;
    }
    // x times a modulo 2^31 - 1, both below it.
    static quint32 step(quint32 x, quint32 a)
    {
        const quint64 p = quint64(x) * a;
        const quint32 r = quint32(p & kModulus) + quint32(p >> 31);
        return r >= kModulus ? r - kModulus : r;
    }
    // 48271^(k + 1) modulo 2^31 - 1 for k below kBlock.
    static const quint32 *powers()
    {
        struct Table
        {
            quint32 v[kBlock];
        };
        static const Table table = [] {
            Table t;
            quint32 a = 1;
            for (int k = 0; k < kBlock; ++k)
                t.v[k] = a = step(a, kMultiplier);
            return t;
        }();
        return table.v;
    }

    bool mOwn;
    uint mLast = 0;
    std::minstd_rand mGenerator;
};

} // namespace KernelRandom

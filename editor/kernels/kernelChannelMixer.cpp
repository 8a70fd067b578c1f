#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelSimd.h"

namespace {

using namespace KernelSimd;

typedef double v8d __attribute__((vector_size(64)));

// Truncated toward zero and limited to 0..255.
LV_KERNEL_INLINE int toChannel(double v)
{
    const int i = int(v);
    return i > 255 ? 255 : (i <= 0 ? 0 : i);
}

struct Mix
{
    int w[3][3]; // new red, green, blue from red, green, blue, in percent
    double constant[3];
};

typedef int32_t v16i __attribute__((vector_size(64)));
typedef uint32_t v16u __attribute__((vector_size(64)));

// toChannel(double(sum) * 0.01 + constant) of sixteen sums, in double precision,
// lowered to the alphas a (at most 255, so that the limit of 255 falls within it).
// Vectors are built lane by lane: the AVX-512 version then converts eight lanes in
// one instruction (__builtin_convertvector takes four at a time there) and keeps
// the halves in registers.
LV_KERNEL_INLINE v16i mixedChannel(v16i sum, double constant, v16i a)
{
    const v8d low = {double(sum[0]), double(sum[1]), double(sum[2]),  double(sum[3]),
                     double(sum[4]), double(sum[5]), double(sum[6]),  double(sum[7])};
    const v8d high = {double(sum[8]),  double(sum[9]),  double(sum[10]), double(sum[11]),
                      double(sum[12]), double(sum[13]), double(sum[14]), double(sum[15])};
    const v8i l = __builtin_convertvector(low * 0.01 + constant, v8i);
    const v8i h = __builtin_convertvector(high * 0.01 + constant, v8i);
    v16i v = {l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]};
    const v16i zero = {};
    v = v > a ? a : v;
    return v > zero ? v : zero;
}

// Sixteen pixels at a time (the last few through a zero-padded copy); with stream
// (large results) the rows go around the caches.
LV_KERNEL_CLONES_WIDE void mixRow(const uint32_t *s, uint32_t *d, int width, const Mix &m, bool stream)
{
    // The calls that pass vectors stay inside the lambda: the clone itself passes
    // only pointers, as a vector of 32 bytes or more goes differently with and
    // without AVX.
    auto sixteen = [&m](const uint32_t *in, uint32_t *out, bool around) LV_KERNEL_LAMBDA {
        v16u p;
        std::memcpy(&p, in, sizeof p);
        const v16i a = v16i(p >> 24);
        const v16i r = v16i((p >> 16) & 255);
        const v16i g = v16i((p >> 8) & 255);
        const v16i b = v16i(p & 255);
        v16i c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = mixedChannel(r * m.w[k][0] + g * m.w[k][1] + b * m.w[k][2], m.constant[k], a);
        const v16u o = v16u(c[2]) | v16u(c[1]) << 8 | v16u(c[0]) << 16 | v16u(a) << 24;
        const v8u low = {o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]};
        const v8u high = {o[8], o[9], o[10], o[11], o[12], o[13], o[14], o[15]};
        putEight(out, low, around);
        putEight(out + 8, high, around);
    };
    int x = 0;
    for (; x + 16 <= width; x += 16)
        sixteen(s + x, d + x, stream);
    if (x < width) {
        uint32_t in[16] = {};
        uint32_t out[16];
        std::memcpy(in, s + x, size_t(width - x) * 4);
        sixteen(in, out, false);
        std::memcpy(d + x, out, size_t(width - x) * 4);
    }
}

// Grey from the weights of each channel, as tables of their 256 terms.
struct Grey
{
    double red[256];
    double green[256];
    double blue[256];
    double constant;
};

LV_KERNEL_CLONES void greyRow(const uint32_t *s, uint32_t *d, int width, const Grey &t)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = s[x];
        const uint32_t a = p >> 24;
        const int v = toChannel(((t.green[(p >> 8) & 255] + t.red[(p >> 16) & 255]) + t.blue[p & 255]) + t.constant);
        const uint32_t c = qMin(uint32_t(v), a);
        d[x] = a << 24 | c << 16 | c << 8 | c;
    }
}

int key(const QVariantMap &band, const char *name)
{
    return band.value(QLatin1String(name)).toInt();
}

// New red, green and blue as percentages of the old ones plus a constant in
// percent of 255 ("rr" .. "bb", "cr", "cg", "cb"), or with "mono" one grey from
// "mr", "mg", "mb" and "cm", over the rows of runThreadWorkerY; a band without rows
// writes nothing.
void kernelChannelMixer(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (rows.first >= rows.last)
        return;
    const bool mono = band.value(QStringLiteral("mono")).toBool();
    Mix mix;
    Grey grey;
    if (mono) {
        const int mr = key(band, "mr");
        const int mg = key(band, "mg");
        const int mb = key(band, "mb");
        for (int v = 0; v < 256; ++v) {
            grey.red[v] = v * mr / 100.0;
            grey.green[v] = v * mg / 100.0;
            grey.blue[v] = v * mb / 100.0;
        }
        grey.constant = key(band, "cm") * 255 / 100.0;
    } else {
        const char *names[3][4] = {{"rr", "rg", "rb", "cr"}, {"gr", "gg", "gb", "cg"}, {"br", "bg", "bb", "cb"}};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 3; ++i)
                mix.w[c][i] = key(band, names[c][i]);
            mix.constant[c] = key(band, names[c][3]) * 255 / 100.0;
        }
    }
    // Rows stand alone: the threads share the dispatch's rows in blocks of sixteen,
    // so that a thread the machine holds up does not keep the others waiting.
    const bool stream = !mono && streamsResult(req->srcWidth, req->srcHeight);
    KernelBand::RowBlocks shared(req, band, qMin(req->srcHeight, req->dstHeight), 16, 16, runner);
    int top = 0, bottom = 0;
    while (shared.next(top, bottom)) {
        for (int y = top; y < bottom; ++y) {
            const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
            auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
            if (mono)
                greyRow(s, d, req->srcWidth, grey);
            else
                mixRow(s, d, req->srcWidth, mix, stream);
        }
    }
    endStream(stream);
}

FilterParamSpec mixerSpec()
{
    // The panels offer -200 .. 200 percent for every weight and constant.
    FilterParamSpec spec;
    spec.setBands(FilterParamSpec::Bands::Rows).addBool(QStringLiteral("mono"), false);
    for (const char *name : {"rr", "rg", "rb", "gr", "gg", "gb", "br", "bg", "bb", "cr", "cg", "cb", "mr", "mg", "mb", "cm"}) {
        const QString n = QLatin1String(name);
        const bool diagonal = n == QLatin1String("rr") || n == QLatin1String("gg") || n == QLatin1String("bb");
        spec.addInt(n, diagonal ? 100 : 0, -200, 200);
    }
    return spec;
}

} // namespace

LV_FILTER_KERNEL("ChannelMixer", kernelChannelMixer, false, mixerSpec());

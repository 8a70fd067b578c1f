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

// toChannel(double(sum) * 0.01 + constant) of eight sums, in double precision.
LV_KERNEL_INLINE v8i mixedChannel(v8i sum, double constant)
{
    // Built lane by lane, the doubles come from one conversion where the AVX-512
    // version has it (__builtin_convertvector takes four lanes at a time there).
    const v8d d = {double(sum[0]), double(sum[1]), double(sum[2]), double(sum[3]),
                   double(sum[4]), double(sum[5]), double(sum[6]), double(sum[7])};
    v8i v = __builtin_convertvector(d * 0.01 + constant, v8i);
    const v8i zero = {};
    const v8i top = zero + 255;
    v = v > top ? top : v;
    return v > zero ? v : zero;
}

// Eight pixels at a time; with stream (large results) the rows go around the caches.
LV_KERNEL_CLONES_WIDE void mixRow(const uint32_t *s, uint32_t *d, int width, const Mix &m, bool stream)
{
    // The calls that pass 32-byte vectors stay inside the lambda: the clone itself
    // passes only pointers, as a 32-byte vector goes differently with and without AVX.
    auto eight = [&m, stream](const uint8_t *in, uint8_t *out) LV_KERNEL_LAMBDA {
        v8u p;
        std::memcpy(&p, in, sizeof p);
        const v8i r = v8i((p >> 16) & 255);
        const v8i g = v8i((p >> 8) & 255);
        const v8i b = v8i(p & 255);
        v8i c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = mixedChannel(r * m.w[k][0] + g * m.w[k][1] + b * m.w[k][2], m.constant[k]);
        putEight(reinterpret_cast<uint32_t *>(out), packPremultiplied(v8i(p >> 24), c[0], c[1], c[2]), stream);
    };
    forEightPixels(reinterpret_cast<const uint8_t *>(s), reinterpret_cast<uint8_t *>(d), width, eight);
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
    const bool stream = !mono && qint64(req->srcWidth) * req->srcHeight * 4 > kStreamBytes;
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

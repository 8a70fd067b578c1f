#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelSimd.h"

namespace {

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

LV_KERNEL_CLONES void mixRow(const uint32_t *s, uint32_t *d, int width, const Mix &m)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = s[x];
        const int a = int(p >> 24);
        const int r = int((p >> 16) & 255);
        const int g = int((p >> 8) & 255);
        const int b = int(p & 255);
        int out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = toChannel(double(r * m.w[c][0] + g * m.w[c][1] + b * m.w[c][2]) * 0.01 + m.constant[c]);
        d[x] = KernelBand::clampedArgb(a, out[0], out[1], out[2]);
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
// "mr", "mg", "mb" and "cm". Works in the row pass of runThreadWorkerYX; the column
// pass carries no rows and writes nothing.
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
    for (int y = rows.first; y < rows.last; ++y) {
        const auto *s = reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4);
        auto *d = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4);
        if (mono)
            greyRow(s, d, req->srcWidth, grey);
        else
            mixRow(s, d, req->srcWidth, mix);
        runner->stepProgress();
    }
}

FilterParamSpec mixerSpec()
{
    // The panels offer -200 .. 200 percent for every weight and constant.
    FilterParamSpec spec;
    spec.setBands(FilterParamSpec::Bands::RowsThenColumns).addBool(QStringLiteral("mono"), false);
    for (const char *name : {"rr", "rg", "rb", "gr", "gg", "gb", "br", "bg", "bb", "cr", "cg", "cb", "mr", "mg", "mb", "cm"}) {
        const QString n = QLatin1String(name);
        const bool diagonal = n == QLatin1String("rr") || n == QLatin1String("gg") || n == QLatin1String("bb");
        spec.addInt(n, diagonal ? 100 : 0, -200, 200);
    }
    return spec;
}

} // namespace

LV_FILTER_KERNEL("ChannelMixer", kernelChannelMixer, false, mixerSpec());

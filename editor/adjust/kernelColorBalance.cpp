#include "FilterColorBalanceEngine.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelLuminosity.h"
#include "Lut.h"
#include "kernelLut.h"

#include <cstring>

namespace {

// Three channel tables on the pixels of a row, each pixel's luminosity restored
// afterwards (ColorUtil::getL and setL, eight pixels at once), colours limited to
// the alpha. The tables hold their entries divided by 255, as setL takes them.
LV_KERNEL_CLONES void luminosityRow(const uint32_t *s, uint32_t *d, int width, const float (*t)[256])
{
    using KernelSimd::v8f;
    using KernelSimd::v8i;
    using KernelSimd::v8u;
    const float *R = t[0], *G = t[1], *B = t[2];
    auto eight = [R, G, B](const uint8_t *in, uint8_t *out) LV_KERNEL_LAMBDA {
        v8u w;
        std::memcpy(&w, in, sizeof w);
        v8i r = __builtin_convertvector((w >> 16) & 255, v8i);
        v8i g = __builtin_convertvector((w >> 8) & 255, v8i);
        v8i b = __builtin_convertvector(w & 255, v8i);
        const v8i l = KernelLuminosity::luminosity(r, g, b);
        v8f fr, fg, fb;
        for (int j = 0; j < 8; ++j) {
            fr[j] = R[r[j]];
            fg[j] = G[g[j]];
            fb[j] = B[b[j]];
        }
        KernelLuminosity::setLuminosityOfUnits(fr, fg, fb, l, r, g, b);
        const v8u p = KernelSimd::packPremultiplied(__builtin_convertvector(w >> 24, v8i), r, g, b);
        std::memcpy(out, &p, sizeof p);
    };
    KernelSimd::forEightPixels(reinterpret_cast<const uint8_t *>(s), reinterpret_cast<uint8_t *>(d), width, eight);
}

void luminosityRows(FilterThreadWorkerReq *req, const KernelBand::Rows &rows, const unsigned char *const t[3],
                    FilterThreadWorker *runner)
{
    float units[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i)
            units[c][i] = float(t[c][i]) / 255.0f;
    }
    for (int y = rows.first; y < rows.last; ++y) {
        luminosityRow(reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4),
                      reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4), req->srcWidth, units);
        runner->stepProgress();
    }
}

// The red, green and blue tables of "lutRgb" on the band's rows; a missing or
// identity table copies the pixels as they are.
void kernelColorBalanceLut(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *lut = static_cast<const Lut *>(band.value(QStringLiteral("lutRgb")).value<void *>());
    if (lut && !lut->isIdentity() && !band.value(QStringLiteral("preserve_luminosity")).toBool()) {
        kernelLut(req, band, runner);
        return;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    if (lut && !lut->isIdentity()) {
        const unsigned char *const t[3] = {lut->table(0), lut->table(1), lut->table(2)};
        luminosityRows(req, rows, t, runner);
        return;
    }
    for (int y = rows.first; y < rows.last; ++y) {
        std::memcpy(req->dst + qint64(y) * req->dstWidth * 4, req->src + qint64(y) * req->srcWidth * 4,
                    size_t(req->srcWidth) * 4);
        runner->stepProgress();
    }
}

// Tables built in the band from the engine "engine" and the nine shifts; writes
// nothing without an engine.
void kernelColorBalance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *engine = static_cast<const FilterColorBalanceEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    if (!engine) {
        KernelBand::rows(req, band, runner, true);
        return;
    }
    static const char *const names[3] = {"red%1", "green%1", "blue%1"};
    Lut lut;
    for (int c = 0; c < 3; ++c) {
        int shifts[3];
        for (int r = 0; r < 3; ++r)
            shifts[r] = band.value(QString::fromLatin1(names[c]).arg(r)).toInt();
        for (int j = 0; j < 256; ++j)
            lut.table(c)[j] = uchar(engine->getValue(shifts, j) & 255);
    }
    const bool preserve = band.value(QStringLiteral("preserve_luminosity")).toBool();
    if (!preserve) {
        QVariantMap lutBand = band;
        lutBand.insert(QStringLiteral("lutRgb"), QVariant::fromValue<void *>(&lut));
        kernelLut(req, lutBand, runner);
        return;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    const unsigned char *const t[3] = {lut.table(0), lut.table(1), lut.table(2)};
    luminosityRows(req, rows, t, runner);
}

FilterParamSpec balanceSpec()
{
    FilterParamSpec spec;
    spec.setBands(FilterParamSpec::Bands::Rows)
        .addBool(QStringLiteral("preserve_luminosity"), false)
        .addPointer(QStringLiteral("engine"), true);
    for (const char *name : {"red%1", "green%1", "blue%1"}) {
        for (int r = 0; r < 3; ++r)
            spec.addInt(QString::fromLatin1(name).arg(r), 0, -100, 100);
    }
    return spec;
}

} // namespace

LV_FILTER_KERNEL("ColorBalanceLut", kernelColorBalanceLut, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBool(QStringLiteral("preserve_luminosity"), false)
                     .addPointer(QStringLiteral("lutRgb"), false));
LV_FILTER_KERNEL("ColorBalance", kernelColorBalance, false, balanceSpec());

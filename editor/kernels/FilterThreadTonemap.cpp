#include "FilterThreadTonemap.h"

#include "FilterKernelRegistry.h"
#include "KernelTonemap.h"

#include <cfloat>
#include <climits>

namespace {

using TonemapBands = FilterParamSpec::Bands;

constexpr int kTonemapFloat = int(sizeof(float));
constexpr int kTonemapTable = 256 * kTonemapFloat;
constexpr int kTonemapMaxSide = 1 << 20;

FilterParamSpec tonemapPixelRows()
{
    return FilterParamSpec().setBands(TonemapBands::Rows);
}

FilterParamSpec tonemapItems()
{
    return FilterParamSpec().setBands(TonemapBands::Items);
}

// Keys declared by the kind of what they hold: planes of one float per source
// pixel, accumulators of count floats, numbers of any size, plane sides, tables
// of 256 floats.
FilterParamSpec &tonemapPlanes(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), kTonemapFloat, 0, true);
    return spec;
}

FilterParamSpec &tonemapFloats(FilterParamSpec &spec, std::initializer_list<const char *> names, int count = 1)
{
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), 0, count * kTonemapFloat, true);
    return spec;
}

FilterParamSpec &tonemapNumbers(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addReal(QString::fromLatin1(name), 0.0, -FLT_MAX, FLT_MAX);
    return spec;
}

FilterParamSpec &tonemapSides(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addInt(QString::fromLatin1(name), 0, 0, kTonemapMaxSide);
    return spec;
}

FilterParamSpec tonemapTables(FilterParamSpec spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), 0, kTonemapTable, true);
    return spec;
}

struct TonemapRow
{
    const char *name;
    FilterKernelFunction function;
    FilterParamSpec (*spec)();
};

// The set, in registration order.
const TonemapRow kTonemapRows[] = {
    {"TonemapAmount", KernelTonemap::kernelTonemapAmount, [] { return tonemapPixelRows().addInt(QStringLiteral("amount"), 100, 0, 100); }},
    {"TonemapChannels", KernelTonemap::kernelTonemapChannels,
     [] {
         FilterParamSpec s = tonemapPixelRows();
         return tonemapTables(tonemapPlanes(s, {"red", "green", "blue", "gray"}), {"div255", "powbuf"});
     }},
    {"TonemapTransformGRAY", KernelTonemap::kernelTonemapTransformGRAY,
     [] {
         FilterParamSpec s = tonemapPixelRows();
         return tonemapPlanes(s, {"gray"});
     }},
    {"TonemapAverage", KernelTonemap::kernelTonemapAverage,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapFloats(s, {"avg"}, 3);
         return tonemapSides(tonemapPlanes(s, {"red", "green", "blue"}), {"width"});
     }},
    {"TonemapTransformCh", KernelTonemap::kernelTonemapTransformCh,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapFloats(s, {"avg"}, 3);
         tonemapPlanes(s, {"red", "green", "blue", "gray"});
         tonemapFloats(s, {"minSample", "maxSample"});
         return tonemapNumbers(s, {"chadapt", "liadapt", "brightness", "contrast", "prop_avg"});
     }},
    {"TonemapResult", KernelTonemap::kernelTonemapResult,
     [] {
         FilterParamSpec s = tonemapPixelRows().addInt(QStringLiteral("amount"), 100, 0, 100);
         return tonemapPlanes(s, {"red", "green", "blue"})
             .addBool(QStringLiteral("skintones"), false)
             .addBool(QStringLiteral("bluetones"), false);
     }},
    {"TonemapNormalize", KernelTonemap::kernelTonemapNormalize,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapNumbers(tonemapPlanes(s, {"red", "green", "blue"}), {"min", "max"});
     }},
    {"TonemapLuminanceEq", KernelTonemap::kernelTonemapLuminanceEq,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"gray"});
         tonemapFloats(s, {"min", "max", "avg", "adapted"});
         return tonemapSides(s, {"width"}).addBuffer(QStringLiteral("logbuf"), 0, kTonemapTable, true);
     }},
    {"TonemapLuminance", KernelTonemap::kernelTonemapLuminance,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"gray"});
         tonemapFloats(s, {"maxlum", "minlum", "avlum"});
         return tonemapSides(s, {"width"}).addBuffer(QStringLiteral("logbuf"), 0, kTonemapTable, true);
     }},
    {"DragoLevel", KernelTonemap::kernelDragoLevel,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapSides(s, {"width"});
         tonemapPlanes(s, {"gray", "level"});
         return tonemapNumbers(s, {"avlum", "biasp", "divider", "logmaxlum"});
     }},
    {"TonemapScale", KernelTonemap::kernelTonemapScale,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapSides(tonemapPlanes(s, {"gray", "level", "red", "green", "blue"}), {"width"});
     }},
    {"ReinhardLogavg", KernelTonemap::kernelReinhardLogavg,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"gray", "level"});
         tonemapFloats(s, {"sum"});
         return tonemapSides(s, {"width"}).addBuffer(QStringLiteral("logbuf"), 0, kTonemapTable, true);
     }},
    {"ReinhardScalemid", KernelTonemap::kernelReinhardScalemid,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"level"});
         return tonemapSides(tonemapNumbers(s, {"scalefactor", "key"}), {"width"});
     }},
    {"TonemapMaxvalue", KernelTonemap::kernelTonemapMaxvalue,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"level"});
         return tonemapSides(tonemapFloats(s, {"maxval"}), {"width"});
     }},
    {"ReinhardTonemap", KernelTonemap::kernelReinhardTonemap,
     [] {
         // "width" may come as a float: read as a number and truncated.
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"level"});
         return tonemapNumbers(s, {"lmax"}).addReal(QStringLiteral("width"), 0.0, 0.0, kTonemapMaxSide);
     }},
    {"FattalLogluminance", KernelTonemap::kernelFattalLogluminance,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapNumbers(tonemapPlanes(s, {"level", "gray"}), {"maxlum"});
     }},
    {"FattalGaussblur", KernelTonemap::kernelFattalGaussblur,
     [] {
         // Passes other than 0 and 1 do nothing, so any is admitted.
         FilterParamSpec s = tonemapItems().addInt(QStringLiteral("pass"), 0, INT_MIN, INT_MAX);
         return tonemapPlanes(tonemapSides(s, {"width", "height"}), {"input", "temp", "dest"});
     }},
    {"TonemapDownsample", KernelTonemap::kernelTonemapDownsample,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapSides(s, {"width", "swidth"}), {"dst", "src"});
     }},
    {"TonemapUpsample", KernelTonemap::kernelTonemapUpsample,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapSides(s, {"width", "swidth", "sheight"}), {"dst", "src"});
     }},
    {"FattalGradients", KernelTonemap::kernelFattalGradients,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapSides(s, {"width", "height"});
         tonemapNumbers(s, {"divider"});
         s.addBuffer(QStringLiteral("grad"), 0, int(sizeof(double)), true);
         return tonemapPlanes(s, {"dst", "src"});
     }},
    {"FattalApplyGradients", KernelTonemap::kernelFattalApplyGradients,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapSides(s, {"width"});
         tonemapNumbers(s, {"avggrad", "alfa", "beta", "noise"});
         s.addBool(QStringLiteral("newfattal"), false);
         return tonemapPlanes(s, {"src", "dst"});
     }},
    {"FattalAttenuate", KernelTonemap::kernelFattalAttenuate,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapSides(s, {"width", "height"}), {"src", "fi", "dstx", "dsty"});
     }},
    {"FattalDivergence", KernelTonemap::kernelFattalDivergence,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapSides(s, {"width"}), {"srcx", "srcy", "dst"});
     }},
    {"FattalExponentiate", KernelTonemap::kernelFattalExponentiate,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapNumbers(tonemapSides(s, {"width"}), {"gamma"}), {"src", "dst"});
     }},
    {"FattalSaturation", KernelTonemap::kernelFattalSaturation,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapNumbers(tonemapSides(s, {"width"}), {"saturation"}), {"red", "green", "blue", "gray", "calc"});
     }},
};

} // namespace

void FilterThreadTonemap::AddThreadFilter(QHash<QString, FilterThreadWorker::WorkerFunction> &table)
{
    for (const TonemapRow &row : kTonemapRows)
        table.insert(QString::fromLatin1(row.name), FilterThreadWorker::WorkerFunction{row.function, false, row.spec()});
}

LV_FILTER_KERNEL_BATCH(FilterThreadTonemap::AddThreadFilter);

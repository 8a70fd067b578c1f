/*
 * Declares the tone-mapping kernels in one table and enters them into a runner's hash. A row joins
 * a lookup name, a kernel function and a small function that builds the declaration of the
 * band-map keys for that kernel. The declarations start from a base that fixes how the work is cut
 * into bands, and helpers then add groups of keys of one kind. AddThreadFilter walks the table,
 * builds each declaration and inserts the entry, and the batch macro at the end registers that
 * function. When a kernel's keys change, its row must change with them.
 */
#include "FilterThreadTonemap.h"

#include "FilterKernelRegistry.h"
#include "KernelTonemap.h"

#include <cfloat>
#include <climits>

namespace {

using TonemapBands = FilterParamSpec::Bands;

// Buffer sizes in the declarations are byte counts of type int, so the unsigned sizeof is
// converted once here.
constexpr int kTonemapFloat = int(sizeof(float));
// With 4-byte floats this is 1024 bytes, the whole table and not one entry.
constexpr int kTonemapTable = 256 * kTonemapFloat;
// 1048576, the upper limit declared for a plane side; it bounds one side alone, not the product of
// two.
constexpr int kTonemapMaxSide = 1 << 20;

// Base for the kernels whose bands are rows of the request's own images. The rows built on it
// declare no "width" key.
FilterParamSpec tonemapPixelRows()
{
    return FilterParamSpec().setBands(TonemapBands::Rows);
}

// Base for the kernels whose bands are index ranges over something other than the request's image
// rows. Where such a kernel needs the sides of its planes, they are declared as keys of their own.
FilterParamSpec tonemapItems()
{
    return FilterParamSpec().setBands(TonemapBands::Items);
}

// Keys declared by the kind of what they hold: planes of one float per source
// pixel, accumulators of count floats, numbers of any size, plane sides, tables
// of 256 floats.
FilterParamSpec &tonemapPlanes(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    // The size is given per source pixel and the fixed size is 0, so the bytes asked for grow with
    // the image: 100 x 50 pixels need 20000.
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), kTonemapFloat, 0, true);
    return spec;
}

// The reverse of a plane: nothing per pixel, only a fixed size. The count applies to every name in
// the call, so buffers of different lengths need separate calls; "avg" with a count of 3 takes 12
// bytes, a default count 4.
FilterParamSpec &tonemapFloats(FilterParamSpec &spec, std::initializer_list<const char *> names, int count = 1)
{
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), 0, count * kTonemapFloat, true);
    return spec;
}

FilterParamSpec &tonemapNumbers(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    // The value is held as a double, but the limits are those of float, so what lies within them
    // can be narrowed to float without becoming infinite.
    for (const char *name : names)
        spec.addReal(QString::fromLatin1(name), 0.0, -FLT_MAX, FLT_MAX);
    return spec;
}

FilterParamSpec &tonemapSides(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    // Zero is both the default and the lower limit, so a side of 0 is within the declared range.
    for (const char *name : names)
        spec.addInt(QString::fromLatin1(name), 0, 0, kTonemapMaxSide);
    return spec;
}

// Gradient arrays of two floats per source pixel (TonemapGradient.h).
FilterParamSpec &tonemapGradients(FilterParamSpec &spec, std::initializer_list<const char *> names)
{
    // Twice the bytes of a plane: 100 x 50 pixels need 40000. Declaring such an array with
    // tonemapPlanes would ask for only half of it.
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), 2 * kTonemapFloat, 0, true);
    return spec;
}

// Unlike the other helpers this one takes the spec by value and returns the extended copy. The
// caller's spec stays as it was, so the result must be used and the call has to come last; as a
// bare statement it would lose the tables.
FilterParamSpec tonemapTables(FilterParamSpec spec, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        spec.addBuffer(QString::fromLatin1(name), 0, kTonemapTable, true);
    return spec;
}

// One kernel of the set. A new kernel needs only a new row, as AddThreadFilter reads everything
// from here.
struct TonemapRow
{
    // The key in the runner's hash, matched exactly, letter case included. If two rows had the
    // same name, the later one would replace the earlier without notice.
    const char *name;
    FilterKernelFunction function;
    // A plain function pointer, so the lambdas in the table must not capture anything. Their
    // return type is deduced as a value: returning the reference that a helper gives back copies
    // the local spec before it goes out of scope. Declaring a reference as return type would leave
    // it dangling.
    FilterParamSpec (*spec)();
};

// The set, in registration order.
const TonemapRow kTonemapRows[] = {
    {"TonemapAmount", KernelTonemap::kernelTonemapAmount, [] { return tonemapPixelRows().addInt(QStringLiteral("amount"), 100, 0, 100); }},
    {"TonemapChannels", KernelTonemap::kernelTonemapChannels,
     [] {
         // A named variable is needed because the helpers take a non-const reference, to which the
         // temporary from the base function cannot bind.
         FilterParamSpec s = tonemapPixelRows();
         // The inner call runs first and adds the planes to s; the outer one then copies s with
         // the planes in it and adds the tables to the copy.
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
         // One buffer of three floats, not three buffers. The returned reference can be dropped,
         // since the helper has changed s itself.
         tonemapFloats(s, {"avg"}, 3);
         return tonemapSides(tonemapPlanes(s, {"red", "green", "blue"}), {"width"});
     }},
    {"TonemapTransformCh", KernelTonemap::kernelTonemapTransformCh,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapFloats(s, {"avg"}, 3);
         tonemapPlanes(s, {"red", "green", "blue", "gray"});
         // These two are buffers of one float each, while the keys on the next line are plain
         // numbers held in the map. The two kinds are not interchangeable even for a single value.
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
         // "min" and "max" are numbers here, but one-float buffers for TonemapLuminanceEq and int
         // buffers for TonemapMinmaxRGB. The same name does not imply the same kind across rows.
         return tonemapNumbers(tonemapPlanes(s, {"red", "green", "blue"}), {"min", "max"});
     }},
    {"TonemapLuminanceEq", KernelTonemap::kernelTonemapLuminanceEq,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"gray"});
         tonemapFloats(s, {"min", "max", "avg", "adapted"});
         // The table is added directly because the chain already holds a reference to s; the entry
         // is the same as one from tonemapTables, without the extra copy of the spec.
         return tonemapSides(s, {"width"}).addBuffer(QStringLiteral("logbuf"), 0, kTonemapTable, true);
     }},
    {"TonemapLuminance", KernelTonemap::kernelTonemapLuminance,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(s, {"gray"});
         // One float behind each name. FattalLogluminance and MantiukNormalizeRGBL take "maxlum"
         // as a number instead.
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
         // A single double, so tonemapFloats does not fit: with its default count it would declare
         // half the bytes.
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
    {"DurandIntensity", KernelTonemap::kernelDurandIntensity,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"red", "green", "blue", "dst"});
         // A buffer of one float here, whereas DurandLog takes "minpos" as a number, so a caller
         // passes the value itself there and not the buffer.
         return tonemapFloats(s, {"minpos"});
     }},
    {"DurandLog", KernelTonemap::kernelDurandLog,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"dst", "red", "green", "blue"});
         return tonemapNumbers(s, {"minpos"});
     }},
    {"DurandApply", KernelTonemap::kernelDurandApply,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"input", "base", "red", "green", "blue"});
         return tonemapNumbers(s, {"minb", "cf"});
     }},
    {"TonemapRGB2XYZ", KernelTonemap::kernelTonemapRGB2XYZ,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapSides(s, {"width"}), {"in1", "in2", "in3", "out1", "out2", "out3"});
     }},
    {"TonemapXYZ2RGB", KernelTonemap::kernelTonemapXYZ2RGB,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapSides(s, {"width"}), {"in1", "in2", "in3", "out1", "out2", "out3"});
     }},
    {"TonemapMinmax", KernelTonemap::kernelTonemapMinmax,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"gray"});
         // Buffers of one float each; TonemapNormalizeLum declares the same two names as numbers.
         return tonemapFloats(s, {"minlum", "maxlum"});
     }},
    {"TonemapNormalizeLum", KernelTonemap::kernelTonemapNormalizeLum,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"gray"});
         return tonemapNumbers(s, {"minlum", "maxlum"});
     }},
    {"AshikhminScale", KernelTonemap::kernelAshikhminScale,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapPlanes(tonemapSides(s, {"width"}), {"gray", "level", "red", "green", "blue"});
     }},
    {"AshikhminSimple", KernelTonemap::kernelAshikhminSimple,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"src", "dst"});
         // Has to be the returned expression and has to follow the planes, because the table goes
         // into a copy of s.
         return tonemapTables(s, {"tmbuf"});
     }},
    {"MantiukNormalizeRGBL", KernelTonemap::kernelMantiukNormalizeRGBL,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"red", "green", "blue", "gray"});
         return tonemapNumbers(s, {"maxlum"});
     }},
    {"MantiukGradient", KernelTonemap::kernelMantiukGradient,
     [] {
         // The level's sides come with its view (TonemapGradient.h).
         FilterParamSpec s = tonemapItems();
         // "gradient" is a pointer to a view object here, but a raw array of two floats per pixel
         // for MantiukDivergence below.
         return tonemapPlanes(s, {"src"}).addPointer(QStringLiteral("gradient"), true);
     }},
    {"MantiukMultiply", KernelTonemap::kernelMantiukMultiply,
     [] {
         FilterParamSpec s = tonemapItems();
         return tonemapGradients(tonemapSides(s, {"width"}), {"dst", "src"});
     }},
    {"MantiukDivergence", KernelTonemap::kernelMantiukDivergence,
     [] {
         FilterParamSpec s = tonemapItems();
         // Two kinds of array in one kernel: "gradient" holds two floats per pixel, "div" on the
         // next line one.
         tonemapGradients(tonemapSides(s, {"width"}), {"gradient"});
         return tonemapPlanes(s, {"div"});
     }},
    {"PattanaikTonemap", KernelTonemap::kernelPattanaikTonemap,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"red", "green", "blue", "gray"});
         return tonemapNumbers(s, {"sigma_rod", "sigma_cone", "disp_x", "disp_y", "disp_z", "brod", "bcone", "s_d",
                                   "dsbydw"});
     }},
    {"TonemapMultiply", KernelTonemap::kernelTonemapMultiply,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"red", "green", "blue"});
         return tonemapNumbers(s, {"multiplier"});
     }},
    {"MaiLogLuminance", KernelTonemap::kernelMaiLogLuminance,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"src", "dst"});
         return tonemapTables(s, {"safelog"});
     }},
    {"MaiTonemap", KernelTonemap::kernelMaiTonemap,
     [] {
         FilterParamSpec s = tonemapItems();
         tonemapPlanes(tonemapSides(s, {"width"}), {"red", "green", "blue"});
         return tonemapTables(s, {"safelog"});
     }},
    {"TonemapBilateral", KernelTonemap::kernelTonemapBilateral,
     [] {
         // The prepared body (TonemapBilateralBody.h) carries its planes and sides.
         return tonemapItems().addPointer(QStringLiteral("invoker"), true);
     }},
    {"TonemapDct2d", KernelTonemap::kernelTonemapDct2d,
     [] {
         // Passes other than 0, 1 and 2 do nothing; "plan" is read by pass 2 only.
         FilterParamSpec s = tonemapItems().addInt(QStringLiteral("pass"), 0, INT_MIN, INT_MAX);
         tonemapPlanes(tonemapSides(s, {"width", "height"}), {"src", "dst"});
         // The last argument is false, unlike for "invoker" and the "gradient" view, so the passes
         // that do not read the plan can run without it.
         return s.addPointer(QStringLiteral("plan"), false);
     }},
    {"TonemapMinmaxRGB", KernelTonemap::kernelTonemapMinmaxRGB,
     [] {
         // The two buffers hold one int each, so they are declared directly and not through
         // tonemapFloats, which sizes its buffers in floats.
         return tonemapPixelRows()
             .addBuffer(QStringLiteral("min"), 0, int(sizeof(int)), true)
             .addBuffer(QStringLiteral("max"), 0, int(sizeof(int)), true);
     }},
    {"TonemapNormalizeRGB", KernelTonemap::kernelTonemapNormalizeRGB,
     [] { return tonemapPixelRows().addInt(QStringLiteral("min"), 0, 0, 255).addInt(QStringLiteral("max"), 255, 0, 255); }},
};

} // namespace

void FilterThreadTonemap::AddThreadFilter(QHash<QString, FilterThreadWorker::WorkerFunction> &table)
{
    // Each call builds the specs anew, so nothing is shared between the tables of different
    // runners through this code. The false in the entry marks a kernel without an OpenCL variant.
    for (const TonemapRow &row : kTonemapRows)
        table.insert(QString::fromLatin1(row.name), FilterThreadWorker::WorkerFunction{row.function, false, row.spec()});
}

// The batch goes in after the singly registered kernels and insert replaces, so on a clash of
// names the row from this table wins.
LV_FILTER_KERNEL_BATCH(FilterThreadTonemap::AddThreadFilter);

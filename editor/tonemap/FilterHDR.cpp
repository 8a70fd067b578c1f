/*
 * Gives 8-bit pixels a local-contrast look in place, by mapping each colour value through a table
 * that also depends on the brightness around the pixel. Setters mark tables stale;
 * process_8bit_rgb_image brings those of enabled passes up to date, stretches the contrast if
 * asked and runs the passes in index order. The heavy steps are kernels run by name in bands,
 * which get buffers as addresses, so those buffers must outlive the run. A run that returns false
 * may leave the pixels partly changed.
 */
#include "FilterHDR.h"

#include "FilterThreadWorkerReq.h"
#include "Histogram.h"
#include "HdrLookBlur.h"
#include "ProgressUtil.h"

#include <QtGlobal>
#include <climits>
#include <cstring>
#include <new>

namespace {

// A request for kernel over a buffer of width × height pixels: the kernels hold
// their bands within that size. With pixels, the buffer is also the request's
// source (the stretch kernels bound their rows by it).
FilterThreadWorkerReq hdrRequest(const char *kernel, int width, int height, const unsigned char *pixels = nullptr,
                                 int pixelBytes = 0)
{
    // Without pixels the request carries just the size, and the kernel finds its buffers through
    // addresses in the parameter map. Rows are taken as packed: 100 pixels of 4 bytes give 400
    // bytes per line.
    FilterThreadWorkerReq req;
    req.name = QString::fromLatin1(kernel);
    req.src = pixels;
    req.srcWidth = width;
    req.srcHeight = height;
    req.srcBytesPerLine = pixels ? width * pixelBytes : 0;
    return req;
}

QVariant hdrPointer(const void *p)
{
    return bandAddress(p);
}

} // namespace

FilterHDR::FilterHDR(FilterWorker *caller)
{
    if (caller)
        setController(caller->controller());
    // Allocation does not throw: a table that could not be had stays null, and
    // process_8bit_rgb_image returns false if an enabled pass needs it. Starting stale keeps a
    // pass from running on the zeroed contents.
    for (Table &t : tables) {
        t.data.reset(new (std::nothrow) unsigned char[kTableSize]);
        if (t.data)
            std::memset(t.data.get(), 0, kTableSize);
        t.stale = true;
    }
    current_table = tables[0].data.get();
}

FilterHDR::~FilterHDR() = default;

void FilterHDR::set_power(int i, float x)
{
    ToneMappingBase::set_power(i, x);
    if (i >= 0 && i < 4)
        tables[i].stale = true;
}

void FilterHDR::set_function_id(int id)
{
    ToneMappingBase::set_function_id(id);
    for (Table &t : tables)
        t.stale = true;
}

void FilterHDR::update_preprocessed_values()
{
    for (int i = 0; i < 4; ++i) {
        // A disabled pass keeps its stale mark, so switching it on later still triggers the build.
        if (tables[i].stale && params.passes[i].enabled)
            recompute_func_table(i);
    }
}

void FilterHDR::recompute_func_table(int i)
{
    if (i < 0 || i >= 4 || !tables[i].data)
        return;
    // func() works with function_power, one member for all four tables, so it has to hold this
    // pass's power before the loops.
    function_power = params.get_power(i);
    unsigned char *table = tables[i].data.get();
    for (int v = 0; v < 256; ++v) {
        const float x = float(v) / 255.0f;
        // The result is cut, not rounded, and clamped so that a curve leaving 0 .. 1 cannot wrap
        // in the byte: 0.5 gives int(127.5) = 127, 1.5 gives 382 and is held at 255. The entry for
        // v = 2, m = 128 lies at 2 × 256 + 128 = 640.
        for (int m = 0; m < 256; ++m)
            table[v * 256 + m] = uchar(qBound(0, int(255.0f * func(x, float(m) / 255.0f)), 255));
    }
    tables[i].stale = false;
    ++mTableBuilds;
}

void FilterHDR::createLookupTable(unsigned char *table, float p)
{
    if (!table)
        return;
    for (int v = 0; v < 256; ++v) {
        const float x = float(v) / 255.0f;
        for (int m = 0; m < 256; ++m)
            table[v * 256 + m] = uchar(qBound(0, int(255.0f * curve(0, p, x, float(m) / 255.0f)), 255));
    }
}

void FilterHDR::get_min_max_data(const unsigned char *data, int width, int height, int pixelBytes, int &min,
                                 int &max, int progressStart, int progressEnd)
{
    min = 0;
    max = 255;
    if (!data || width <= 0 || height <= 0 || (pixelBytes != 3 && pixelBytes != 4))
        return;
    // The bands add to it through its address, so it has to start at zero. The clip limit is in
    // colour samples: 4000 × 3000 pixels give 12,000,000 / 1000 × 3 = 36,000, fewer than 1000
    // pixels give 0.
    quint32 histogram[256];
    std::memset(histogram, 0, sizeof histogram);
    FilterThreadWorkerReq req = hdrRequest("HistogramRGB", width, height, data, pixelBytes);
    runThreadWorkerN(&req,
                     {{QStringLiteral("src"), hdrPointer(data)},
                      {QStringLiteral("histogram"), hdrPointer(histogram)},
                      {QStringLiteral("srcbytes"), pixelBytes},
                      {QStringLiteral("width"), width}},
                     height, progressStart, progressEnd);
    // 0.1 % of the colour samples at each end, the pixel count divided first.
    Histogram::clipPoints(histogram, quint64(qint64(width) * height / 1000) * 3, min, max);
}

void FilterHDR::stretch_contrast_8bit_rgb_image(unsigned char *data, int width, int height, int pixelBytes, int min,
                                                int max, unsigned char *table, int progressStart, int progressEnd)
{
    // A table of this call when the caller gives none, gone with the call.
    unsigned char own[256];
    if (!table)
        table = own;
    // With min >= max the call ends before stretchTable, so a caller's table stays unwritten.
    if (min >= max || !data || width <= 0 || height <= 0 || (pixelBytes != 3 && pixelBytes != 4))
        return;
    Histogram::stretchTable(min, max, table);
    FilterThreadWorkerReq req = hdrRequest("StretchRGB", width, height, data, pixelBytes);
    runThreadWorkerN(&req,
                     {{QStringLiteral("src"), hdrPointer(data)},
                      {QStringLiteral("table"), hdrPointer(table)},
                      {QStringLiteral("srcbytes"), pixelBytes},
                      {QStringLiteral("width"), width}},
                     height, progressStart, progressEnd);
}

bool FilterHDR::process_8bit_rgb_image(unsigned char *data, int width, int height, int progressStart,
                                       int progressEnd)
{
    // The pixel size comes from the parameters, not the call, and must match data. The limit
    // admits 23170 × 23170 pixels of 4 bytes (2,147,395,600 bytes) and refuses 23171 × 23171.
    const int bytes = params.pixel_bytes;
    // Bands count pixels in ints; buffers the kernels cannot index are refused.
    if (!data || width <= 0 || height <= 0 || (bytes != 3 && bytes != 4)
        || qint64(width) * height * bytes > qint64(INT_MAX))
        return false;
    update_preprocessed_values();
    // Refuses before a pixel is touched. A table still stale here is one without memory, as
    // recompute_func_table returns early for it.
    for (int i = 0; i < 4; ++i) {
        if (params.passes[i].enabled && (!tables[i].data || tables[i].stale))
            return false;
    }
    // The local mean, released on every way out.
    std::unique_ptr<unsigned char[]> plane(new (std::nothrow) unsigned char[size_t(width) * size_t(height)]);
    if (!plane)
        return false;

    ProgressUtil::ProgressHelper progress(progressStart, progressEnd);
    if (params.stretch_contrast)
        progress.add("stretch", 13);
    progress.add("mean", 4);
    progress.add("blur", 13);
    progress.add("lookup", 3);
    progress.analyze();

    if (params.stretch_contrast) {
        const auto range = progress.range("stretch");
        ProgressUtil::ProgressHelper stretch(int(range.first), int(range.second));
        stretch.add("minmax", 10);
        stretch.add("stretch", 10);
        stretch.analyze();
        int min = 0, max = 255;
        const auto counting = stretch.range("minmax");
        get_min_max_data(data, width, height, bytes, min, max, int(counting.first), int(counting.second));
        // Counting only reads, so a cancel up to here leaves data as it was.
        if (isAborted())
            return false;
        unsigned char table[256];
        const auto mapping = stretch.range("stretch");
        stretch_contrast_8bit_rgb_image(data, width, height, bytes, min, max, table, int(mapping.first),
                                        int(mapping.second));
    }

    const QVariant planeValue = hdrPointer(plane.get());
    // Passes build on one another: each takes its mean from colours the previous lookup already
    // changed, and overwrites plane with it.
    for (int i = 0; i < 4; ++i) {
        if (!params.passes[i].enabled)
            continue;
        {
            FilterThreadWorkerReq req = hdrRequest("HDRMean", width, height);
            const auto r = progress.range("mean");
            runThreadWorkerN(&req,
                             {{QStringLiteral("src"), hdrPointer(data)},
                              {QStringLiteral("dst"), planeValue},
                              {QStringLiteral("srcbytes"), bytes},
                              {QStringLiteral("width"), width}},
                             height, int(r.first), int(r.second));
            if (isAborted())
                return false;
        }
        current_table = tables[i].data.get();
        // A coefficient of 0 means no blur; the lookup then uses each pixel's own mean as m.
        const quint32 a = HdrLookBlur::coefficient(params.get_blur(i));
        if (a != 0) {
            FilterThreadWorkerReq req = hdrRequest("HDRBlur", width, height);
            const auto r = progress.range("blur");
            runThreadWorkerYX(&req, {{QStringLiteral("a"), uint(a)}, {QStringLiteral("data"), planeValue}}, true,
                              int(r.first), int(r.second));
            if (isAborted())
                return false;
        }
        {
            FilterThreadWorkerReq req = hdrRequest("HDRLookup", width, height);
            const auto r = progress.range("lookup");
            runThreadWorkerN(&req,
                             {{QStringLiteral("table"), hdrPointer(current_table)},
                              {QStringLiteral("image"), hdrPointer(data)},
                              {QStringLiteral("blurimage"), planeValue},
                              {QStringLiteral("srcbytes"), bytes},
                              {QStringLiteral("width"), width}},
                             height, int(r.first), int(r.second));
            if (isAborted())
                return false;
        }
    }
    return true;
}

void FilterHDR::inplace_blur_8bit_process(unsigned char *data, int width, int height, float blur, int step)
{
    const quint32 a = HdrLookBlur::coefficient(blur);
    if (!data || width <= 0 || height <= 0 || step <= 0 || a == 0)
        return;
    const HdrLookBlur::Update update(a);
    const std::ptrdiff_t rowStride = std::ptrdiff_t(width) * step;
    if (width > 1) {
        for (int y = 0; y < height; ++y) {
            unsigned char *p = data + y * rowStride;
            // rowForward is an argument and so finishes first; the value it returns carries the
            // state from the row's end into the backward sweep.
            HdrLookBlur::rowBackward(p, width, step, update, HdrLookBlur::rowForward(p, width, step, update));
        }
    }
    if (height > 1) {
        // Columns go in blocks, with running values in s that the forward sweep leaves for the
        // backward one. The last block may be narrower, as count is cut to the columns left.
        quint32 s[HdrLookBlur::kColumnBlock];
        for (int x = 0; x < width; x += HdrLookBlur::kColumnBlock) {
            const int count = qMin(HdrLookBlur::kColumnBlock, width - x);
            unsigned char *base = data + std::ptrdiff_t(x) * step;
            HdrLookBlur::columnsForward(base, count, step, height, rowStride, update, s);
            HdrLookBlur::columnsBackward(base, count, step, height, rowStride, update, s);
        }
    }
}

void FilterHDR::applyParams(const QVariantMap &map)
{
    const float z = map.value(QStringLiteral("zoom")).toFloat();
    // A missing or unreadable "zoom" converts to 0, fails the test and keeps the current zoom. The
    // other keys have no such guard: a missing one counts as 0.
    if (z > 0.001f && z < 1000.0f)
        zoom = z;
    set_low_saturation(map.value(QStringLiteral("lowsaturation")).toInt());
    set_high_saturation(map.value(QStringLiteral("highsaturation")).toInt());
    params.unsharp_mask.enabled = true;
    params.unsharp_mask.power = float(qBound(0, map.value(QStringLiteral("unsharppower")).toInt(), 100));
    params.unsharp_mask.blur = float(qBound(0, map.value(QStringLiteral("unsharpblur")).toInt(), 5000));
    params.unsharp_mask.threshold = qBound(0, map.value(QStringLiteral("unsharpthreshold")).toInt(), 100);
    for (int i = 0; i < 4; ++i) {
        // Keys count from 1, passes from 0, so "power1" goes to pass 0. set_power marks the table
        // stale, and the next run rebuilds it if the pass is enabled.
        const QString n = QString::number(i + 1);
        set_power(i, float(map.value(QStringLiteral("power") + n).toInt()));
        set_blur(i, float(map.value(QStringLiteral("blur") + n).toInt()));
    }
}

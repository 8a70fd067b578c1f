#pragma once

#include "ToneMappingBase.h"

#include <QVariantMap>
#include <memory>

// The single-image HDR look on 8-bit pixels: an optional contrast stretch that
// clips 0.1 % of the colour samples at each end, then up to four passes, each of
// which takes the mean of every pixel's three colours, blurs that plane with the
// pass's radius and maps every colour value v through the pass's 256 × 256 table
// at [v × 256 + m], m the blurred mean. The curve tables are kept across runs and
// rebuilt only when a setter made them stale.
//
// Its band runs go through the controller the caller hands over (setController)
// before the first run; kernels: "HistogramRGB" and "StretchRGB" for the stretch,
// "HDRMean", "HDRBlur" and "HDRLookup" for a pass.
class FilterHDR : public ToneMappingBase
{
public:
    static constexpr int kTableSize = 65536;

    struct Table
    {
        bool stale = true;
        std::unique_ptr<unsigned char[]> data; // kTableSize bytes; null when it could not be had
    };

    // Borrows caller's controller when given.
    explicit FilterHDR(FilterWorker *caller = nullptr);
    ~FilterHDR() override;

    // Also mark table i stale.
    void set_power(int i, float x) override;
    // Also marks every table stale.
    void set_function_id(int id) override;

    // Builds the stale tables of the enabled passes.
    void update_preprocessed_values() override;
    // Builds table i whether its pass is enabled or not.
    void recompute_func_table(int i);
    // Fills kTableSize bytes with the power curves at strength p, whatever the
    // family and function_power.
    static void createLookupTable(unsigned char *table, float p);

    // The clip points of the stretch: the first bin from below and from above past
    // (width × height / 1000) × 3 colour samples, 0 and 255 when they do not lie
    // apart.
    void get_min_max_data(const unsigned char *data, int width, int height, int pixelBytes, int &min, int &max,
                          int progressStart, int progressEnd);
    // The colours stretched from min .. max onto 0 .. 255 in place (nothing when
    // min >= max); the table, when given, receives the 256 entries.
    void stretch_contrast_8bit_rgb_image(unsigned char *data, int width, int height, int pixelBytes, int min,
                                         int max, unsigned char *table, int progressStart, int progressEnd);
    bool process_8bit_rgb_image(unsigned char *data, int width, int height, int progressStart,
                                int progressEnd) override;
    // The two-pass recursive blur of one channel whose samples lie step bytes
    // apart (rows width × step bytes apart), on this thread; nothing when the
    // blur does not run.
    static void inplace_blur_8bit_process(unsigned char *data, int width, int height, float blur, int step);

    // The look's keys of an action: "lowsaturation", "highsaturation",
    // "unsharppower", "unsharpblur", "unsharpthreshold", "power1" .. "power4",
    // "blur1" .. "blur4" (integers) and "zoom" (kept only within 0.001 .. 1000).
    // Switches the unsharp mask on; enables no pass and builds no table.
    void applyParams(const QVariantMap &map);

    // Tables built since construction.
    int tableBuilds() const { return mTableBuilds; }

    Table tables[4];
    // The table of the pass being applied.
    unsigned char *current_table = nullptr;

private:
    int mTableBuilds = 0;
};

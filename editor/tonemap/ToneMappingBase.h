#pragma once

#include "FilterWorker.h"
#include "ToneMappingParameters.h"

#include <QImage>
#include <QVariantMap>

// The frame of the single-image HDR look: its settings, the setters that clamp
// them and the curve that maps a channel value by the mean of its surroundings.
// A FilterWorker only to borrow its caller's controller (setController): the band
// runs, cancellation and progress of the look belong to the caller's run. It is
// driven through process_8bit_rgb_image; processImage does nothing.
class ToneMappingBase : public FilterWorker
{
public:
    ToneMappingBase();
    ~ToneMappingBase() override;

    // A null image: the look is no action of its own.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    // Pass i blur held within 0 .. 10000 (a NaN becomes 0).
    virtual void set_blur(int i, float x);
    // Pass i power held within 0 .. 100 (a NaN becomes 0).
    virtual void set_power(int i, float x);
    virtual void set_low_saturation(int v);
    virtual void set_high_saturation(int v);
    virtual void set_stretch_contrast(bool b);
    // Below 0 becomes 0, 2 or more becomes 1.
    virtual void set_function_id(int id);
    // The look in place on width × height pixels of pixel_bytes bytes, rows back
    // to back; false when it did not run to its end (cancelled, or the buffers
    // it needs could not be had, the data then unchanged).
    virtual bool process_8bit_rgb_image(unsigned char *data, int width, int height, int progressStart,
                                        int progressEnd) = 0;
    // Rebuilds what the settings changed before a run.
    virtual void update_preprocessed_values() = 0;

    // Copies the record, then passes each setting through its setter (saturations,
    // stretch, family, then power and blur of passes 0 .. 3) and updates.
    void apply_parameters(const ToneMappingParameters &record);

    // The curve at channel value x and local mean m (both 0 .. 1) with strength
    // function_power, of the current family.
    float func(float x, float m) const;
    // The curve of a family at strength p; 0.5 for a family other than 0 and 1.
    static float curve(int family, float p, float x, float m);

    const ToneMappingParameters &parameters() const { return params; }

    // A scale set through applyParams; the look does not read it.
    float zoom = 1.0f;
    ToneMappingParameters params;
    // The strength the curve is built with: that of the pass whose table is made.
    float function_power = 20.0f;
};

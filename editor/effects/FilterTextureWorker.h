#pragma once

#include "FilterWorker.h"

#include <QSize>

// Embosses a texture picture into the photo for the film effects: the texture's
// red channel, tiled over the photo, brightens or darkens each pixel around the
// neutral "base" (1 to 255) by "amount" percent, keeping hue and saturation (the
// "Texture" kernel). "path" is read only below the resource root, through the
// image reader with its pixel bound; "scale" (0.5 to 10) sizes the texture
// relative to a photo whose shorter side is 720 pixels. A texture that cannot be
// read, or a path outside the root, gives the photo itself back; so does a "base"
// outside 1 to 255 (the kernel divides by it).
class FilterTextureWorker : public FilterWorker
{
public:
    // The most pixels of a texture file; larger ones are read scaled down.
    static constexpr unsigned int kMaxTexturePixels = 1u << 26;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // The factor the texture is scaled by on a photo of this size.
    static double scaleFactor(const QSize &photo, double scale);
    // The texture as the kernel tiles it: cut to the part that covers the photo
    // once scaled (with a texel to spare for the filtering), then scaled smoothly
    // by scaleFactor; premultiplied ARGB32.
    static QImage fittedTexture(const QImage &texture, const QSize &photo, double scale);
};

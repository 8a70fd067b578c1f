#pragma once

#include "IMGPsd.h"

#include <QImageIOHandler>

// Qt's way to the merged (composite) image of Photoshop documents ("psd") and large
// documents ("psb"), read whole by IMG::Psd, the reader of every read of them.
// Registered with Qt's image I/O at start-up as the static plug-in QPsdPlugin, so
// every QImageReader opens these files. Never writes.
class QPsdHandler : public QImageIOHandler
{
public:
    QPsdHandler() = default;

    // True when the next four bytes are "8BPS"; nothing is consumed.
    static bool canRead(QIODevice *device);

    // Also sets the format to "psd" or "psb" from the header's version.
    bool canRead() const override;
    bool read(QImage *image) override;
    // The header's width and height, read without consuming anything.
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    // Sides allowed by the two versions of the format.
    static constexpr int kMaxSidePsd = IMG::Psd::kMaxSidePsd;
    static constexpr int kMaxSidePsb = IMG::Psd::kMaxSidePsb;
    // The colour mode data holds at most a palette or duotone inks; more is refused.
    static constexpr quint32 kMaxColorModeData = IMG::Psd::kMaxColorModeData;
};

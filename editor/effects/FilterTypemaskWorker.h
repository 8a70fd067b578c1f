#pragma once

#include "FilterWorker.h"

#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>
#include <QVariantMap>

// The type mask: a text, laid out from a font and its style, is fitted onto the
// photo, which then shows only through the letters; around them a background fill
// ("backgroundBrush", a CoBrush text form, at its opacity) covers it, or with
// "transparent" nothing does, optionally with a soft drop shadow of the letters
// on that background. "invert" swaps the roles. The letters are laid out at a
// pixel size of 100 and scaled to the image, so the font size is no parameter.
// A caller that wants the text mask passes the address of an image of its own as
// "mask"; the worker replaces that image with a copy of the 8-bit mask.
class FilterTypemaskWorker : public FilterWorker
{
public:
    static constexpr int kMaxTextLength = 10000;

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    FilterParamSpec parameterSpec() const override;

    // Lays the text out into the two paths (the glyphs, the underline and
    // strikethrough bars), both starting empty; returns the size of the block and
    // notes its number of lines.
    QSizeF makePath(const QVariantMap &parameters, QPainterPath &textPath, QPainterPath &decorationPath);
    // The placed text as an 8-bit alpha mask of imageSize.
    QImage makeTextImageMask(const QPainterPath &textPath, const QPainterPath &decorationPath, const QSize &imageSize,
                             const QSizeF &blockSize, const QVariantMap &parameters) const;
    // The letters' drop shadow ("dropshadowcolor", "dropshadowlength",
    // "dropshadowradius", "dropshadowangle"), measured by the lines of the last
    // makePath.
    QImage makeDropShadowImage(const QPainterPath &textPath, const QPainterPath &decorationPath,
                               const QSize &imageSize, const QSizeF &blockSize, const QVariantMap &parameters) const;

    // Lines of the last layout; at least 1.
    int lineCount() const { return mLineCount; }

private:
    int mLineCount = 1;
};

#pragma once

#include "FilterScaleWorker.h"

#include <QList>

// The scale worker with one-click presets of one of two kinds: sizes of the longer
// side in pixels (sizeList(), default 1024), or fractions of the size (1/2, 1/3,
// 2/3, 1/4, 3/4, 1/5, default 2/3). A level's action holds only "size", computed
// for the preset image size; (-1, -1) where a longer-side level would enlarge the
// image or no size is set.
class FilterResizeWorker : public FilterScaleWorker
{
public:
    // The largest side a resize produces; a larger "size" gives a null result.
    static constexpr int kMaxResizeSide = 20000;

    explicit FilterResizeWorker(bool longerSide);

    // The longer-side sizes, shared with the image-size editor's size choices.
    static QList<int> sizeList();

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Longer-side presets: enables exactly the levels smaller than the longer side.
    void setPresetImageSize(const QSize &size) override;
    ActionProperty presetActionProperty() const override;

    bool isLongerSide() const { return mLongerSide; }

private:
    bool mLongerSide;
};

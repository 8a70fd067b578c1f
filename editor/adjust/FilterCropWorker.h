#pragma once

#include "FilterWorker.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// One row of the crop ratio list: the text shown, the shape a crop takes (a ratio
// in thousandths for rows of a ratio file, a pixel size for the original and
// display rows, negative markers for the free and custom rows) and the value the
// row was defined with, which tells its kind and never changes.
struct CropRatioEntry
{
    QString text;
    QSize ratio;
    QSize definedRatio;
};

// The image operation behind every crop, and the list of crop ratios offered by
// the crop panel and the quick menus.
//
// "mode" picks the crop: "perspective" straightens the quad "tl", "tr", "br", "bl"
// into an upright rectangle; "circular" copies "rect" and fills the four corners
// outside its inscribed ellipse with "backgroundBrush" (a CoBrush in its saved
// text form, anchored at the crop's centre); anything else copies "rect". An
// empty "rect" gives the source back; the parts of "rect" outside the source are
// transparent.
//
// The ratio files (":/res/data/cropratio.ini", ":/res/data/cropratioquick.ini",
// replaceable through an external resource folder) hold lines "W,H = label".
// The full list starts with the free, custom, original-size and display-size
// rows; every row of the full list is a preset level, in the quick list only rows
// with a usable ratio.
class FilterCropWorker : public FilterWorker
{
public:
    // Bounds of a ratio file: bytes read, rows taken, and the largest side (so that
    // W x 1000 fits an int).
    static constexpr int kMaxRatioFileBytes = 64 * 1024;
    static constexpr int kMaxRatioRows = 200;
    static constexpr double kMaxRatioSide = 100000.0;

    explicit FilterCropWorker(bool quick);

    QList<CropRatioEntry> ratioList() const { return mRatioList; }
    bool isQuick() const { return mQuick; }

    // The width-to-height ratio of the rectangle the quad "tl", "tr", "br", "bl"
    // shows in perspective, estimated from how far its opposite edges differ.
    static double getAspectRatio(const QVariantMap &parameters);

    // The rows of a ratio file's text, at most kMaxRatioRows; malformed lines and
    // lines with a side that is not finite or above kMaxRatioSide give none.
    static QList<CropRatioEntry> parseRatioText(const QByteArray &text);

    QImage processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
    // Fills in the original-size and display-size rows and their level names.
    void setPresetImageSize(const QSize &size) override;
    // "rect": the selected row's ratio fitted into the preset image size and
    // centred; empty for the free and custom rows or without an image size.
    ActionProperty presetActionProperty() const override;

private:
    void loadRatios(bool quick);
    QImage cropRectangle(const QImage &image, const QVariantMap &parameters) const;
    QImage cropCircular(const QImage &image, const QVariantMap &parameters) const;
    QImage cropPerspective(const QImage &image, const QVariantMap &parameters, int progressStart,
                           int progressEnd);

    QList<CropRatioEntry> mRatioList;
    bool mQuick;
};

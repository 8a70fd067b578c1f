#pragma once

#include "CoBrush.h"

#include <QFrame>
#include <QSize>
#include <QVariant>
#include <QVariantMap>

class CoBrushButton;
class CoIconButton;
class CoSliderBox;
class CollageGraphicsItem;
class CollageWidget;
class GraphicsView;
class ImageSizeWidget;

// The top block of the Collage side panel: the collage size with its resize popup
// (Ctrl+D) and width/height swap, spacing and margin in pixels or percent, the
// corner rounding and the background fill. Every control writes straight into the
// canvas item, which keeps the values and stores them as the next defaults.
class CollagePropFrame : public QFrame
{
    Q_OBJECT

public:
    CollagePropFrame(CollageWidget *collage, QWidget *parent);

    // Applies a collage size, scaling the objects by the ratio of the diagonals.
    void setTemplateSize(const QSize &size);
    void updateSizeWidgets();
    void updateSpacingMarginSliders();

    // The collage project map ("version", "size", "round", "spacing" and
    // "spacingUnit", "margin" and "marginUnit", "background", "template") with
    // objects as "object".
    QVariantMap saveState(const QVariant &objects) const;
    // Applies a project map but its objects, which come back in objects. False,
    // with nothing changed, when its size or template is refused.
    bool restoreState(const QVariantMap &state, QVariant &objects);

    CoIconButton *sizeButton() const { return mSizeButton; }
    CoIconButton *swapButton() const { return mSwapButton; }
    CoIconButton *unitSwitch() const { return mUnitSwitch; }
    CoSliderBox *spacingSlider() const { return mSpacingSlider; }
    CoSliderBox *marginSlider() const { return mMarginSlider; }
    CoSliderBox *roundSlider() const { return mRoundSlider; }
    CoBrushButton *backgroundButton() const { return mBackgroundButton; }
    int lastResizeType() const { return mLastResizeType; }

private Q_SLOTS:
    void onButtonClicked();
    void onSizeAccepted();
    void onSliderBoxChanged(double value);
    void onBrushChanged(CoBrush brush);
    void onSwapSize();
    void onToggleBreakSpacing();
    void onToggleNoisyPath();

private:
    QString _unit() const;
    void _openResizePopup();

    CollageWidget *mCollage;
    GraphicsView *mView;
    CollageGraphicsItem *mItem;
    CoIconButton *mSizeButton;
    CoIconButton *mSwapButton;
    CoSliderBox *mRoundSlider;
    CoIconButton *mUnitSwitch;
    CoSliderBox *mSpacingSlider;
    CoSliderBox *mMarginSlider;
    CoBrushButton *mBackgroundButton;
    int mLastResizeType = 0;
};

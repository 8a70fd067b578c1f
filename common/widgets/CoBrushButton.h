/*
 * Declares a widget that edits one fill and reports it whole. Owners pass a fill in with
 * setBrush() and listen to brushChanged(), which carries a full copy, so no further query is
 * needed. The child controls are exposed for adjustment but belong to this widget.
 */
#pragma once

#include "CoBrush.h"

#include <QWidget>

class CoColorButton;
class CoPatternButton;
class CoSlider;
class CoTextureButton;

// The fill chooser: a colour, a pattern and a texture button in a row, each with
// its own popup, and an optional opacity slider below; yields a CoBrush.
class CoBrushButton : public QWidget
{
    Q_OBJECT

public:
    explicit CoBrushButton(QWidget *parent = nullptr);

    CoBrush brush() const { return mBrush; }
    void setBrush(const CoBrush &brush);
    bool opacityEnabled() const { return mOpacityEnabled; }
    void setOpacityEnabled(bool enabled);
    bool opacitySliderEnabled() const;
    void setOpacitySliderEnabled(bool enabled);
    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking);

    CoColorButton *colorButton() const { return mColorButton; }
    CoPatternButton *patternButton() const { return mPatternButton; }
    CoTextureButton *textureButton() const { return mTextureButton; }
    CoSlider *opacitySlider() const { return mSlider; }

Q_SIGNALS:
    // Comes with each click on one of the three buttons, before any brushChanged() from that
    // click.
    void clicked();
    void opacitySliderPressed();
    void opacitySliderReleased();
    void brushChanged(CoBrush brush);

private Q_SLOTS:
    void onClicked();
    void onColorChanged(QColor color);
    void onPatternChanged(QString pattern);
    void onTextureChanged(QString texture);
    void onOpacityChanged(int opacity);
    void updateSelectedButton(int type);

private:
    CoBrush mBrush;
    // While false, the opacity in mBrush stays at 255.
    bool mOpacityEnabled = false;
    // Passed on to all four controls; it also makes a click on the selected button emit
    // brushChanged().
    bool mTracking = false;
    CoColorButton *mColorButton;
    CoPatternButton *mPatternButton;
    CoTextureButton *mTextureButton;
    CoSlider *mSlider;
};

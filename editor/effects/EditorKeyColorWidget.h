#pragma once

#include "EditorColorPickWidget.h"

class QButtonGroup;
class QFrame;
class QVBoxLayout;

// What the panels that act on one key colour share: a top frame whose first row
// holds the picker button (mode 0, the colour picked on the photo) and fourteen
// swatches (modes 1..12 the hues 0, 30, .., 330, 13 black, 14 white); the slider
// frame below a separator; no run until a key colour is chosen; the controls that
// need a key enabled by the first result; the mask switch, which locks the top
// frame and starts the mask from the changed pixels; reset back to picking.
class EditorKeyColorWidget : public EditorColorPickWidget
{
    Q_OBJECT

public:
    enum { PickedMode = 0, BlackMode = 13, WhiteMode = 14, ModeCount = 15 };

    int mode() const { return mMode; }
    bool isPicked() const { return mPicked; }
    // The key colour of the mode, as a 32-bit ARGB word.
    QRgb keyColor() const;
    QButtonGroup *modeGroup() const { return mModeGroup; }
    QFrame *topFrame() const { return mTopFrame; }
    QFrame *sliderFrame() const { return mSliderFrame; }

protected:
    explicit EditorKeyColorWidget(EditorArea *area);

    QVBoxLayout *topLayout() const;
    QVBoxLayout *sliderLayout() const;
    // Adds the separator, the slider frame, the standard buttons and the mask.
    void finishKeyLayout();
    // control stays disabled until a result with a key colour is shown.
    void addKeyedControl(QWidget *control) { mKeyedControls << control; }

    // No key colour: the source is the preview and only a pick or a swatch acts.
    void showNothingPicked();
    // The key colour changed (pick or swatch), before its run.
    virtual void onKeyColorChanged() {}
    // showNothingPicked() has reset the key.
    virtual void onKeyCleared() {}

    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onMaskStateChanged(bool activated) override;
    void onResetClicked() override;
    void colorPicked(QRgb color, const QPoint &point) override;

protected Q_SLOTS:
    void onParameterChanged();

private Q_SLOTS:
    void onModeButtonClicked(int id);

private:
    int mMode = PickedMode;
    bool mPicked = false;
    QRgb mPickedColor = 0;
    QFrame *mTopFrame;
    QButtonGroup *mModeGroup;
    QFrame *mSliderFrame;
    QList<QWidget *> mKeyedControls;
};

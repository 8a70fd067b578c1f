#pragma once

#include <QFrame>
#include <QLinearGradient>
#include <QPoint>
#include <QWidget>

enum class CoHueSliderMode { Hue = 0, Brightness = 1 };

// The strip of a hue range slider: four handles over the band (left outer, left
// inner, right inner, right outer) on a scale of 0 to 360 across its width; the
// handles, the ramps between outer and inner handles and the middle range can be
// dragged. In Hue mode the scale is circular and shows hue h at h + 180 (red in the
// middle), so a range may wrap around the ends; in Brightness mode it is linear
// and values are neither wrapped nor clamped. A dragged handle pushes the handles
// ahead of it, keeping each at least 6 from its neighbour.
class HueSlider_Handle : public QWidget
{
    Q_OBJECT

public:
    HueSlider_Handle(QWidget *parent, CoHueSliderMode mode);

    CoHueSliderMode mode() const { return mMode; }
    // Keeps the handle values.
    void setMode(CoHueSliderMode mode);
    // Reported values: hues in Hue mode, as they are in Brightness mode.
    void setHandle(int a, int b, int c, int d);
    void getHandle(int &a, int &b, int &c, int &d) const;
    // The value shown across the strip (0 to 360) of handle 0 to 3.
    int displayValue(int index) const { return mHandles[index]; }

    // What x (strip coordinates) hits: 0 to 3 a handle, 4 the left ramp, 5 the
    // middle range, 6 the right ramp, -1 nothing.
    int findPosition(int x) const;
    int valueToCoord(int value) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

Q_SIGNALS:
    // Every step of a drag.
    void valueChanged();
    // The end of a drag.
    void commit();

private:
    int hueToValue(int hue) const;
    int valueToHue(int value) const;
    int adjustHandleValue(int value) const;
    void adjustAllHandleValue();
    void setMouseCursor(const QPoint &pos);
    void setHandleValue(int index, int value, bool increasing);
    void moveHandleInc(int index, int value);
    void moveHandleDec(int index, int value);
    void moveHandle(int index, int value, int step);

    QPoint mPressPoint;
    int mDragTarget = -1;
    int mHandles[4];
    int mPressHandles[4] = {0, 0, 0, 0};
    int mGaps[4] = {6, 6, 6, 6};
    QPoint mLastPoint;
    CoHueSliderMode mMode;
};

// A soft range on the hue (or brightness) scale: the inner handles bound the fully
// selected range, the outer ones the ramps over which it fades out. Only the end
// of a drag reaches its users, as hueChanged(); the setters are silent.
class CoHueSlider : public QFrame
{
    Q_OBJECT

public:
    explicit CoHueSlider(QWidget *parent = nullptr, CoHueSliderMode mode = CoHueSliderMode::Hue);

    CoHueSliderMode mode() const;
    void setMode(CoHueSliderMode mode);
    void setHue(int a, int b, int c, int d);
    void getHue(int &a, int &b, int &c, int &d) const;
    // Hue mode with the handles at 315, 345, 15, 45 (a red range).
    void reset();

    HueSlider_Handle *handleWidget() const { return mHandle; }

Q_SIGNALS:
    void hueChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onHueCommit();

private:
    HueSlider_Handle *mHandle;
    QLinearGradient mGradient;
};

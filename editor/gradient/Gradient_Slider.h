#pragma once

#include "GradientEngine.h"

#include <QGradient>
#include <QMap>
#include <QVariant>
#include <QWidget>

class QPainter;

namespace GradientButtonPrivate {

class GradientPS_SliderHandle;

// The pair drawn over the transparency pattern in the rectangle, one 2-pixel column
// line per pixel through two map renderers (smoothness 0..100): the opacity applied
// or left out, the columns mirrored when reversed.
void paintGradientBar(QPainter &painter, const QRect &bar, const QGradient &color, const QGradient &opacity,
                      double smoothness, bool withOpacity, bool reverse);
class GradientOpacity_SliderHandle;

// The stop editor of the gradient popup: the colour stops above a 20-pixel preview
// of the whole gradient, the opacity graph below; 430 x 160. It keeps the pair of
// gradients in step with the strips and tells the host of every change made with
// the mouse; changes the host makes through the operations below are not echoed.
class Gradient_Slider : public QWidget
{
    Q_OBJECT

public:
    explicit Gradient_Slider(QWidget *parent = nullptr);

    // The strips take the stops (midpoints 0, no selection); activeSide stays.
    void setGradient(const QGradient &color, const QGradient &opacity);
    // "color" and "opacity" stop vectors (vSliderHandle) and the "smoothNess"
    // integer; a missing key counts as empty, or 0. Ends the selection.
    void setHandle(const QMap<QString, QVariant> &handles);
    // The mode of the strip holding the selection (the opacity strip without one).
    int selectedHandleType() const;
    int getPosition() const;
    void setPosition(int value);
    // Invalid without a selected stop; an opacity stop's alpha is its opacity.
    QColor selectedColor() const;
    void changeColor(const QColor &color);
    void changeSmoothNess(int value);
    // Removes the selected stop; keeping enough stops is the host's concern.
    void deleteGradient();

    GradientPS_SliderHandle *colorHandles;
    GradientOpacity_SliderHandle *opacityHandles;
    QGradient colorGradient;
    QGradient opacityGradient;
    // The strip with the selection: 0 colours, 1 opacities, -1 none.
    int activeSide = -1;
    // 0..100: the preview's share of eased interpolation.
    int smoothness = 100;

Q_SIGNALS:
    void valueChanged(QGradient color, QGradient opacity);
    void handleChanged(int index);
    void commit();

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onHandleChanged(int index);
    void onValueChanged();

private:
    // The strip of activeSide and its gradient rebuilt from it; false without one.
    bool _rebuildActive();
};

} // namespace GradientButtonPrivate

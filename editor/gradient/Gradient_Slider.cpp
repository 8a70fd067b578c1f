/*
 * Joins two stop strips and a painted preview into one editor widget. Signals from a strip enter
 * through onHandleChanged and onValueChanged, which note the side that holds the selection or
 * rebuild that side's gradient, then pass the news to the host. Calls from the host go the other
 * way: activeSide picks the strip, the strip changes its stop, and the gradient is rebuilt without
 * a signal.
 */
#include "Gradient_Slider.h"

#include "CoResource.h"
#include "FilterGradient.h"
#include "Gradient_SliderHandle.h"
#include "JsonConverter.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The pair travels in signals, also queued ones.
const bool sliderGradientTypeRegistered = (JsonConverter::gradientMetaTypeId(), true);

} // namespace

namespace GradientButtonPrivate {

Gradient_Slider::Gradient_Slider(QWidget *parent)
    : QWidget(parent)
    , colorHandles(new GradientPS_SliderHandle(1, this))
    , opacityHandles(new GradientOpacity_SliderHandle(this))
    , colorGradient(GradientEngine::stopsOnly())
    , opacityGradient(GradientEngine::stopsOnly())
{
    colorHandles->setDrawType(3);
    opacityHandles->setDrawType(4);
    // These defaults fill only the preview pair; the strips receive no stops here.
    colorGradient.setColorAt(0, QColor(255, 255, 255));
    colorGradient.setColorAt(1, QColor(255, 0, 0));
    opacityGradient.setColorAt(0, QColor(255, 255, 255, 0));
    opacityGradient.setColorAt(1, QColor(255, 255, 255, 255));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(colorHandles);
    layout->addStretch();
    layout->addWidget(opacityHandles);
    // The strips are 30 and 110 pixels high, so the stretch between them leaves the 20-pixel gap
    // where paintEvent draws the bar.
    setFixedSize(430, 30 + 110 + 20);

    for (Gradient_SliderHandle *strip : {static_cast<Gradient_SliderHandle *>(colorHandles),
                                         static_cast<Gradient_SliderHandle *>(opacityHandles)}) {
        connect(strip, &Gradient_SliderHandle::handleChanged, this, &Gradient_Slider::onHandleChanged);
        connect(strip, &Gradient_SliderHandle::valueChanged, this, &Gradient_Slider::onValueChanged);
        connect(strip, &Gradient_SliderHandle::commit, this, &Gradient_Slider::commit);
    }
}

void Gradient_Slider::setGradient(const QGradient &color, const QGradient &opacity)
{
    colorGradient = color;
    opacityGradient = opacity;
    opacityHandles->setHandle(opacity);
    colorHandles->setHandle(color);
    update();
}

void Gradient_Slider::setHandle(const QMap<QString, QVariant> &handles)
{
    colorHandles->setHandle(handles.value(QStringLiteral("color")).value<vSliderHandle>());
    opacityHandles->setHandle(handles.value(QStringLiteral("opacity")).value<vSliderHandle>());
    // Read back after both strips have their stops, so preview and strips start from the same
    // data.
    colorGradient = colorHandles->getGradient();
    opacityGradient = opacityHandles->getGradient();
    smoothness = handles.value(QStringLiteral("smoothNess")).toInt();
    activeSide = -1;
    update();
}

int Gradient_Slider::selectedHandleType() const
{
    return activeSide == 0 ? colorHandles->mode : opacityHandles->mode;
}

int Gradient_Slider::getPosition() const
{
    return activeSide == 0 ? colorHandles->getPosition() : opacityHandles->getPosition();
}

// Must run after the strip has changed and while activeSide still names it.
bool Gradient_Slider::_rebuildActive()
{
    if (activeSide == 1)
        opacityGradient = opacityHandles->getGradient();
    else if (activeSide == 0)
        colorGradient = colorHandles->getGradient();
    else
        return false;
    return true;
}

void Gradient_Slider::setPosition(int value)
{
    if (activeSide == 1)
        opacityHandles->setPosition(value);
    else if (activeSide == 0)
        colorHandles->setPosition(value);
    else
        return;
    _rebuildActive();
    update();
}

QColor Gradient_Slider::selectedColor() const
{
    Gradient_SliderHandle *strip = nullptr;
    if (activeSide == 0)
        strip = colorHandles;
    else if (activeSide == 1)
        strip = opacityHandles;
    // With no active side, or an active one whose strip lost its selection in setGradient, the
    // result is an invalid colour.
    const GradientEngine::pvtSliderHandle *h = strip ? strip->selectedHandle() : nullptr;
    return h ? h->color : QColor();
}

void Gradient_Slider::changeColor(const QColor &color)
{
    if (activeSide == 1)
        opacityHandles->changeColor(color);
    else if (activeSide == 0)
        colorHandles->changeColor(color);
    _rebuildActive();
    update();
}

void Gradient_Slider::changeSmoothNess(int value)
{
    smoothness = value;
    update();
}

void Gradient_Slider::deleteGradient()
{
    if (activeSide == 1)
        opacityHandles->deleteHandle();
    else if (activeSide == 0)
        colorHandles->deleteHandle();
    _rebuildActive();
    repaint();
    // Cleared last, because _rebuildActive needs it to find the strip that lost a stop.
    activeSide = -1;
}

void Gradient_Slider::onHandleChanged(int index)
{
    // sender() identifies the strip, so this slot works only when reached through a strip's
    // signal.
    const bool fromOpacity = sender() == opacityHandles;
    if (index != -1) {
        Gradient_SliderHandle *other = fromOpacity ? static_cast<Gradient_SliderHandle *>(colorHandles)
                                                   : static_cast<Gradient_SliderHandle *>(opacityHandles);
        // Written directly, without a signal from the other strip, so its deselection does not
        // come back here and reset activeSide.
        other->selectedIndex = -1;
        other->update();
        activeSide = fromOpacity ? 1 : 0;
    } else {
        activeSide = -1;
    }
    update();
    // Sent after activeSide is set, so a host that calls getPosition or selectedColor in response
    // reads the right strip.
    Q_EMIT handleChanged(index);
}

void Gradient_Slider::onValueChanged()
{
    if (sender() == opacityHandles)
        opacityGradient = opacityHandles->getGradient();
    else
        colorGradient = colorHandles->getGradient();
    Q_EMIT valueChanged(colorGradient, opacityGradient);
    update();
}

void paintGradientBar(QPainter &painter, const QRect &bar, const QGradient &color, const QGradient &opacity,
                      double smoothness, bool withOpacity, bool reverse)
{
    painter.fillRect(bar, QBrush(*CoResource::backgroundPattern()));
    GradientEngine::FilterGradientMap colors(color);
    GradientEngine::FilterGradientMap opacities(opacity);
    for (GradientEngine::FilterGradientMap *r : {&colors, &opacities}) {
        // Ends at right() + 1 because QRect::right() is the last pixel inside: a bar from 8 to 421
        // runs from 8 to 422, which is 414 pixels.
        r->setPosition(QPointF(bar.left(), 0), QPointF(bar.right() + 1, 0));
        r->smoothness = smoothness / 100.0;
        r->init();
    }
    QPen pen(Qt::SolidLine);
    pen.setWidth(2);
    for (int x = bar.left(); x <= bar.right(); ++x) {
        // Both maps were given the same ends, so one rate serves colour and alpha.
        const double rate = colors.calcRate(x, 0);
        QColor c = colors.valueForColor(rate);
        if (withOpacity)
            c.setAlpha(opacities.valueForAlpha(rate));
        pen.setColor(c);
        painter.setPen(pen);
        const int at = reverse ? bar.right() + 1 - x : x;
        painter.drawLine(at, bar.top(), at, bar.bottom());
    }
}

void Gradient_Slider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.setRenderHint(QPainter::Antialiasing);

    // 430 pixels less 8 on each side leaves 414, the span onto which the strips map 0 to 100
    // percent, so stops line up with their colours.
    const QRect bar = contentsRect().adjusted(8, colorHandles->height(), -8, -opacityHandles->height());
    paintGradientBar(painter, bar, colorGradient, opacityGradient, smoothness, true, false);

    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect puts the right and bottom edges one past the QRect, so the frame encloses the bar
    // on all four sides.
    painter.drawRect(QRect(QPoint(bar.left() - 1, bar.top() - 1), QPoint(bar.right(), bar.bottom())));
}

} // namespace GradientButtonPrivate

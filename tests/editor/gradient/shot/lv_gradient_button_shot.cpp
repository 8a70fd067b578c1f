// A gradient button of the gradient fill presets in a window of the widget gallery on
// a real display (the test runs it under Xvfb), clicked open: the popup with the
// bundle's presets, the chosen one outlined, and the stop editor with a colour stop
// in the middle selected by a click, its colour and location controls below. Saves
// one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "GradientButton.h"
#include "GradientButton_P.h"
#include "GradientListWidget.h"
#include "GradientPopup.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_gradient_button_shot";

void clickAt(QWidget *w, const QPoint &at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Gradient button"));
    window.resize(520, 160);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new QLabel(QStringLiteral("Gradient fill"), &window));
    auto *button = new GradientButton(QStringLiteral("://res/filter/grd"), QString(), &window);
    button->setFixedSize(200, 26);
    layout->addWidget(button);
    layout->addStretch();
    button->setGradientDefault();
    Gallery::applyStyle(&window);
    window.move(40, 20);
    window.show();
    settle(300);

    int failures = 0;
    if (button->store->items.size() < 8) {
        std::fprintf(stderr, "%s: the bundle's presets did not load\n", kProgram);
        ++failures;
    }
    button->click();
    settle(300);
    auto *popup = window.findChild<GradientButtonPrivate::Popup *>();
    if (!popup || !popup->isVisible()) {
        std::fprintf(stderr, "%s: the popup did not open\n", kProgram);
        return failures + 1;
    }
    // A preset with several colour stops, then its middle stop.
    const int preset = qMin(3, popup->listWidget->items.size() - 1);
    clickAt(popup->listWidget, popup->listWidget->items.at(preset).rect.center());
    const vSliderHandle &stops = popup->slider->colorHandles->handles;
    if (stops.size() >= 3)
        clickAt(popup->slider->colorHandles, QPoint(int(stops.at(1).location / 100.0 * 414 + 8), 15));
    settle(300);
    if (popup->slider->activeSide != 0 || !popup->colorGroup->isVisible()) {
        std::fprintf(stderr, "%s: no colour stop selected\n", kProgram);
        ++failures;
    }
    const QRect shot = window.frameGeometry().united(popup->frameGeometry());
    if (!Gallery::shootArea(shot, out + QStringLiteral("/gradient-button-%1.png").arg(theme), kProgram))
        ++failures;
    popup->close();
    settle(100);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

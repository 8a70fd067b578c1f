// The parts of the gradient editor on a real display (the test runs it under Xvfb):
// the preset grid of the bundle's gradient fill presets above the stop editor, with
// a colour stop in the middle selected by a click as the user makes it. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "GradientButton_P.h"
#include "GradientListWidget.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_gradient_parts_shot";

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
    GradientButtonPrivate::GradientButton_P store;
    store.loadGrdData(QStringLiteral("://res/filter/grd"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Gradient editor parts"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *list = new GradientButtonPrivate::ListWidget(QString(), &store, &window);
    auto *slider = new GradientButtonPrivate::Gradient_Slider(&window);
    layout->addWidget(list);
    layout->addSpacing(12);
    layout->addWidget(slider);
    Gallery::applyStyle(&window);
    window.show();
    settle(300);

    int failures = 0;
    if (store.items.size() < 8) {
        std::fprintf(stderr, "%s: the bundle's presets did not load\n", kProgram);
        ++failures;
    }
    // Pick a preset as the user does, edit it in the stop editor and select its
    // middle colour stop.
    const int preset = qMin(3, store.items.size() - 1);
    QObject::connect(list, &GradientButtonPrivate::ListWidget::gradientSelected, slider,
                     [slider](const vSliderHandle &color, const vSliderHandle &opacity, bool) {
                         QMap<QString, QVariant> m;
                         m.insert(QStringLiteral("color"), QVariant::fromValue(color));
                         m.insert(QStringLiteral("opacity"), QVariant::fromValue(opacity));
                         m.insert(QStringLiteral("smoothNess"), 100);
                         slider->setHandle(m);
                     });
    if (preset >= 0)
        clickAt(list, list->items.at(preset).rect.center());
    const vSliderHandle &stops = slider->colorHandles->handles;
    if (stops.size() >= 3) {
        const double x = stops.at(1).location / 100.0 * 414 + 8;
        clickAt(slider->colorHandles, QPoint(int(x), 15));
    }
    if (slider->activeSide != 0) {
        std::fprintf(stderr, "%s: no colour stop selected\n", kProgram);
        ++failures;
    }
    settle(300);
    if (!Gallery::shoot(&window, out + QStringLiteral("/gradient-parts-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

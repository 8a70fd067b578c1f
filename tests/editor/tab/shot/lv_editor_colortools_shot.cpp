// Shows the colour balance tool with its gradient sliders and the white balance
// tool with the colour magnifier over the photo, in the editor tab on a real
// display (the test runs it under Xvfb), and saves one screenshot of each per
// theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoColorPicker.h"
#include "CoSliderBox.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyColorBalance.h"
#include "EditorPropertyWhiteBalance.h"
#include "EditorWidget.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QGraphicsSceneMouseEvent>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
// Supplies the property box with a maker for the two tools, then opens them one after the other in
// the same editor window. Each tool is used only after its source image has arrived, and its
// result is awaited by polling, as the preview is worked out in a task. A tool that does not open
// ends the run, while a missing preview or failed shot is only counted.
const char kProgram[] = "lv_editor_colortools_shot";

template <typename Done>
bool waitUntil(Done done)
{
    // Polls for up to 200 x 25 ms, about five seconds. The final call to done() also catches a
    // condition that came true during the last wait.
    for (int i = 0; i < 200 && !done(); ++i)
        settle(25);
    return done();
}

int shootTheme(const QString &out, const QString &theme)
{
    // An id other than these two yields null. The casts after showPropertyWidget are unchecked and
    // rely on this pairing of id and class.
    EditorPropertyBox::setWidgetMaker([](const QString &id, EditorArea *area) -> EditorPropertyWidget * {
        EditorPropertyWidget *w = nullptr;
        if (id == QLatin1String("ColorBalance"))
            w = new EditorPropertyColorBalance(area);
        else if (id == QLatin1String("WhiteBalance"))
            w = new EditorPropertyWhiteBalance(area);
        if (w)
            w->setTitle(QObject::tr(id == QLatin1String("ColorBalance") ? "filter/colorbalance" : "filter/whitebalance"),
                        QString());
        return w;
    });

    EditorShotWindow editor(QSize(2400, 1600));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;
    EditorPropertyBox *box = area->propertyBox();
    int failures = 0;

    box->showPropertyWidget(QStringLiteral("ColorBalance"));
    auto *balance = static_cast<EditorPropertyColorBalance *>(box->currentWidget());
    if (!balance || !waitUntil([&] { return !balance->sourceImage().isNull(); })) {
        std::fprintf(stderr, "%s: the colour balance tool did not open\n", kProgram);
        return failures + 1;
    }
    balance->sliderBox(0)->setValue(35);
    balance->sliderBox(2)->setValue(-25);
    // An idle task alone proves nothing, as it may not have started yet; the image must also
    // differ from the source.
    if (!waitUntil([&] { return balance->compareButton()->isEnabled() && !balance->isTaskRunning()
                                && balance->currentImage() != balance->sourceImage(); })) {
        std::fprintf(stderr, "%s: the colour balance tool shows no preview\n", kProgram);
        ++failures;
    }
    settle(400);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-colorbalance-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(300);

    box->showPropertyWidget(QStringLiteral("WhiteBalance"));
    auto *white = static_cast<EditorPropertyWhiteBalance *>(box->currentWidget());
    if (!white || !waitUntil([&] { return !white->sourceImage().isNull(); })) {
        std::fprintf(stderr, "%s: the white balance tool did not open\n", kProgram);
        return failures + 1;
    }
    settle(300);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    // This is a scene position, not a picture pixel, and the event goes directly to the tool
    // without passing through the view.
    press.setScenePos(QPointF(-300, 200));
    press.setButton(Qt::LeftButton);
    press.setAccepted(false);
    white->sceneMouseEvent(&press);
    // The outcome is not looked at here because the check before the screenshot tests the apply
    // button again.
    waitUntil([&] { return white->applyButton()->isEnabled() && !white->isTaskRunning(); });
    // Repeats the same point without a button, as a hover, so that the magnifier is up once the
    // preview is done.
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(QPointF(-300, 200));
    move.setAccepted(false);
    white->sceneMouseEvent(&move);
    settle(400);
    if (!white->colorMagnifier()->isVisible() || !white->applyButton()->isEnabled()) {
        std::fprintf(stderr, "%s: no magnifier or no white balance preview\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-whitebalance-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    // The maker is set on the class, not on this box, so it would otherwise stay in place after
    // the window is gone.
    EditorPropertyBox::setWidgetMaker(nullptr);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

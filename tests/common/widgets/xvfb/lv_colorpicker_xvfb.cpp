// Picks a colour from a real X screen: a window of a known colour is shown, the
// picker freezes the screen through Qt, a click on the window's area must report
// that colour, and Escape must close a second picker without a pick. Run under Xvfb.
#include "CoColorPicker.h"
#include "WidgetGallery.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

int fail(const char *what)
{
    std::fprintf(stderr, "colour picker under X: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QColor known(12, 200, 99);
    QWidget target;
    target.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    target.setAutoFillBackground(true);
    QPalette pal = target.palette();
    pal.setColor(QPalette::Window, known);
    target.setPalette(pal);
    target.setGeometry(50, 60, 300, 200);
    target.show();
    if (!QTest::qWaitForWindowExposed(&target))
        return fail("the target window never showed");
    settle(300);

    QColor picked;
    bool closed = false;
    {
        auto *picker = new CoColorPicker;
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setScreen(0);
        QObject::connect(picker, &CoColorPicker::picked, [&](const QColor &c) { picked = c; });
        QObject::connect(picker, &CoColorPicker::closed, [&] { closed = true; });
        picker->show();
        if (!QTest::qWaitForWindowExposed(picker))
            return fail("the picker never showed");
        settle(200);
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->mapFromGlobal(QPoint(150, 150)));
        settle(100);
    }
    if (!closed)
        return fail("a click did not close the picker");
    if (picked != known) {
        std::fprintf(stderr, "picked %s, expected %s\n", qPrintable(picked.name()), qPrintable(known.name()));
        return 1;
    }

    bool closedByEscape = false;
    bool pickedAgain = false;
    auto *second = new CoColorPicker;
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->setScreen(0);
    QObject::connect(second, &CoColorPicker::picked, [&] { pickedAgain = true; });
    QObject::connect(second, &CoColorPicker::closed, [&] { closedByEscape = true; });
    second->show();
    if (!QTest::qWaitForWindowExposed(second))
        return fail("the second picker never showed");
    settle(200);
    // The key goes to the window that holds the keyboard grab, as a real key would;
    // the press alone closes (and deletes) the picker.
    QTest::keyPress(second->windowHandle(), Qt::Key_Escape);
    settle(100);
    if (!closedByEscape || pickedAgain)
        return fail("Escape did not close the picker without a pick");
    std::printf("colour picker under X: picked %s, Escape closed\n", qPrintable(picked.name()));
    return 0;
}

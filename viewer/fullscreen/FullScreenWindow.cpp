/*
 * Turns a widget into a modal full-screen window and brackets the time it shows; no state is kept
 * here, so the caller holds the number from enter() until it calls leave().
 */
#include "FullScreenWindow.h"

#include "CoSys.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QVariant>
#include <QWidget>

namespace FullScreenWindow {

void open(QWidget *window)
{
    // setWindowFlags() hides a widget that is showing, so showFullScreen() has to come after it.
    window->setWindowFlags(window->windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    window->setWindowModality(Qt::ApplicationModal);
    window->setGeometry(QApplication::desktop()->screenGeometry(window->parentWidget()));
    window->showFullScreen();
    window->raise();
    window->activateWindow();
}

int enter(QWidget *window)
{
    const int state = CoSys::saveMacDockAndMenuState();
    CoSys::setMacDockAndMenuVisible(false);
    if (!window->property("__colorSpaceSet").toBool()) {
        window->setProperty("__colorSpaceSet", true);
        CoSys::setWindowProfileToSRGB(window);
    }
    return state;
}

void leave(int state)
{
    CoSys::restoreMacDockAndMenuState(state);
}

} // namespace FullScreenWindow

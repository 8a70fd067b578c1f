#pragma once

class QWidget;

// The window of the full-screen views: a frameless, application-modal dialog on the
// screen that holds its parent, shown full screen so that the window manager sizes
// it to that screen and keeps it above panels; and the presentation state (dock and
// menu bar, kept by CoSys) saved while it shows.
namespace FullScreenWindow {

// Makes the widget such a window and shows, raises and activates it.
void open(QWidget *window);
// From the show handling: saves the presentation state and returns it, lets the dock
// and menu bar hide, and gives the window the sRGB colour space the first time.
int enter(QWidget *window);
// From the hide handling: restores the state enter() returned.
void leave(int state);

} // namespace FullScreenWindow

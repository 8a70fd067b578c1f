#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

// One top-level window as the X server describes it: the client window, its frame's
// bounds in root coordinates (inclusive edges) and the properties the window filter
// reads.
struct ScreenWindowDescription {
    enum Type { TypeUnset, TypeNormal, TypeDialog, TypeDock, TypeDesktop, TypeOther };

    quint32 id = 0; // the client window
    QString className; // the class half of WM_CLASS, empty when unset
    QRect bounds;
    Type type = TypeUnset; // the first type of _NET_WM_WINDOW_TYPE that is known here
    bool overrideRedirect = false;
    quint32 opacity = 0xffffffffu; // _NET_WM_WINDOW_OPACITY, full when unset
};

// The screen layer of the capture tools on X11 (a Wayland session runs them through
// XWayland): the displays and their pictures through Qt's screens, the window list
// and window pictures through xcb. Coordinates are global points with the origin at
// the top-left corner of the virtual desktop. GUI thread only.
namespace ScreenCaptureX11
{

struct Display {
    QRect geometry; // global points
    qreal scale = 1.0; // pixels per point
};

// Where the displays and their pictures come from; Qt's screens unless a test sets
// another source.
class DisplaySource
{
public:
    virtual ~DisplaySource();
    virtual QList<Display> displays() = 0;
    // The picture of part (global points inside display index's geometry) at the
    // display's density; null when the display refuses.
    virtual QImage grab(int index, const QRect &part) = 0;
};

DisplaySource *displaySource();
// Null restores Qt's screens. The source stays the caller's.
void setDisplaySource(DisplaySource *source);
// The displays of the current source, scales below 1 counted as 1.
QList<Display> displays();

// Makes this layer the source of the colour button's screen picker too, so that
// both pickers see the screens the same way.
void registerColorButtonSource();

// The on-screen top-level windows, front to back; false when the list cannot be read
// (no X server, or the server answers nothing).
using WindowListReader = std::function<bool(QList<ScreenWindowDescription> &frontToBack)>;
bool readWindowList(QList<ScreenWindowDescription> &frontToBack);
// Replaces the X server's list (tests); an empty reader restores it.
void setWindowListReader(WindowListReader reader);

// Whether the X server offers Composite, so that a window's own picture can be had.
bool hasComposite();
// Whether a compositing manager runs (an owner of _NET_WM_CM_S<screen>), so that a
// translucent window shows what lies under it; true outside X11, where there is
// nothing to ask.
bool hasCompositingManager();
// The picture of the window's frame (its bounds) through Composite, covered parts
// included where the server keeps them; premultiplied ARGB32. Null when the window
// is gone or the server refuses.
QImage grabWindow(quint32 id);

// Whether a mouse button is held down now, anywhere on the screen; false outside X11.
bool pointerButtonsHeld();

// Before the overlay is mapped: on every desktop. After: above every other window and
// full screen, so that it covers panels. Nothing outside X11.
void prepareOverlay(QWidget *overlay);
void raiseOverlay(QWidget *overlay);

} // namespace ScreenCaptureX11

/*
 * Supplies the capture tools with display pictures, window descriptions and window pictures, and
 * asks the window manager to place the overlay. Display requests go through displaySource(), which
 * yields the source that was set or else Qt's screens. Window requests share one lazily opened xcb
 * connection, and each public function checks that connection, or the EWMH data built on it,
 * before use and falls back to a fixed answer without it. A window is first traced to its
 * top-level frame, since bounds and pictures are taken from the frame while type and class are
 * read from the client.
 */
#include "ScreenCaptureX11.h"

#include "CoColorPicker.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <xcb/composite.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// xcb hands out replies and errors as malloc'ed blocks, so they must go back through free() and
// not delete. A null reply is held as an empty pointer, which is why callers test the Reply itself
// for failure.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Qt's screens: QScreen::grabWindow of the root window takes coordinates relative to
// the screen and gives pixels at the screen's density.
class QtDisplaySource : public ScreenCaptureX11::DisplaySource
{
public:
    QList<ScreenCaptureX11::Display> displays() override
    {
        QList<ScreenCaptureX11::Display> list;
        for (QScreen *screen : QGuiApplication::screens())
            list.append({ screen->geometry(), screen->devicePixelRatio() });
        return list;
    }
    QImage grab(int index, const QRect &part) override
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // The screen list is read anew on each call, so an index taken from an earlier displays()
        // may no longer exist if a screen was unplugged. Such an index gives a null image.
        if (index < 0 || index >= screens.size() || part.isEmpty())
            return QImage();
        QScreen *screen = screens.at(index);
        // Moves part from global points to the screen's own: with a screen at (1920, 0), a part
        // starting at (2000, 100) is grabbed from (80, 100).
        const QPoint local = part.topLeft() - screen->geometry().topLeft();
        return screen->grabWindow(0, local.x(), local.y(), part.width(), part.height()).toImage();
    }
};

// The colour button's picker freezes every display whole when it opens.
class ColorButtonSource : public CoColorPickerScreenSource
{
public:
    QList<Screen> grab() override
    {
        QList<Screen> screens;
        // The list and the pictures come from the same current source, and
        // ScreenCaptureX11::displays() keeps the source's order, so i names the same display in
        // both calls.
        const QList<ScreenCaptureX11::Display> displays = ScreenCaptureX11::displays();
        for (int i = 0; i < displays.size(); ++i) {
            Screen screen;
            screen.geometry = displays.at(i).geometry;
            screen.scale = displays.at(i).scale;
            screen.image = ScreenCaptureX11::displaySource()->grab(i, screen.geometry);
            screens << screen;
        }
        return screens;
    }
};

// Null selects Qt's screens. The pointer is only borrowed: nothing here deletes it, so the source
// has to live until another one is set.
ScreenCaptureX11::DisplaySource *gSource = nullptr;
ScreenCaptureX11::WindowListReader gReader;

// Our own connection to the display Qt shows on, opened on first use and kept; the
// window ids are the server's, so they match Qt's windows.
class XConnection
{
public:
    static XConnection &instance()
    {
        static XConnection connection;
        return connection;
    }
    ~XConnection()
    {
        if (mEwmhReady)
            xcb_ewmh_connection_wipe(&mEwmh);
        if (mConnection)
            xcb_disconnect(mConnection);
    }

    xcb_connection_t *connection() { return mConnection; }
    xcb_window_t root() const { return mRoot; }
    // Null until the EWMH atoms have been read, so callers use this one test for both a missing
    // connection and a failed setup.
    xcb_ewmh_connection_t *ewmh() { return mEwmhReady ? &mEwmh : nullptr; }
    bool hasComposite() const { return mComposite; }
    xcb_atom_t opacityAtom() const { return mOpacity; }
    xcb_atom_t compositingManagerAtom() const { return mCompositingManager; }

private:
    XConnection()
    {
        // On another Qt platform mConnection stays null, which is what the public functions test
        // for.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        int screenNumber = 0;
        mConnection = xcb_connect(nullptr, &screenNumber);
        // xcb_connect reports failure through an error state on the object it returns, and that
        // object still has to be disconnected.
        if (!mConnection || xcb_connection_has_error(mConnection)) {
            if (mConnection)
                xcb_disconnect(mConnection);
            mConnection = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
        // Walks to the screen that the display name selected. If the server lists fewer screens
        // than that, rem reaches 0 and the connection is given up, because without a root window
        // no query here can work.
        for (int i = 0; it.rem && i < screenNumber; ++i)
            xcb_screen_next(&it);
        if (!it.rem) {
            xcb_disconnect(mConnection);
            mConnection = nullptr;
            return;
        }
        mRoot = it.data->root;
        // A compositing manager owns this selection of its screen.
        const QByteArray manager = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
        // The name ends in the screen number, such as _NET_WM_CM_S0 for screen 0. The atom is
        // created if it does not exist yet, so a compositing manager that starts later is found
        // under the same atom.
        Reply<xcb_intern_atom_reply_t> managerAtom(xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(manager.size()), manager.constData()), nullptr));
        mCompositingManager = managerAtom ? managerAtom->atom : xcb_atom_t(XCB_ATOM_NONE);
        mEwmhReady = xcb_ewmh_init_atoms_replies(&mEwmh, xcb_ewmh_init_atoms(mConnection, &mEwmh), nullptr);
        // An array and not a pointer, so that sizeof gives the length; the 1 taken off is the
        // terminating zero, which is not part of an atom's name.
        const char name[] = "_NET_WM_WINDOW_OPACITY";
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, sizeof name - 1, name), nullptr));
        mOpacity = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(mConnection, &xcb_composite_id);
        // Composite requests may be sent only if the server has the extension, so mComposite stays
        // false without it and grabWindow stops early.
        if (ext && ext->present) {
            Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
                mConnection, xcb_composite_query_version(mConnection, 0, 2), nullptr));
            // Naming a window's pixmap needs version 0.2.
            mComposite = version && (version->major_version > 0 || version->minor_version >= 2);
        }
    }

    xcb_connection_t *mConnection = nullptr;
    xcb_window_t mRoot = XCB_WINDOW_NONE;
    xcb_ewmh_connection_t mEwmh {};
    bool mEwmhReady = false;
    bool mComposite = false;
    xcb_atom_t mOpacity = XCB_ATOM_NONE;
    xcb_atom_t mCompositingManager = XCB_ATOM_NONE;
};

// The child of the root that holds window: its frame under a window manager, the
// window itself without one.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    // Bounded: a chain of reparentings is short, a broken reply must not loop.
    for (int depth = 0; depth < 32; ++depth) {
        // Climbs one parent per round. For a client inside frame F, the first round finds F as the
        // parent and moves to it, and the second finds the root above F and returns F. A window
        // destroyed on the way gives no reply and ends in XCB_WINDOW_NONE.
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// TypeUnset means that the property is missing, empty or unreadable; TypeOther means that types
// are listed but none of them is known here. A list of an unknown type followed by DIALOG gives
// TypeDialog, because unknown entries are passed over.
ScreenWindowDescription::Type typeOf(XConnection &x, xcb_window_t window)
{
    xcb_ewmh_connection_t *ewmh = x.ewmh();
    if (!ewmh)
        return ScreenWindowDescription::TypeUnset;
    xcb_ewmh_get_atoms_reply_t types;
    if (!xcb_ewmh_get_wm_window_type_reply(ewmh, xcb_ewmh_get_wm_window_type(ewmh, window), &types, nullptr))
        return ScreenWindowDescription::TypeUnset;
    ScreenWindowDescription::Type type
        = types.atoms_len ? ScreenWindowDescription::TypeOther : ScreenWindowDescription::TypeUnset;
    // The list is in order of preference: the first type known here decides.
    for (uint32_t i = 0; i < types.atoms_len; ++i) {
        const xcb_atom_t atom = types.atoms[i];
        if (atom == ewmh->_NET_WM_WINDOW_TYPE_NORMAL)
            type = ScreenWindowDescription::TypeNormal;
        else if (atom == ewmh->_NET_WM_WINDOW_TYPE_DIALOG)
            type = ScreenWindowDescription::TypeDialog;
        else if (atom == ewmh->_NET_WM_WINDOW_TYPE_DOCK)
            type = ScreenWindowDescription::TypeDock;
        else if (atom == ewmh->_NET_WM_WINDOW_TYPE_DESKTOP)
            type = ScreenWindowDescription::TypeDesktop;
        else
            continue;
        break;
    }
    // The atoms point into the reply held by types, so it is released only after the loop is done
    // with them.
    xcb_ewmh_get_atoms_reply_wipe(&types);
    return type;
}

// Writes value only on success; describe relies on that to keep its default of full opacity when
// neither window has the property.
bool cardinalProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t atom, quint32 &value)
{
    if (atom == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A property of another type comes back with no data, so the length test rejects it as well as
    // an absent one. The single 32-bit unit asked for is 4 bytes.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    std::memcpy(&value, xcb_get_property_value(reply.get()), 4);
    return true;
}

QString classOf(xcb_connection_t *c, xcb_window_t window)
{
    // The length counts 32-bit units, so at most 1024 bytes are read.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply || reply->format != 8)
        return QString();
    // "instance\0class\0": the class is the second string.
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty part, and index 1 is the class. A
    // value without a zero byte gives a single part and so an empty class.
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() > 1 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

// The description of one listed window; false when it is gone or not viewable.
bool describe(XConnection &x, xcb_window_t window, ScreenWindowDescription &out)
{
    xcb_connection_t *c = x.connection();
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a client whose frame is
    // unmapped drops out too.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const xcb_window_t frame = topLevelOf(c, x.root(), window);
    if (frame == XCB_WINDOW_NONE)
        return false;
    // The frame is a child of the root, so its x and y are already root coordinates. For the
    // client they would be relative to its frame.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    if (!geometry)
        return false;
    // X gives the position of the border's outer corner but a size without the border. A width of
    // 200 with a border of 2 therefore makes bounds 204 wide.
    const int border = geometry->border_width;
    out.id = window;
    out.bounds = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    out.overrideRedirect = attributes->override_redirect;
    out.type = typeOf(x, window);
    out.className = classOf(c, window);
    quint32 opacity = 0xffffffffu;
    // Window managers copy the client's opacity to the frame; either may hold it.
    if (!cardinalProperty(c, window, x.opacityAtom(), opacity) && frame != window)
        cardinalProperty(c, frame, x.opacityAtom(), opacity);
    out.opacity = opacity;
    return true;
}

// Collects ids from the bottom of the stack to the top, then describes them in reverse. A window
// that vanishes between the two steps is left out and does not fail the whole list; false is
// returned only when there is no connection or the fallback query gets no reply.
bool readServerWindowList(QList<ScreenWindowDescription> &frontToBack)
{
    XConnection &x = XConnection::instance();
    xcb_connection_t *c = x.connection();
    if (!c)
        return false;
    QVector<xcb_window_t> bottomToTop;
    if (xcb_ewmh_connection_t *ewmh = x.ewmh()) {
        xcb_ewmh_get_windows_reply_t clients;
        if (xcb_ewmh_get_client_list_stacking_reply(
                ewmh, xcb_ewmh_get_client_list_stacking(ewmh, 0), &clients, nullptr)) {
            for (uint32_t i = 0; i < clients.windows_len; ++i)
                bottomToTop.append(clients.windows[i]);
            xcb_ewmh_get_windows_reply_wipe(&clients);
        }
    }
    // Also reached when the window manager's list was read but is empty.
    if (bottomToTop.isEmpty()) {
        // No window manager keeps the list: the root's children in stacking order.
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
        if (!tree)
            return false;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            bottomToTop.append(children[i]);
    }
    // Cleared only once a list has been obtained, so a failed read leaves the caller's list as it
    // was.
    frontToBack.clear();
    for (int i = bottomToTop.size() - 1; i >= 0; --i) {
        ScreenWindowDescription window;
        if (describe(x, bottomToTop.at(i), window))
            frontToBack.append(window);
    }
    return true;
}

// A Z-format reply of depth 24 or 32 at 32 bits per pixel as premultiplied ARGB32.
QImage imageFromReply(xcb_get_image_reply_t *reply, int width, int height)
{
    if (!reply || (reply->depth != 24 && reply->depth != 32))
        return QImage();
    const int length = xcb_get_image_data_length(reply);
    // The rows are read below as exactly width * 4 bytes, so any other length, from padding or
    // another pixel size, is turned down. The product is formed in 64 bits so that large sizes
    // cannot overflow an int.
    if (qint64(length) != qint64(width) * height * 4)
        return QImage();
    const QImage view(xcb_get_image_data(reply), width, height, width * 4,
        reply->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Sends the five data words as a client message about window, but addressed to the root. The two
// substructure masks are what deliver it to the window manager, which listens there for such
// requests. The event is only queued: the caller has to flush.
void sendState(XConnection &x, xcb_window_t window, xcb_atom_t type, const quint32 data[5])
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data, 5 * sizeof(quint32));
    xcb_send_event(x.connection(), 0, x.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
}

} // namespace

namespace ScreenCaptureX11
{

DisplaySource::~DisplaySource() = default;

DisplaySource *displaySource()
{
    // Built on the first call and kept, so the returned pointer remains usable and
    // setDisplaySource(nullptr) needs nothing to be rebuilt.
    static QtDisplaySource qtScreens;
    return gSource ? gSource : &qtScreens;
}

void setDisplaySource(DisplaySource *source)
{
    gSource = source;
}

QList<Display> displays()
{
    QList<Display> list = displaySource()->displays();
    // Written as a negated comparison so that a NaN scale, which fails every comparison, also
    // becomes 1.
    for (Display &display : list)
        if (!(display.scale >= 1.0))
            display.scale = 1.0;
    return list;
}

void registerColorButtonSource()
{
    // Registers a factory and not an object: each ColorButtonSource asks for the current display
    // source when it grabs, so a later setDisplaySource applies to the colour picker too.
    CoColorPicker::setDefaultScreenSource([] { return std::make_unique<ColorButtonSource>(); });
}

bool readWindowList(QList<ScreenWindowDescription> &frontToBack)
{
    // A set reader replaces the server entirely; if it returns false, that is the answer and the X
    // server is not tried.
    if (gReader)
        return gReader(frontToBack);
    return readServerWindowList(frontToBack);
}

void setWindowListReader(WindowListReader reader)
{
    gReader = std::move(reader);
}

bool hasComposite()
{
    XConnection &x = XConnection::instance();
    return x.connection() && x.hasComposite();
}

// The owner is queried on every call and not remembered, so a compositing manager that starts or
// quits during the session is noticed.
bool hasCompositingManager()
{
    XConnection &x = XConnection::instance();
    xcb_connection_t *c = x.connection();
    if (!c)
        return true;
    if (x.compositingManagerAtom() == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, x.compositingManagerAtom()), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// Redirects the frame, names its off-screen pixmap, reads that pixmap and then undoes both steps.
// The checked requests wait for the server's verdict, so each later step knows whether the earlier
// one took effect. A failure at any stage leaves the image null.
QImage grabWindow(quint32 id)
{
    XConnection &x = XConnection::instance();
    xcb_connection_t *c = x.connection();
    if (!c || !x.hasComposite())
        return QImage();
    const xcb_window_t frame = topLevelOf(c, x.root(), id);
    if (frame == XCB_WINDOW_NONE)
        return QImage();
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    if (!geometry)
        return QImage();
    // The pixmap of a redirected window includes its border, so the size has to count the border
    // on both sides, as describe does for bounds.
    const int width = geometry->width + 2 * geometry->border_width;
    const int height = geometry->height + 2 * geometry->border_width;
    // Redirected for the grab only; under a compositing manager the window is already
    // redirected and the automatic redirection of ours is refused, which is harmless.
    Reply<xcb_generic_error_t> redirectError(xcb_request_check(
        c, xcb_composite_redirect_window_checked(c, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
    // Remembers whether this call made the redirection, because only then is there one of its own
    // to take back at the end.
    const bool redirected = !redirectError;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    Reply<xcb_generic_error_t> nameError(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, frame, pixmap)));
    QImage image;
    // If naming failed, the id refers to no pixmap, so there is nothing to read or free.
    if (!nameError) {
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, width, height, ~0u), nullptr));
        image = imageFromReply(reply.get(), width, height);
        // A named pixmap outlives the redirection, so it has to be freed explicitly or the server
        // would keep its memory.
        xcb_free_pixmap(c, pixmap);
    }
    if (redirected)
        xcb_composite_unredirect_window(c, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // Freeing and unredirecting have no reply to wait for, so they could sit in xcb's buffer until
    // some later call without this.
    xcb_flush(c);
    return image;
}

bool pointerButtonsHeld()
{
    XConnection &x = XConnection::instance();
    xcb_connection_t *c = x.connection();
    if (!c)
        return false;
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, x.root()), nullptr));
    // The mask also carries modifier keys, so it is cut down to the button bits: Shift alone sets
    // 0x1, which lies outside 0x1f00 and counts as nothing held.
    constexpr uint16_t buttons
        = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    return pointer && (pointer->mask & buttons);
}

// Writes the desktop property directly, which is the way for a window not yet mapped. Once it is
// mapped the window manager owns that state, and raiseOverlay has to send a request instead.
// winId() creates the native window if there is none yet.
void prepareOverlay(QWidget *overlay)
{
    XConnection &x = XConnection::instance();
    xcb_ewmh_connection_t *ewmh = x.ewmh();
    if (!ewmh)
        return;
    // On every desktop: set before the window is mapped, so the window manager reads it.
    xcb_ewmh_set_wm_desktop(ewmh, xcb_window_t(overlay->winId()), 0xffffffffu);
    xcb_flush(x.connection());
}

void raiseOverlay(QWidget *overlay)
{
    XConnection &x = XConnection::instance();
    xcb_ewmh_connection_t *ewmh = x.ewmh();
    if (!ewmh || !overlay->isVisible())
        return;
    // A mapped window asks the window manager through the root window.
    const xcb_window_t window = xcb_window_t(overlay->winId());
    // The action comes first, then the two states to change in a single message, then 1 to mark
    // the request as coming from a normal application.
    const quint32 state[5]
        = { XCB_EWMH_WM_STATE_ADD, ewmh->_NET_WM_STATE_ABOVE, ewmh->_NET_WM_STATE_FULLSCREEN, 1, 0 };
    sendState(x, window, ewmh->_NET_WM_STATE, state);
    // 0xffffffff stands for all desktops, as in prepareOverlay, and the 1 after it is again the
    // source of the request.
    const quint32 desktop[5] = { 0xffffffffu, 1, 0, 0, 0 };
    sendState(x, window, ewmh->_NET_WM_DESKTOP, desktop);
    xcb_flush(x.connection());
}

} // namespace ScreenCaptureX11

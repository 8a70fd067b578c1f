#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

struct ScreenWindowDescription;

// One window that a capture can pick: its id, owner (the class of WM_CLASS) and the
// bounds of its frame in global points.
struct WindowInfo {
    int number = 0;
    QString ownerName;
    QRect bounds;
};

// Appends the window to list when it counts for a window capture: a normal or dialog
// window (or one without a type) that is not override-redirect, fully opaque and not
// one of the capture overlays.
void appendWindowInfo(QList<WindowInfo> &list, const ScreenWindowDescription &window);
// The front-most window that counts whose bounds hold point (edges included); false
// when there is none or the window list cannot be read.
bool findWindowAtPoint(const QPoint &point, WindowInfo &info);

// The translucent overlay that covers one screen while the user clicks a window or
// drags a rectangle (without a compositing manager it shows a picture of the screen
// taken as it opens); also the home of the capture tools' grabbing operations. All
// rectangles are global points with inclusive edges unless said otherwise.
class ScreenCaptureFullScreen : public QWidget
{
    Q_OBJECT

public:
    enum Mode { WindowMode = 0, RegionMode = 1 };

    ScreenCaptureFullScreen();
    ~ScreenCaptureFullScreen() override;

    void setMode(Mode mode);
    Mode mode() const { return mMode; }
    // The overlay covers display i of the screen layer.
    void setScreen(int i);
    QRect screenGeometry() const { return mScreenGeometry; }
    // The press point and current point of a drag in overlay coordinates, not normalised.
    QRect selection() const { return mSelection; }
    // The rectangle the drag covers, in overlay coordinates: from the nearer corner, as
    // wide and high as the pointer moved (a drag from x 100 to x 500 is 400 pixels
    // wide), at least one pixel each way, so that a click is 1 x 1. It is what shows
    // undimmed and what is captured. Null before a press.
    QRect selectedRect() const;

    // Whether the X window is one of the overlays (they never count as windows).
    static bool isOverlayWindow(quint32 id);

    // The geometry of the display that holds the widget (its centre; the first
    // display when none does); invalid when there is no display.
    static QRect screenRectOfWidget(QWidget *w);
    static bool mapFullScreenWidgetPointToScreenPoint(QWidget *w, const QPoint &p, QPoint &out);
    static bool mapFullScreenWidgetRectToScreenRect(QWidget *w, const QRect &r, QRect &out);
    // The picture of a rectangle across displays at the density of the least dense one
    // it touches; parts off every display are transparent. Null for an empty rect.
    static QImage captureRect(const QRect &rect);
    // The displays that rect touches and the smallest of their scales (1 when it
    // touches none); false when there is no display at all.
    static bool scaleOfRect(const QRect &rect, QList<int> &touched, qreal &scale);
    enum ReduceMode { TruncateReduced, RoundReduced };
    // Draws each touched display's part of rect into image, whose pixels stand for
    // rect at scale; parts of denser displays are reduced to it, their sizes truncated
    // or rounded. What no display gives stays as image had it.
    static void drawDisplayParts(
        QImage &image, const QRect &rect, const QList<int> &touched, qreal scale, ReduceMode mode);
    static bool canCaptureWindow(const QPoint &point);
    // The picture of the window under point; rect receives its bounds (untouched when
    // no window is there).
    static QImage captureWindow(const QPoint &point, QRect &rect);

Q_SIGNALS:
    void visibilityChanged(bool visible);
    void captureRegionRequested(QRect rect);
    void windowCaptureRequested(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onShow();
    void onHide();

    Mode mMode = WindowMode;
    QRect mSelection;
    // Whether a press began a selection since the mode was set.
    bool mSelecting = false;
    QRect mScreenGeometry;
    bool mPressed = false;
    // The screen as it was when the overlay opened, painted under the dimming where
    // no compositing manager lets the translucent overlay show it; null otherwise.
    QImage mFrozen;
};

/*
 * Plots the four channels of a curve and lets the user edit the points of the current one by
 * mouse, shortcut, undo and redo. Levels 0 to 255 and plot pixels are converted into each other by
 * the log2phy and phy2log methods, with y turned over. A press sets the held point apart from
 * mOtherPoints, each move rebuilds the channel from the two, and the release records a single
 * history step. Changes to the points are announced by curveChanged(), the undo and redo counts by
 * curveStateChanged(). Curves are also read from .acv files, chosen in a dialog or dropped on the
 * plot.
 */
#include "EditorCurveFrame.h"

#include "CoFileChooser.h"
#include "CoHeldButtons.h"
#include "CoSaveFailure.h"
#include "CoStandardPaths.h"
#include "CoToast.h"
#include "FS.h"
#include "MathUtil.h"
#include "SaveUtils.h"
#include "SplineInterpolator.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QShortcut>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The plot's distance from the contents on every side, and its drawing size.
constexpr int kCurvePlotInset = 12;
constexpr int kCurvePlotSize = 256;
// A press or hover within this many pixels of a point takes that point.
constexpr float kCurveHitStart = 12.0f;
constexpr float kCurveHitRadius = 11.0f;
const char *const kCurveActionProperty = "_action";
const QString kCurveFilter = QStringLiteral("Curves (*.acv)");

const QColor &curveChannelColor(int channel)
{
    // Channel 0 is grey, 1 to 3 are red, green and blue; an index outside that range is bounded
    // rather than read past the array.
    static const QColor colors[4] = {QColor(128, 128, 128), QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    return colors[qBound(0, channel, 3)];
}

// The local regular file of url when its suffix is exactly "acv", else empty.
QString curveFileOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile() || info.suffix() != QLatin1String("acv"))
        return QString();
    return info.absoluteFilePath();
}

// Takes the first URL that qualifies and ignores the rest. The drag enter and the drop both ask
// here, so they judge the data by the same rule.
QString firstCurveFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl &url : data->urls()) {
        const QString path = curveFileOfUrl(url);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// A copy of curve with exactly four channels: the ones it has, identity for the rest.
Curve fourCurveChannels(const Curve &curve)
{
    if (curve.channelCount() == 4)
        return curve;
    Curve full;
    for (int c = 0; c < 4 && c < curve.channelCount(); ++c)
        *full.channel(c) = *curve.channel(c);
    return full;
}

} // namespace

EditorCurveFrame::EditorCurveFrame(QWidget *parent) : QFrame(parent)
{
    // Without tracking, move events arrive only while a button is held, and points would not light
    // up under a hovering pointer.
    setMouseTracking(true);
    setMinimumSize(sizeHint());
    setAcceptDrops(true);
    // A drag still held when the photo is closed or the program quits ends as its
    // release would, its step recorded.
    new CoHeldButtons(this);
    const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_Backspace), QKeySequence(Qt::Key_Delete),
                                 QKeySequence(Qt::Key_Backspace)};
    // The window context lets the keys work while the focus is on another widget of the same
    // window. The property is what onShortcutActivated() checks on its sender.
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WindowShortcut);
        shortcut->setProperty(kCurveActionProperty, QStringLiteral("delete"));
        connect(shortcut, &QShortcut::activated, this, &EditorCurveFrame::onShortcutActivated);
    }
    _resetHistories();
}

EditorCurveFrame::~EditorCurveFrame() = default;

QSize EditorCurveFrame::sizeHint() const
{
    const QMargins m = contentsMargins();
    // 280 is the drawing size 256 plus an inset of 12 on both sides, so at this size one level
    // takes exactly one pixel.
    return QSize(280 + m.left() + m.right(), 280 + m.top() + m.bottom());
}

void EditorCurveFrame::setChannel(int channel)
{
    // The histories and _current() are indexed by mChannel without a further check, so it must
    // stay within 0 to 3.
    if (channel < 0 || channel > 3)
        return;
    mChannel = channel;
    // The highlight and the points set aside by a press belong to the old channel; a drag carried
    // on would write them into the new one.
    _dropState();
    update();
    emitStateChanged();
}

void EditorCurveFrame::emitStateChanged()
{
    const EditorChannelHistory<Curve::Channel> &h = mHistory[mChannel];
    // The last argument speaks of the current channel only, whereas isModified() looks at the
    // whole curve.
    emit curveStateChanged(mChannel, h.undoCount(), h.redoCount(), !_current().isIdentity());
}

void EditorCurveFrame::reset()
{
    _current().reset();
    // A reset is a history step like any other edit, so undo brings the points back.
    addHistory();
    update();
    emit curveChanged();
}

void EditorCurveFrame::undo()
{
    _step(-1);
}

void EditorCurveFrame::redo()
{
    _step(1);
}

void EditorCurveFrame::_step(int delta)
{
    // A step that the history refuses changes nothing and sends no signal.
    if (!mHistory[mChannel].step(delta, _current()))
        return;
    update();
    emit curveChanged();
    emitStateChanged();
}

void EditorCurveFrame::setCurve(const Curve &curve)
{
    // Replaces the curve silently: no signal is sent and the histories stay as they are.
    mCurve = fourCurveChannels(curve);
    update();
}

Lut EditorCurveFrame::lut() const
{
    return mCurve.toLut(1.0);
}

bool EditorCurveFrame::isModified() const
{
    return !mCurve.isIdentity();
}

void EditorCurveFrame::clear()
{
    // Resets all four channels but sends only the state signal, not curveChanged(). The channel is
    // set to 0 before that signal because the signal reports the current one.
    mCurve.reset();
    _resetHistories();
    mChannel = 0;
    _dropState();
    update();
    emitStateChanged();
}

int EditorCurveFrame::_plotWidth() const
{
    // Never negative; a result of 0 means there is no plot, which callers must rule out before
    // dividing by it.
    return std::max(0, contentsRect().width() - 2 * kCurvePlotInset);
}

int EditorCurveFrame::_plotHeight() const
{
    return std::max(0, contentsRect().height() - 2 * kCurvePlotInset);
}

QPoint EditorCurveFrame::_plotPosition(const QPoint &widgetPosition) const
{
    return widgetPosition - contentsRect().topLeft() - QPoint(kCurvePlotInset, kCurvePlotInset);
}

float EditorCurveFrame::log2phyX(int value) const
{
    return float(_plotWidth()) * float(value) / float(kCurvePlotSize);
}

float EditorCurveFrame::log2phyY(int value) const
{
    // Widget y grows downwards while levels grow upwards, so level 0 lies on the bottom edge.
    const float h = float(_plotHeight());
    return h - h * float(value) / float(kCurvePlotSize);
}

int EditorCurveFrame::phy2logX(int x) const
{
    const int w = _plotWidth();
    if (w <= 0)
        return 0;
    // In a plot 512 wide, x = 100 gives level 50. The right edge x = 512 would give 256, and a
    // drag may leave the plot altogether, so the result is bounded to 0 to 255.
    return qBound(0, MathUtil::neari(double(float(kCurvePlotSize) * float(x) / float(w))), 255);
}

int EditorCurveFrame::phy2logY(int y) const
{
    const int h = _plotHeight();
    if (h <= 0)
        return 0;
    // In a plot 512 high, y = 128 gives 256 * 384 / 512 = level 192.
    return qBound(0, MathUtil::neari(double(float(kCurvePlotSize) * float(h - y) / float(h))), 255);
}

int EditorCurveFrame::nearPoint(int x, int y) const
{
    const Curve::Channel *channel = mCurve.channel(mChannel);
    if (!channel)
        return -1;
    // Points are compared at the rounded pixels they are drawn near. The strict comparison lets
    // the lower level win when two points are equally far away.
    int best = -1;
    float bestDistance = kCurveHitStart;
    for (auto it = channel->points.cbegin(); it != channel->points.cend(); ++it) {
        const float px = float(MathUtil::neari(double(log2phyX(it.key()))));
        const float py = float(MathUtil::neari(double(log2phyY(it.value()))));
        const float dx = px - float(x);
        const float dy = py - float(y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = it.key();
        }
    }
    // The search starts from a distance of 12 but accepts only up to 11: a point 11 pixels away is
    // taken, one at 11.5 is not. The result is the point's level, its key in the map, or -1.
    return best >= 0 && bestDistance <= kCurveHitRadius ? best : -1;
}

void EditorCurveFrame::addHistory()
{
    // Must be called after an edit, since the history stores the channel as the edit left it. When
    // nothing is recorded the counts have not changed and no signal is needed.
    if (mHistory[mChannel].record(_current()))
        emitStateChanged();
}

void EditorCurveFrame::saveCurve()
{
    if (mLastFolder.isEmpty())
        mLastFolder = CoStandardPaths::pictures();
    // A name typed without ".acv" gets it, and an existing file is replaced only
    // when the user agrees.
    SaveUtils::SaveDialogRequest request;
    request.parent = this;
    request.path = mLastFolder;
    request.filter = kCurveFilter;
    request.selectedFilter = kCurveFilter;
    request.defaultSuffix = QStringLiteral("acv");
    const QString path = SaveUtils::getSaveFileName(request);
    // A cancelled dialog leaves the remembered folder alone.
    if (path.isEmpty())
        return;
    mLastFolder = QFileInfo(path).absolutePath();
    FS::clearWriteFailure();
    const bool saved = mCurve.toAcvFile(path);
    _showToast(saved ? tr("msg/saved") : CoSaveFailure::failureText(path, tr("msg/failedtosave")));
}

void EditorCurveFrame::loadCurve()
{
    if (mLastFolder.isEmpty())
        mLastFolder = CoStandardPaths::pictures();
    QString selected = kCurveFilter;
    const QString path = CoFileChooser::getOpenFileName(this, QString(), mLastFolder, kCurveFilter, &selected);
    if (path.isEmpty())
        return;
    mLastFolder = QFileInfo(path).absolutePath();
    // Read aside: a failed read resets the curve it reads into, and the edited one
    // must stay as the plot and the host show it.
    Curve loaded;
    if (!loaded.fromAcvFile(path)) {
        _showToast(tr("msg/failedtoload"));
        return;
    }
    mCurve = loaded;
    update();
    emit curveChanged();
    emitStateChanged();
}

void EditorCurveFrame::onShortcutActivated()
{
    const QObject *source = sender();
    if (!source || source->property(kCurveActionProperty).toString() != QLatin1String("delete"))
        return;
    Curve::Channel &channel = _current();
    // The highlight can be out of date, as an undo replaces the points without clearing it, so the
    // key is looked up before use.
    if (mHighlight < 0 || channel.points.size() <= 2 || !channel.points.contains(mHighlight))
        return;
    // The map is sorted by level, so these are the two ends of the curve, which cannot be deleted.
    if (mHighlight == channel.points.firstKey() || mHighlight == channel.points.lastKey())
        return;
    channel.points.remove(mHighlight);
    addHistory();
    mHighlight = -1;
    update();
    emit curveChanged();
}

void EditorCurveFrame::mousePressEvent(QMouseEvent *event)
{
    const int w = _plotWidth();
    const int h = _plotHeight();
    if (w <= 0 || h <= 0)
        return;
    const QPoint p = _plotPosition(event->pos());
    const int lx = phy2logX(p.x());
    const int ly = phy2logY(p.y());
    Curve::Channel &channel = _current();
    int key = nearPoint(p.x(), p.y());
    if (key < 0) {
        // An empty spot at a level that has a point moves that point: one point per level.
        key = lx;
        // The order matters: mOtherPoints is copied between the removal and the insertion, so it
        // never holds the grabbed point.
        channel.points.remove(key);
        mOtherPoints = channel.points;
        channel.points.insert(key, ly);
        emit curveChanged();
    } else {
        mOtherPoints = channel.points;
        mOtherPoints.remove(key);
    }
    // Keeps the point from jumping sideways to the pointer. In a plot 256 wide, a point at level
    // 100 grabbed at x = 103 gives an offset of 3; moving the pointer to 113 then puts the point
    // at 110, not 113.
    mGrabX = double(float(p.x()) - log2phyX(key));
    mGrabY = double(float(p.y()) - log2phyY(ly));
    // The range is taken once, with the held point in the channel, and bounds the level in every
    // move of this drag.
    channel.findMovableRange(key, mMovableLow, mMovableHigh);
    mLastX = key;
    mLastY = ly;
    mHighlight = key;
    mDragging = true;
    update();
}

void EditorCurveFrame::mouseReleaseEvent(QMouseEvent *)
{
    // A press on a plot without size starts no drag, so its release must not record a step.
    if (!mDragging)
        return;
    mDragging = false;
    addHistory();
}

void EditorCurveFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (_plotWidth() <= 0 || _plotHeight() <= 0)
        return;
    const QPoint p = _plotPosition(event->pos());
    const int x = int(double(p.x()) - mGrabX);
    const int y = int(double(p.y()) - mGrabY);
    if (!mDragging) {
        const int hit = nearPoint(x, y);
        if (hit != mHighlight) {
            mHighlight = hit;
            update();
        }
        return;
    }
    const int lx = phy2logX(x);
    const int ly = phy2logY(y);
    // Several pixels can fall on the same level in a large plot; such moves need neither a repaint
    // nor a signal.
    if (lx == mLastX && ly == mLastY)
        return;
    mLastX = lx;
    mLastY = ly;
    const int key = qBound(mMovableLow, lx, mMovableHigh);
    mHighlight = key;
    // Starting again from the other points keeps the drag from leaving a trail: moving from level
    // 100 to 105 would otherwise leave a point at both.
    QMap<int, int> points = mOtherPoints;
    points.insert(key, ly);
    _current().points = points;
    update();
    emit curveChanged();
}

void EditorCurveFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const int w = _plotWidth();
    const int h = _plotHeight();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect contents = contentsRect();
    painter.translate(contents.left() + kCurvePlotInset, contents.top() + kCurvePlotInset);

    QPen grid(QColor(170, 170, 170, 128));
    grid.setCapStyle(Qt::FlatCap);
    grid.setDashPattern({3, 2});
    painter.setPen(grid);
    painter.setBrush(Qt::NoBrush);
    // The diagonal is where an identity curve would run, as a reference for the eye.
    painter.drawLine(QPointF(0, h), QPointF(w, 0));
    painter.drawRect(QRectF(0, 0, w, h));
    for (int i = 1; i <= 3; ++i) {
        const int x = (i * w) / 4;
        const int y = (i * h) / 4;
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
        painter.drawLine(QPointF(0, y), QPointF(w, y));
    }

    if (w > 0 && h > 0) {
        for (int c = 0; c < 4; ++c) {
            const Curve::Channel *channel = mCurve.channel(c);
            if (!channel)
                continue;
            // The points are scaled to pixels before interpolating, so the spline can be asked
            // once per column. Level 255 falls on w - 1, the last column drawn.
            SplineInterpolator spline;
            for (auto it = channel->points.cbegin(); it != channel->points.cend(); ++it)
                spline.add(double(it.key()) * (w - 1) / 255.0, double(it.value()) * (h - 1) / 255.0);
            QPolygonF line;
            line.reserve(w);
            // A spline can overshoot its points; the bound keeps the line within the plot's
            // height. Subtracting from h turns the curve the right way up.
            for (int x = 0; x < w; ++x)
                line.append(QPointF(x, qBound(0.0, h - spline.interpolate(x), double(h))));
            QColor color = curveChannelColor(c);
            // Channels that are not being edited stay visible but faint.
            color.setAlpha(c == mChannel ? 255 : 64);
            QPen pen(color, 1);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            painter.drawPolyline(line);
        }
    }

    const Curve::Channel *current = mCurve.channel(mChannel);
    if (!current)
        return;
    const QColor &color = curveChannelColor(mChannel);
    for (auto it = current->points.cbegin(); it != current->points.cend(); ++it) {
        // The circle has a radius of 5 pixels, less than the 11 within which a press takes the
        // point, so a near miss still catches it.
        const QRectF circle(log2phyX(it.key()) - 5, log2phyY(it.value()) - 5, 10, 10);
        if (it.key() == mHighlight) {
            painter.setPen(QPen(color, 1));
            painter.setBrush(Qt::white);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
        }
        painter.drawEllipse(circle);
    }
}

void EditorCurveFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // With the action set to copy, a plain accept() keeps it, whatever action the drag source
    // proposed.
    event->setDropAction(Qt::CopyAction);
    if (!firstCurveFile(event->mimeData()).isEmpty())
        event->accept();
    else
        event->ignore();
}

void EditorCurveFrame::dragMoveEvent(QDragMoveEvent *event)
{
    // The data was judged on entering, and any spot of the widget will do for a drop.
    event->accept();
}

void EditorCurveFrame::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void EditorCurveFrame::dropEvent(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString path = firstCurveFile(event->mimeData());
    if (path.isEmpty())
        return;
    // Read aside, so that a file that cannot be read changes nothing.
    Curve loaded;
    if (!loaded.fromAcvFile(path)) {
        _showToast(tr("msg/failedtoload"));
        return;
    }
    mCurve = loaded;
    // A loaded channel can be undone back to the identity, not to what was there.
    for (int c = 0; c < 4; ++c) {
        mHistory[c].clear();
        mHistory[c].record(*mCurve.channel(c));
    }
    update();
    emit curveChanged();
    emitStateChanged();
}

Curve::Channel &EditorCurveFrame::_current()
{
    // Returns a reference into mCurve, so edits through it take effect at once; the channel must
    // exist, which setCurve() ensures by filling up to four.
    return *mCurve.channel(mChannel);
}

void EditorCurveFrame::_resetHistories()
{
    for (EditorChannelHistory<Curve::Channel> &h : mHistory)
        h.clear();
}

void EditorCurveFrame::_dropState()
{
    // Ends a drag without recording a step and opens the movable range to all levels until the
    // next press narrows it.
    mDragging = false;
    mHighlight = -1;
    mMovableLow = 0;
    mMovableHigh = 255;
}

void EditorCurveFrame::_showToast(const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(this), text, true, 0);
}

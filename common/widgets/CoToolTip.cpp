/*
 * Shows one tip window and decides on each request whether to create, reuse, leave or hide it.
 * CoToolTip::showText is the entry; TipLabel::instance is the shared state, set by the label's
 * constructor and cleared by its destructor. The label then ends its own life: two timers and an
 * event filter on the whole application lead to hideTipImmediately, which closes it and schedules
 * its deletion. Between those two steps instance still points to a tip that is no longer visible,
 * so callers test visibility as well as the pointer.
 */
#include "CoToolTip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTimerEvent>
#include <QToolTip>

TipLabel *TipLabel::instance = nullptr;

// ------------------------------------------------------------------ CoToolTip

void CoToolTip::showText(const QPoint &pos, const QString &text, QWidget *w, const QRect &rect, int displayMsec)
{
    TipLabel *tip = TipLabel::instance;
    if (tip && tip->isVisible()) {
        if (text.isEmpty()) {
            tip->hideTip();
            return;
        }
        // tipChanged compares the point with the stored rectangle, which is in the widget's
        // coordinates.
        const QPoint local = w ? w->mapFromGlobal(pos) : pos;
        if (tip->tipChanged(local, text, w)) {
            // The new text comes first because it sets the size that placeTip reads. When nothing
            // changed, this block is skipped and the running timers go on, including a hide
            // already under way.
            tip->reuseTip(text, displayMsec);
            tip->setTipRect(w, rect);
            tip->placeTip(pos, w);
        }
        return;
    }
    if (text.isEmpty())
        return;
    // An invisible tip that still awaits deletion is deleted by this constructor. The widget
    // becomes the parent, so the tip is destroyed with it.
    tip = new TipLabel(text, w, displayMsec);
    tip->setTipRect(w, rect);
    tip->placeTip(pos, w);
    tip->setObjectName(QStringLiteral("qtooltip_label"));
    tip->showNormal();
}

bool CoToolTip::isVisible()
{
    return TipLabel::instance && TipLabel::instance->isVisible();
}

QString CoToolTip::text()
{
    // This can still be the text of a tip that is closed but not yet deleted; isVisible tells the
    // two apart.
    return TipLabel::instance ? TipLabel::instance->text() : QString();
}

// ------------------------------------------------------------------- TipLabel

TipLabel::TipLabel(const QString &text, QWidget *w, int displayMsec)
    : QLabel(w, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    delete instance;
    instance = this;
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setStyleSheet(QStringLiteral("background: %1; color: %2;")
                      .arg(QToolTip::palette().color(QPalette::ToolTipBase).name(),
                           QToolTip::palette().color(QPalette::ToolTipText).name()));
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    // The filter sees the events of every object on the GUI thread while the tip exists, so
    // eventFilter has to stay cheap. Qt drops the filter when the label is destroyed.
    qApp->installEventFilter(this);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);
    // Comes last because the size computed there depends on the font, margin and indent set above.
    reuseTip(text, displayMsec);
}

TipLabel::~TipLabel()
{
    // A tip that is no longer the current one must not clear the pointer to its successor.
    if (instance == this)
        instance = nullptr;
    mHideTimer.stop();
    mExpireTimer.stop();
}

void TipLabel::reuseTip(const QString &text, int displayMsec)
{
    setWordWrap(false);
    setText(text);
    const QFontMetrics metrics(font());
    QSize extra(1, 0);
    // Fonts with a descent of 2 lose the bottom row of their lowest glyphs.
    if (metrics.descent() == 2 && metrics.ascent() > 10)
        extra.rheight() += 1;
    resize(sizeHint() + extra);
    restartExpireTimer(displayMsec);
}

void TipLabel::restartExpireTimer(int displayMsec)
{
    // A text of 150 characters without a display time stays 10000 + 40 * 50 = 12000 ms.
    mExpireTime = displayMsec > 0 ? displayMsec : 10000 + 40 * std::max(0, text().length() - 100);
    mExpireTimer.start(mExpireTime, this);
    // Cancels a pending hide, so a tip given a new text within the 300 ms stays on screen.
    mHideTimer.stop();
}

void TipLabel::hideTip()
{
    // Repeated calls do not push the hide back; the 300 ms run from the first one.
    if (!mHideTimer.isActive())
        mHideTimer.start(300, this);
}

void TipLabel::hideTipImmediately()
{
    close();
    // Deletion is deferred because this runs inside the label's own timerEvent and eventFilter.
    // close() sends a Close event that reaches the filter and enters this method again; the nested
    // close returns at once and a second deleteLater does no harm.
    deleteLater();
}

void TipLabel::setTipRect(QWidget *w, const QRect &rect)
{
    // A rectangle without a widget has no coordinate system; the call is refused and the earlier
    // widget and rectangle stay.
    if (!rect.isNull() && !w) {
        qWarning("ToolTip::setTipRect: Cannot pass null widget if rect is set");
        return;
    }
    mWidget = w;
    mRect = rect;
}

QScreen *TipLabel::getTipScreen(const QPoint &pos, QWidget *w)
{
    if (QScreen *screen = QGuiApplication::screenAt(pos))
        return screen;
    if (w && w->screen())
        return w->screen();
    return QGuiApplication::primaryScreen();
}

// Puts the tip below and right of the point and flips it to the other side where it would cross an
// edge. On a 1920 by 1080 screen at the origin, a 200 by 30 tip for (1850, 1060) would start at
// (1852, 1076); it crosses both edges and goes to (1648, 1022). The remaining checks push a tip
// back that does not fit after the flip.
void TipLabel::placeTip(const QPoint &pos, QWidget *w)
{
    QScreen *screen = getTipScreen(pos, w);
    const QRect area = screen ? screen->geometry() : QRect(pos, QSize(1, 1));
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    const int tw = width();
    const int th = height();
    int x = pos.x() + 2;
    int y = pos.y() + 16;
    if (x + tw > right)
        x = pos.x() - 2 - tw;
    if (y + th > bottom)
        y = pos.y() - 8 - th;
    if (y < area.y())
        y = area.y();
    if (x + tw > right)
        x = right - tw;
    if (x < area.x())
        x = area.x();
    if (y + th > bottom)
        y = bottom - th;
    move(x, y);
}

bool TipLabel::tipChanged(const QPoint &pos, const QString &text, QObject *o) const
{
    if (text != this->text() || o != mWidget.data())
        return true;
    // With the same text and widget, the tip moves only once the point leaves the rectangle;
    // without a rectangle it stays where it first appeared.
    if (!mRect.isNull())
        return !mRect.contains(pos);
    return false;
}

bool TipLabel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Close:
        hideTipImmediately();
        break;
    case QEvent::Leave:
        hideTip();
        break;
    case QEvent::MouseMove:
        // Other widgets' positions are in their own coordinates and cannot be compared with mRect.
        // Moving back inside does not cancel a hide that has started.
        if (watched == mWidget.data() && !mRect.isNull()) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
            if (!mRect.contains(pos))
                hideTip();
        }
        break;
    default:
        break;
    }
    return false;
}

void TipLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mHideTimer.timerId() || event->timerId() == mExpireTimer.timerId()) {
        mHideTimer.stop();
        mExpireTimer.stop();
        hideTipImmediately();
    }
}

// Handles the pointer being over the tip itself, which the filter's rectangle test ignores, by
// mapping the global position into the watched widget.
void TipLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!mRect.isNull()) {
        QPoint pos = event->globalPos();
        if (mWidget)
            pos = mWidget->mapFromGlobal(pos);
        if (!mRect.contains(pos) && !mHideTimer.isActive())
            hideTip();
    }
    QLabel::mouseMoveEvent(event);
}

void TipLabel::paintEvent(QPaintEvent *event)
{
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    // Only one painter may be active on a widget, so this one ends before QLabel opens its own for
    // the text.
    painter.end();
    QLabel::paintEvent(event);
}

void TipLabel::resizeEvent(QResizeEvent *event)
{
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    // The mask depends on the size, so a style that shapes its tips is asked again after each
    // resize.
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    QLabel::resizeEvent(event);
}

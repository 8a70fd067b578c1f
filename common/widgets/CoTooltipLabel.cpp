/*
 * Shows one label for many controls by filtering their events. AddWidget stores the hint on the
 * control and installs the filter; each mouse move over a registered control then runs
 * applyPosition, which reads the hint, resizes the label and moves it. Because this is redone on
 * each move, a changed hint, offset or alignment takes effect at the next one. mCurrent is the
 * control last applied, or null after a leave.
 */
#include "CoTooltipLabel.h"

#include <QEvent>

CoTooltipLabel::CoTooltipLabel(QWidget *parent, Qt::WindowFlags f)
    : QLabel(parent, f)
    , mAlignment(Qt::AlignBottom)
{
    _init();
}

// Leaves mAlignment without flags, which places the label like AlignBottom, since applyPosition
// tests only for AlignTop.
CoTooltipLabel::CoTooltipLabel(const QString &text, QWidget *parent, Qt::WindowFlags f)
    : QLabel(text, parent, f)
{
    _init();
}

void CoTooltipLabel::_init()
{
    setObjectName(QStringLiteral("CoTooltipLabel"));
    setAttribute(Qt::WA_TranslucentBackground, mTransparent);
    // The label filters itself as well; it is not in mWidgets, so a mouse move over it takes the
    // hiding branch of eventFilter.
    installEventFilter(this);
}

void CoTooltipLabel::AddWidget(QWidget *widget, const QString &text)
{
    widget->setProperty("_tooltip_text", text);
    mWidgets.append(widget);
    widget->installEventFilter(this);
    // Without tracking, a widget gets mouse moves only while a button is pressed.
    widget->setMouseTracking(true);
    // A control deleted before the label is forgotten.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        // The control is already being destroyed here, so its pointer may be compared but not
        // used.
        mWidgets.removeAll(widget);
        if (mCurrent == widget) {
            mCurrent = nullptr;
            hide();
        }
    });
}

bool CoTooltipLabel::parsePixels(const QString &text, int &value)
{
    if (!text.endsWith(QLatin1String("px")))
        return false;
    // "4px" gives 4 and "-3px" gives -3. Text without the suffix returned above and left value as
    // it was.
    value = text.left(text.size() - 2).toInt();
    return true;
}

void CoTooltipLabel::setOffsetx(const QString &text)
{
    parsePixels(text, mOffsetX);
}

void CoTooltipLabel::setOffsety(const QString &text)
{
    parsePixels(text, mOffsetY);
}

void CoTooltipLabel::setOffset(const QString &text)
{
    parsePixels(text, mOffsetY);
}

void CoTooltipLabel::setTransparent(bool transparent)
{
    mTransparent = transparent;
    setAttribute(Qt::WA_TranslucentBackground, transparent);
}

bool CoTooltipLabel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && mWidgets.contains(widget)) {
            applyPosition(widget);
        } else {
            mCurrent = nullptr;
            hide();
        }
        break;
    }
    case QEvent::Leave:
    case QEvent::WindowDeactivate:
        mCurrent = nullptr;
        hide();
        break;
    default:
        break;
    }
    return false;
}

void CoTooltipLabel::applyPosition(QWidget *widget)
{
    mCurrent = widget;
    if (!widget || !widget->isEnabled()) {
        hide();
        return;
    }
    QPoint corner = widget->mapToGlobal(QPoint(0, 0));
    if (mAlignment != Qt::AlignTop)
        corner.ry() += widget->sizeHint().height();
    corner.ry() += mOffsetY;
    setText(widget->property("_tooltip_text").toString());
    // The label must have its new size before it is centred. For a control 100 wide at global
    // (300, 200) with a size hint 24 high, a label 60 wide and offsets 0 and 4 go to x = 300 +
    // (100 - 60) / 2 = 320 and y = 200 + 24 + 4 = 228.
    adjustSize();
    updateGeometry();
    const int x = corner.x() + mOffsetX + (widget->width() - width()) / 2;
    move(x, corner.y());
    show();
    update();
    repaint();
}

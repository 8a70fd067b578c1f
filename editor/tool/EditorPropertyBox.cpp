/*
 * Hosts the tool widgets: it makes each on demand, keeps it in mWidgets and shows either mCurrent
 * or the mSub opened from it. A widget's last known height sits on the widget as a dynamic
 * property; resize events caught in eventFilter refresh it, and updateHeight turns it into the
 * box's fixed height. On a switch or close the pointer is cleared before leave() is called, so
 * code that leave() runs already finds the box without that widget. mTaskRunning remembers what
 * was last reported, which lets _endTask end a task whose widget has gone.
 */
#include "EditorPropertyBox.h"

#include "EditorToolContext.h"
#include "EditorPropertyWidget.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <utility>

namespace {

const char kHeightProperty[] = "_propertyWidgetHeight";

// A static inside a function is built on first use, so a maker can be set from another file's
// static initialiser, whatever order the files are initialised in.
EditorPropertyBox::WidgetMaker &widgetMaker()
{
    static EditorPropertyBox::WidgetMaker maker;
    return maker;
}

} // namespace

EditorPropertyBox::WidgetMaker EditorPropertyBox::setWidgetMaker(WidgetMaker maker)
{
    return std::exchange(widgetMaker(), std::move(maker));
}

EditorPropertyBox::EditorPropertyBox(EditorArea *area)
    : QFrame(EditorToolContext::widgetOf(area))
    , mEditorArea(area)
    , mAreaWidget(parentWidget())
{
    setObjectName(QStringLiteral("editorPropertyBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The inner frame takes the size of the widget shown; it stays out of the box's
    // layout so that the box can be shorter than it (the widget scrolls instead).
    mInnerFrame = new QFrame(this);
    mInnerFrame->setObjectName(QStringLiteral("inner"));
    mInnerLayout = new QVBoxLayout(mInnerFrame);
    mInnerLayout->setContentsMargins(0, 0, 0, 0);
    mInnerLayout->setSpacing(0);
    // SetFixedSize ties the frame to its layout's size hint, so hiding one widget and showing
    // another resizes it without further calls.
    mInnerLayout->setSizeConstraint(QLayout::SetFixedSize);
    mAreaWidget->installEventFilter(this);
    hide();
}

EditorPropertyBox::~EditorPropertyBox() = default;

EditorPropertyWidget *EditorPropertyBox::propertyWidget(const QString &id)
{
    auto found = mWidgets.constFind(id);
    if (found != mWidgets.constEnd())
        return found.value();
    const WidgetMaker &maker = widgetMaker();
    EditorPropertyWidget *widget = maker ? maker(id, mEditorArea) : nullptr;
    // A null result is stored as well, so a second request for the id does not ask the maker
    // again, even if a new maker has been set since.
    mWidgets.insert(id, widget);
    if (!widget)
        return nullptr;
    mInnerLayout->addWidget(widget);
    widget->hide();
    widget->installEventFilter(this);
    connect(widget, &EditorPropertyWidget::visibilityChanged, this, &EditorPropertyBox::onVisibilityChanged);
    connect(widget, &EditorPropertyWidget::taskChanged, this, &EditorPropertyBox::onTaskChanged);
    connect(widget, &EditorPropertyWidget::infoUpdated, this, &EditorPropertyBox::infoUpdated);
    // Stands in until a resize event brings the widget's real height.
    widget->setProperty(kHeightProperty, widget->sizeHint().height());
    updateHeight();
    updateSize(mAreaWidget->size());
    return widget;
}

// ---- geometry ----

int EditorPropertyBox::_widgetHeight(const EditorPropertyWidget *widget) const
{
    return widget->property(kHeightProperty).toInt();
}

void EditorPropertyBox::setMargin(int right, int top)
{
    mRightMargin = right;
    mTopMargin = top;
    updateSize(mAreaWidget->size());
}

void EditorPropertyBox::updatePosition(const QSize &areaSize)
{
    move(areaSize.width() - width() - mRightMargin, mTopMargin);
}

void EditorPropertyBox::updateSize(const QSize &areaSize)
{
    updatePosition(areaSize);
    // An area 800 high with a top margin of 40 leaves 760; an area no taller than the margin
    // leaves 1.
    mAvailableHeight = areaSize.height() - mTopMargin;
    if (mAvailableHeight <= 0)
        mAvailableHeight = 1;
    for (EditorPropertyWidget *widget : qAsConst(mWidgets)) {
        if (widget)
            widget->setMaxWidgetHeight(mAvailableHeight);
    }
}

void EditorPropertyBox::updateHeight()
{
    // The sub-widget is shown in place of the current one, so its height decides. With neither,
    // the box takes the whole available height.
    if (mSub)
        setFixedHeight(_widgetHeight(mSub));
    else if (mCurrent)
        setFixedHeight(qMax(1, _widgetHeight(mCurrent)));
    else
        setFixedHeight(mAvailableHeight);
}

void EditorPropertyBox::setWidgetHeight(EditorPropertyWidget *widget, int height)
{
    if (!widget)
        return;
    widget->setProperty(kHeightProperty, height);
    updateHeight();
}

QSize EditorPropertyBox::sizeHint() const
{
    return mInnerFrame->sizeHint();
}

void EditorPropertyBox::_refit()
{
    // The size hint is the inner frame's. The height stays held by the last setFixedHeight, so
    // after a change of widget updateHeight must follow.
    updateGeometry();
    adjustSize();
}

bool EditorPropertyBox::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        if (object == mAreaWidget) {
            updateSize(size);
        } else if (auto *widget = qobject_cast<EditorPropertyWidget *>(object)) {
            if (!_idOf(widget).isNull()) {
                widget->setProperty(kHeightProperty, size.height());
                updateHeight();
            }
        }
    }
    return QFrame::eventFilter(object, event);
}

void EditorPropertyBox::resizeEvent(QResizeEvent *event)
{
    // Keeps the right edge in place as the width changes: with an area 1000 wide and a margin of
    // 10, growing from 280 to 320 moves x from 710 to 670.
    move(mAreaWidget->width() - event->size().width() - mRightMargin, mTopMargin);
    QFrame::resizeEvent(event);
}

// ---- showing and hiding ----

void EditorPropertyBox::_endTask()
{
    if (!mTaskRunning)
        return;
    mTaskRunning = false;
    Q_EMIT propertyWidgetTaskChanged(false);
}

void EditorPropertyBox::_closeCurrent()
{
    // The sub-widget goes first and without onSubPropertyWidgetClosed, since its owner is closing
    // too. A taskChanged that leave() emits is dropped by onTaskChanged because mCurrent is
    // already null; _endTask reports the end instead.
    if (mCurrent) {
        if (mSub) {
            EditorPropertyWidget *sub = mSub;
            mSub = nullptr;
            mSubData = QVariant();
            sub->leave();
            sub->hide();
        }
        EditorPropertyWidget *current = mCurrent;
        mCurrent = nullptr;
        current->leave();
        current->hide();
    }
    hide();
    _endTask();
}

void EditorPropertyBox::showPropertyWidget(const QString &id)
{
    EditorPropertyWidget *widget = propertyWidget(id);
    if (!widget) {
        hide();
        return;
    }
    if (widget == mCurrent) {
        _refit();
        return;
    }
    if (mCurrent) {
        // Closed as cancelled while the old widget is still current, so that it gets its callback
        // before it leaves.
        hideSubPropertyWidget(false, ActionProperty());
        EditorPropertyWidget *previous = mCurrent;
        mCurrent = nullptr;
        previous->leave();
        _endTask();
    }
    mCurrent = widget;
    for (EditorPropertyWidget *cached : qAsConst(mWidgets)) {
        if (cached && cached != widget)
            cached->hide();
    }
    widget->show();
    _refit();
    updateHeight();
    show();
    raise();
    // The widget may have served as a sub-widget before; this ends that mode before enter().
    widget->setSubMode(false, QImage(), ActionProperty());
    widget->enter();
}

void EditorPropertyBox::togglePropertyWidget(const QString &id)
{
    EditorPropertyWidget *widget = propertyWidget(id);
    if (!widget)
        return;
    if (widget != mCurrent) {
        showPropertyWidget(id);
        return;
    }
    _closeCurrent();
}

void EditorPropertyBox::hidePropertyWidget()
{
    _closeCurrent();
}

void EditorPropertyBox::releaseImages()
{
    for (EditorPropertyWidget *widget : qAsConst(mWidgets))
        if (widget && widget != mCurrent && widget != mSub)
            widget->releaseImages();
}

bool EditorPropertyBox::showSubPropertyWidget(const QString &id, const QImage &image,
                                              const ActionProperty &actionProperty, const QVariant &data)
{
    hideSubPropertyWidget(false, ActionProperty());
    if (!mCurrent)
        return false;
    EditorPropertyWidget *widget = propertyWidget(id);
    if (!widget || widget == mCurrent)
        return false;
    mSub = widget;
    mSubData = data;
    widget->show();
    // The current widget is hidden but not left, so it keeps its state for the return.
    mCurrent->hide();
    _refit();
    updateHeight();
    widget->setSubMode(true, image, actionProperty);
    widget->enter();
    return true;
}

void EditorPropertyBox::hideSubPropertyWidget(bool ok, const ActionProperty &actionProperty)
{
    if (!mSub)
        return;
    EditorPropertyWidget *sub = mSub;
    mSub = nullptr;
    sub->leave();
    sub->hide();
    if (mCurrent) {
        mCurrent->show();
        _refit();
        updateHeight();
        // Called once the widget is visible and sized again. mSubData is what was passed to
        // showSubPropertyWidget, such as the preset panel's map of id and entry.
        mCurrent->onSubPropertyWidgetClosed(sub, ok, actionProperty, mSubData);
    }
    mSubData = QVariant();
}

void EditorPropertyBox::cancelProcessing()
{
    if (mSub)
        mSub->cancelProcessing();
    else if (mCurrent)
        mCurrent->cancelProcessing();
}

// ---- keys ----

bool EditorPropertyBox::processEscapeKey()
{
    // One press closes one layer: the sub-widget first, the current widget on the next. False
    // leaves the key to the caller.
    if (mSub) {
        hideSubPropertyWidget(false, ActionProperty());
        return true;
    }
    if (!mCurrent)
        return false;
    _closeCurrent();
    return true;
}

bool EditorPropertyBox::processCompareKey(bool pressed)
{
    return mCurrent && mCurrent->processCompareKey(pressed);
}

bool EditorPropertyBox::processShortcut(const QKeySequence &sequence)
{
    // While a sub-widget is open its answer is final; the widget beneath gets no shortcuts.
    if (mSub)
        return mSub->processShortcut(sequence);
    return mCurrent && mCurrent->processShortcut(sequence);
}

// ---- relays ----

QString EditorPropertyBox::_idOf(const QObject *widget) const
{
    for (auto it = mWidgets.constBegin(); it != mWidgets.constEnd(); ++it) {
        if (it.value() && it.value() == widget)
            return it.key();
    }
    return QString();
}

void EditorPropertyBox::onVisibilityChanged(bool visible)
{
    const QString id = _idOf(sender());
    if (!id.isNull())
        Q_EMIT propertyWidgetVisibilityChanged(id, visible);
}

void EditorPropertyBox::onTaskChanged(bool running)
{
    // A sub-widget's task is not relayed, only the current widget's.
    if (!mCurrent || sender() != mCurrent)
        return;
    mTaskRunning = running;
    Q_EMIT propertyWidgetTaskChanged(running);
}

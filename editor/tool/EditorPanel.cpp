/*
 * Builds a panel laid over its parent widget, with title row, content, button grid and waiting
 * overlay, and drives its opening, its filter tasks and its closing. Requests for work pass
 * through a single-shot timer, or run at once in fast mode, into runTask(), and taskFinished()
 * ends the run. accept(), reject(), Escape and a click beside the box all meet in done(), which
 * closes at once or leaves a pending flag that the overlay or the running task resolves later.
 * Either way _close() does the closing and emits finished(). A shared list of live panels serves
 * the static queries.
 */
#include "EditorPanel.h"

#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "EditorImageItem.h"
#include "FilterProcessor.h"
#include "FilterWorkerSet.h"
#include "GraphicsView.h"
#include "WidgetUtil.h"

#include <QApplication>
#include <QGuiApplication>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Each new request restarts this delay, so requests at 0, 60 and 120 ms lead to one run at about
// 220 ms.
constexpr int kPanelTaskDelayMs = 100;
constexpr int kPanelWaitingDelayMs = 500;

// Every live panel in order of construction.
QList<EditorPanel *> &livePanels()
{
    static QList<EditorPanel *> panels;
    return panels;
}

} // namespace

EditorPanel::EditorPanel(QWidget *parent, const QMargins &margins, int panelType)
    : QFrame(parent)
    , mPanelType(panelType)
    , mMargins(margins)
    , mWorkerSet(std::make_unique<FilterWorkerSet>())
{
    livePanels().append(this);
    setProperty("_panelType", panelType == 0 ? QStringLiteral("float") : QStringLiteral("widget"));
    if (parent)
        parent->installEventFilter(this);
    // Runs before the child frames exist. That works because a widget not yet shown gets its
    // resize event when it is shown, so updateContentFrameSize() is not reached here with
    // mBoxFrame still unset.
    _followParent();

    mTitleButton = new CoIconButton(this);
    mTitleButton->setObjectName(QStringLiteral("title"));
    // Names first: the style sheet is applied when a button first lays itself out.
    mCloseButton = new CoIconButton(this);
    mCloseButton->setObjectName(QStringLiteral("close"));
    mCloseButton->setIconName(QStringLiteral("titlebar_close"));
    connect(mCloseButton, &CoIconButton::clicked, this, &EditorPanel::reject);

    mContentFrame = new QFrame(this);
    mContentFrame->setObjectName(QStringLiteral("content"));
    auto *contentLayout = new QHBoxLayout(mContentFrame);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(7);
    mLeftLayout = new QVBoxLayout;
    mLeftLayout->setContentsMargins(0, 0, 0, 0);
    mLeftLayout->setSpacing(7);
    contentLayout->addLayout(mLeftLayout, 1);
    auto *rightLayout = new QVBoxLayout;
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(7);
    contentLayout->addLayout(rightLayout, 0);
    mControlFrame = new QFrame(mContentFrame);
    mControlLayout = new QVBoxLayout(mControlFrame);
    mControlLayout->setContentsMargins(0, 0, 0, 0);
    mControlLayout->setSpacing(7);
    rightLayout->addWidget(mControlFrame, 1);
    mButtonFrame = new QFrame(mContentFrame);
    mButtonFrame->setObjectName(QStringLiteral("buttonFrame"));
    mButtonGrid = new QGridLayout(mButtonFrame);
    mButtonGrid->setContentsMargins(0, 0, 0, 0);
    mButtonGrid->setSpacing(4);
    rightLayout->addWidget(mButtonFrame, 0);

    mTopFrame = new QFrame(this);
    mTopFrame->setObjectName(QStringLiteral("top"));
    auto *topLayout = new QHBoxLayout(mTopFrame);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(mTitleButton, 1);
    topLayout->addWidget(mCloseButton, 0, Qt::AlignVCenter);

    mBoxFrame = new QFrame(this);
    mBoxFrame->setObjectName(QStringLiteral("box"));
    auto *boxLayout = new QVBoxLayout(mBoxFrame);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(mTopFrame, 0, Qt::AlignTop);
    boxLayout->addWidget(mContentFrame);

    // A type 1 panel has no title row and its layout stretches the box over the whole panel. The
    // box of a type 0 panel is in no layout; updateContentFrameSize() sizes and centres it.
    if (mPanelType == 1) {
        mTopFrame->hide();
        auto *panelLayout = new QVBoxLayout(this);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->addWidget(mBoxFrame);
    }

    mCompareLabel = new QLabel(mContentFrame);
    mCompareLabel->setStyleSheet(QStringLiteral(
        "border-radius: 3px; padding: 3px; background-color: rgba( 0, 0, 0, 64 ); color: #ffffff;"));
    mCompareLabel->hide();

    mWaiting = new CoWaitingWidget(this);
    mWaiting->resize(size());
    connect(mWaiting, &CoWaitingWidget::visibilityChanged, this, &EditorPanel::onWaitingVisibilityChanged);

    mProcessor = new FilterProcessor(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &EditorPanel::onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorPanel::onProcessFinished);

    mTaskTimer = new QTimer(this);
    mTaskTimer->setSingleShot(true);
    mTaskTimer->setInterval(kPanelTaskDelayMs);
    connect(mTaskTimer, &QTimer::timeout, this, &EditorPanel::onTaskTimerTimeout);

    mEscapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is in the panel or one of its children, which is why
    // showPanel() gives the panel the focus.
    mEscapeShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(mEscapeShortcut, &QShortcut::activated, this, &EditorPanel::onShortcutActivated);

    // A child hidden explicitly stays hidden when its parent is shown; without this the panel
    // would appear together with the parent.
    hide();
}

// The processor is also a QObject child of the panel, but Qt deletes children in the base class
// destructor, after members such as mWorkerSet are gone. The explicit delete in the body is what
// puts it ahead of the worker set.
EditorPanel::~EditorPanel()
{
    livePanels().removeAll(this);
    // The processor goes before the worker set: deleting it waits for a run still
    // going (the working copy a panel makes as it opens is no task, and closing does
    // not wait for it), which must not find its worker deleted.
    delete mProcessor;
    mProcessor = nullptr;
}

void EditorPanel::_followParent()
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Margins wider than the parent give a size of 0, not a negative one. With left and right
    // margins of 40 in a parent 1000 wide, the panel starts at x = 40 and is 920 wide.
    setGeometry(mMargins.left(), mMargins.top(),
                qMax(0, parent->width() - mMargins.left() - mMargins.right()),
                qMax(0, parent->height() - mMargins.top() - mMargins.bottom()));
}

// ---- buttons ----

CoIconButton *EditorPanel::_addButton(const QString &icon, const QString &text, const char *name, bool apply)
{
    auto *button = new CoIconButton(mButtonFrame);
    button->setObjectName(QLatin1String(name));
    button->setIconName(icon);
    button->setText(text);
    if (apply)
        button->setIconModeApply();
    else
        button->setIconModeBox();
    // The style sheets select on the colour set, which exists only once the icon has.
    button->style()->unpolish(button);
    button->style()->polish(button);
    return button;
}

void EditorPanel::addCustomButton(QLayout *layout)
{
    // The grid has two columns and fixed places: the custom layout across row 0, compare and reset
    // in row 1, cancel and apply in row 2.
    mButtonGrid->addLayout(layout, 0, 0, 1, 2);
}

CoIconButton *EditorPanel::addCompareButton(bool wide)
{
    mCompareButton = _addButton(QStringLiteral("common_compare"), tr("compare"), "compare", false);
    // A wide compare button also covers the cell that addResetButton() uses, so a panel with both
    // buttons needs wide to be false.
    mButtonGrid->addWidget(mCompareButton, 1, 0, 1, wide ? 2 : 1);
    return mCompareButton;
}

CoIconButton *EditorPanel::addResetButton(const QString &text)
{
    mResetButton = _addButton(QStringLiteral("common_reset"), text.isEmpty() ? tr("reset") : text, "reset", false);
    mButtonGrid->addWidget(mResetButton, 1, 1);
    return mResetButton;
}

CoIconButton *EditorPanel::addCancelButton()
{
    mCancelButton = _addButton(QStringLiteral("common_cancel"), tr("cancel"), "cancel", false);
    mButtonGrid->addWidget(mCancelButton, 2, 0);
    return mCancelButton;
}

CoIconButton *EditorPanel::addApplyButton(const QString &text)
{
    mApplyButton = _addButton(QStringLiteral("common_apply"), text.isEmpty() ? tr("apply") : text, "apply", true);
    mButtonGrid->addWidget(mApplyButton, 2, 1);
    return mApplyButton;
}

// ---- content ----

void EditorPanel::setTitle(const QString &title)
{
    mTitleButton->setText(title);
}

void EditorPanel::setControlMinWidth(int width)
{
    mControlFrame->setMinimumWidth(width);
}

void EditorPanel::setActionProperty(const ActionProperty &property)
{
    mActionProperty = property;
}

EditorImageItem *EditorPanel::imageItem() const
{
    return mImageItem.data();
}

void EditorPanel::setImageItem(EditorImageItem *item)
{
    mImageItem = item;
}

QImage EditorPanel::image() const
{
    return mImageItem ? mImageItem->qImage() : QImage();
}

// Offers the content 90 % of the panel, less the height of the title row, then shrinks the box to
// its size hint and centres it. For a panel of 1000 x 800 and a title row of 40, onContentResize()
// receives 900 x 680; if the box then asks for 600 x 400, it is placed at (200, 200).
void EditorPanel::updateContentFrameSize(const QSize &size)
{
    if (mPanelType != 0)
        return;
    const int w = int(size.width() * 0.9);
    const int h = int(qMax(0.0, size.height() * 0.9 - mTopFrame->sizeHint().height()));
    onContentResize(QSize(w, h));
    mContentFrame->updateGeometry();
    mContentFrame->adjustSize();
    // The content has just changed size, so the layout's cached hint is dropped before sizeHint()
    // is read.
    mBoxFrame->layout()->invalidate();
    const QSize hint = mBoxFrame->sizeHint();
    mBoxFrame->resize(hint);
    mBoxFrame->move((size.width() - hint.width()) / 2, (size.height() - hint.height()) / 2);
}

// ---- overlay and compare label ----

void EditorPanel::showWaiting(bool useProgress)
{
    mWaiting->showWaiting(useProgress, kPanelWaitingDelayMs);
}

void EditorPanel::hideWaiting()
{
    mWaiting->hideWaiting();
}

void EditorPanel::setWaitingProgress(int progress)
{
    mWaiting->setProgress(progress);
}

void EditorPanel::showCompareLabel(QWidget *widget)
{
    mCompareLabel->setText(tr("before"));
    mCompareLabel->adjustSize();
    // mapTo() needs a widget inside the content frame. The label is centred along its top edge:
    // for a widget at x = 20 and 400 wide, a label 60 wide goes to x = 190.
    const QRect area(widget->mapTo(mContentFrame, QPoint(0, 0)), widget->size());
    mCompareLabel->move(area.left() + (area.width() - mCompareLabel->width()) / 2, area.top() + 1);
    mCompareLabel->show();
    mCompareLabel->raise();
}

void EditorPanel::hideCompareLabel()
{
    mCompareLabel->hide();
}

// ---- showing and closing ----

void EditorPanel::showPanel()
{
    if (isClosing())
        return;
    mDonePendingTask = false;
    mDonePendingOverlay = false;
    mResult = false;
    // While this is set, _close() records that it ran, so a panel that closes inside onShow() is
    // not shown afterwards. A close that done() had to defer does not count: that panel is shown
    // and closes later.
    mOpening = true;
    mClosedWhileOpening = false;
    onShow();
    mOpening = false;
    // A panel that closed as it opened (its message said why it cannot work here)
    // is not shown: it has already answered finished().
    if (mClosedWhileOpening)
        return;
    if (width() > 0 && height() > 0)
        updateContentFrameSize(size());
    WidgetUtil::setNoFocusChildren(this);
    // Read before setFocus() below moves the focus, so that _close() can give it back to the
    // widget that had it.
    mFocusWidget = window()->focusWidget();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void EditorPanel::hidePanel()
{
    reject();
}

void EditorPanel::accept()
{
    done(true);
}

void EditorPanel::reject()
{
    done(false);
}

void EditorPanel::done(bool accepted)
{
    if (isClosing())
        return;
    mResult = accepted;
    // isHidden() looks at the overlay's own state. isVisible() would also be false for an overlay
    // switched on while the panel itself is not shown yet, as during onShow(). With the overlay
    // up, closing waits for onWaitingVisibilityChanged().
    if (!mWaiting->isHidden()) {
        mDonePendingOverlay = true;
        return;
    }
    // Work that is still waiting for the delay is dropped; a run already under way is waited for.
    mTaskTimer->stop();
    if (mTaskRunning) {
        // A running filter is never interrupted: the panel closes when it ends.
        mWaiting->showWaiting(false, kPanelWaitingDelayMs);
        mDonePendingTask = true;
        return;
    }
    _close();
}

void EditorPanel::_close()
{
    if (mOpening)
        mClosedWhileOpening = true;
    // done() returns before stopping the timer when it waits for the overlay, so a delayed task
    // may still be due here.
    mTaskTimer->stop();
    mDonePendingTask = false;
    mDonePendingOverlay = false;
    onDone(mResult);
    hide();
    if (mFocusWidget) {
        mFocusWidget->setFocus(Qt::OtherFocusReason);
        mFocusWidget = nullptr;
    }
    // Emitted last, after onDone(), hiding and the return of the focus, so receivers find the
    // panel already closed.
    Q_EMIT finished(mResult);
}

void EditorPanel::onWaitingVisibilityChanged(bool visible)
{
    if (!visible && mDonePendingOverlay)
        _close();
}

void EditorPanel::onProgressChanged(int progress)
{
    mWaiting->setProgress(progress);
}

void EditorPanel::onDone(bool)
{
}

void EditorPanel::onContentResize(const QSize &)
{
}

void EditorPanel::runTask()
{
}

// ---- tasks ----

void EditorPanel::startTaskTimer()
{
    if (!isClosing())
        mTaskTimer->start();
}

void EditorPanel::requestTask()
{
    if (isClosing())
        return;
    // Fast mode skips the delay. A request that arrives during a run is not queued; the timer path
    // instead tries again until the run has ended.
    if (mTaskFastMode) {
        mTaskTimer->stop();
        if (!mTaskRunning) {
            // Set before runTask(), so a task that ends within the call can clear it through
            // taskFinished(). An override has to lead to that call in every case: until then no
            // further task starts and done() keeps waiting.
            mTaskRunning = true;
            runTask();
        }
        return;
    }
    mTaskTimer->start();
}

void EditorPanel::onTaskTimerTimeout()
{
    // One task at a time: during a run the timer is started again. If a run ends at 250 ms and the
    // timer fires at 200 and 300 ms, the next run begins at 300 ms.
    if (mTaskRunning) {
        if (!isClosing())
            mTaskTimer->start();
        return;
    }
    mTaskRunning = true;
    runTask();
}

void EditorPanel::taskFinished()
{
    mTaskRunning = false;
    if (mDonePendingTask) {
        // Hiding the overlay may call onWaitingVisibilityChanged(), but that looks at the overlay
        // flag, which the task path of done() leaves unset, so the panel closes once, through the
        // next line.
        mWaiting->hideWaiting();
        _close();
    }
}

// ---- the working copy ----

QSize EditorPanel::screenSizeOf(const QWidget *panel)
{
    const QWidget *host = panel->parentWidget() ? panel->parentWidget() : panel;
    const QScreen *screen = host->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// Gives the size of the working copy: the photo's own when it fits the limit, otherwise the
// largest of the same proportions, so a photo is not enlarged. With a screen of 1920 x 1080,
// factor 1 and reserve 320 the limit is 1600 x 1080, and a photo of 6000 x 4000 becomes 1600 x
// 1066.
QSize EditorPanel::workingSize(const QSize &photo, const QSize &screen, double factor, int reserve)
{
    const QSize limit(int(std::lround((screen.width() - reserve) * factor)), int(std::lround(screen.height() * factor)));
    if (photo.width() <= limit.width() && photo.height() <= limit.height())
        return photo;
    return photo.scaled(limit, Qt::KeepAspectRatio);
}

void EditorPanel::fitViewToItem(GraphicsView *view, QGraphicsItem *item, const QSize &viewSize)
{
    const QRectF rect = item->boundingRect();
    // Both sizes enter the divisions below, so an empty one leaves the view as it is.
    if (rect.isEmpty() || viewSize.isEmpty())
        return;
    view->setSceneRectWithMargin(rect);
    // Leaves 5 % of the tighter direction free and does not enlarge. An item of 2000 x 1000 in a
    // view of 800 x 600 gets 0.95 * 0.4 = 0.38; one of 100 x 100 stays at 1.
    const double zoom =
        qMin(1.0, 0.95 * qMin(viewSize.width() / rect.width(), viewSize.height() / rect.height()));
    // Both ends of the range are the same value, which pins the zoom to the fitted one.
    view->setZoomRange(zoom, zoom);
    view->setZoom(zoom);
    view->centerOn(item);
}

// ---- the list of panels ----

EditorPanel *EditorPanel::activePanel()
{
    for (EditorPanel *panel : livePanels()) {
        if (panel->isVisible())
            return panel;
    }
    return nullptr;
}

// A panel whose close is deferred stays visible until _close() hides it, so it can be found here.
EditorPanel *EditorPanel::closingPanel()
{
    for (EditorPanel *panel : livePanels()) {
        if (panel->isVisible() && panel->isClosing())
            return panel;
    }
    return nullptr;
}

void EditorPanel::hideActivePanel()
{
    // A copy, because reject() emits finished() and a receiver may delete panels, which changes
    // the live list. The contains() test comes before the pointer is used, for a panel deleted
    // during an earlier step.
    const QList<EditorPanel *> panels = livePanels();
    for (EditorPanel *panel : panels) {
        if (livePanels().contains(panel) && panel->isVisible())
            panel->reject();
    }
}

// ---- events ----

bool EditorPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A click beside a float panel's box cancels the panel.
        const QPoint pos = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        // Presses that a child ignores also travel up to the panel, with the position mapped to
        // it, so the position decides whether the click was outside the box.
        if (!mBoxFrame->geometry().contains(pos))
            reject();
        break;
    }
    case QEvent::Resize: {
        // As in showPanel(), a panel without area has no content to size.
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        if (size.width() > 0 && size.height() > 0)
            updateContentFrameSize(size);
        break;
    }
    case QEvent::Show:
        Q_EMIT visibilityChanged(true);
        break;
    case QEvent::Hide:
        Q_EMIT visibilityChanged(false);
        break;
    case QEvent::ShortcutOverride: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt sends this event to the focus widget, and on to its parents, ahead of the key press.
        // Without an apply button the key takes its normal way.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mApplyButton) {
            // Return applies the panel even where a child would use the key.
            event->accept();
            mApplyButton->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::event(event);
}

bool EditorPanel::eventFilter(QObject *object, QEvent *event)
{
    // The parent's layout does not manage the panel, so the panel follows the parent's size
    // through this filter, installed in the constructor.
    if (object == parentWidget() && event->type() == QEvent::Resize)
        _followParent();
    return QFrame::eventFilter(object, event);
}

void EditorPanel::onShortcutActivated()
{
    // Escape closes an open popup first (a combo box list, a menu), the panel after.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    reject();
}

/*
 * Keeps a floating property dialog lined up with a strip in the editor's layout. Moves of the
 * strip and geometry changes of its native window restart one short timer, whose timeout moves the
 * dialog to the strip's global position plus the offset stored on the dialog. Docking changes from
 * the setters, a sideways drag or a new dialog all pass through _setDocked, which brings
 * visibility, offset, saved setting and the changed() signal into step. An event filter on the
 * dialog feeds its size back into the strip's width.
 */
#include "EditorDockFrame.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "EditorCommonPropertyDialog.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString kDockingKey = QStringLiteral("Editor/Docking");

} // namespace

const char *const EditorDockFrame::OffsetProperty = "_dockOffsetY";

EditorDockFrame::EditorDockFrame(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mCollapseButton = new CoIconButton(QStringLiteral("editor_collapse"));
    mCollapseButton->setObjectName(QStringLiteral("collapseButton"));
    mCollapseButton->setProperty("_style", QStringLiteral("minIcon"));
    layout->addStretch(1);
    layout->addWidget(mCollapseButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(mCollapseButton, &CoIconButton::clicked, this, &EditorDockFrame::onCollapseButtonClicked);

    registerListeners();

    mPositionTimer = new QTimer(this);
    mPositionTimer->setSingleShot(true);
    // Single shot and restarted by every move, so a stream of move events places the dialog once,
    // 100 ms after the last of them.
    mPositionTimer->setInterval(100);
    connect(mPositionTimer, &QTimer::timeout, this, &EditorDockFrame::onTimeout);

    mDocked = CoConfig::value(kDockingKey, true).toBool();
}

EditorDockFrame::~EditorDockFrame() = default;

void EditorDockFrame::setDocked(bool docked)
{
    _setDocked(docked, true, true, true);
}

void EditorDockFrame::toggle()
{
    _setDocked(!mDocked, true, true, true);
}

void EditorDockFrame::setWidget(EditorCommonPropertyDialog *dialog)
{
    if (mDockWidget && mDockWidget != dialog)
        mDockWidget->removeEventFilter(this);
    mDockWidget = dialog;
    if (dialog)
        dialog->installEventFilter(this);
    setVisible(dialog && mDocked);
    // With all three flags false the dialog keeps its offset and the setting is not written, but
    // changed() still goes out, with resetPosition false.
    _setDocked(mDocked, false, false, false);
    mCollapseButton->show();
}

EditorCommonPropertyDialog *EditorDockFrame::widget() const
{
    return mDockWidget;
}

void EditorDockFrame::setCollapseButtonEnabled(EditorCommonPropertyDialog *dialog, bool visible)
{
    if (dialog && dialog == mDockWidget)
        mCollapseButton->setVisible(visible);
}

void EditorDockFrame::updateWidgetPosition()
{
    if (!mDockWidget || !mDocked)
        return;
    show();
    // A dialog that never had the property reads as 0 and lands at the strip's top.
    const int offset = mDockWidget->property(OffsetProperty).toInt();
    mDockWidget->move(mapToGlobal(QPoint(0, offset)));
}

void EditorDockFrame::moveWidgetPosition(const QPoint &target)
{
    if (!mDockWidget)
        return;
    const QPoint top = mapToGlobal(QPoint(0, 0));
    mDockWidget->move(mDockWidget->x(), target.y());
    mDockWidget->setProperty(OffsetProperty, target.y() - top.y());
    // Measured from the strip's left edge, not from where the drag began: with the strip at x 1000
    // a target at 951 stays docked and one at 950 undocks. Undocking also clears the offset stored
    // just above.
    if (qAbs(target.x() - top.x()) >= UndockDistance)
        _setDocked(false, true, false, true);
}

void EditorDockFrame::_setDocked(bool docked, bool resetOffset, bool resetPosition, bool save)
{
    mDocked = docked;
    if (mDockWidget) {
        if (resetOffset)
            mDockWidget->setProperty(OffsetProperty, 0);
        if (docked) {
            followWidgetWidth();
            show();
            updateWidgetPosition();
        } else {
            hide();
        }
    } else {
        hide();
    }
    if (save)
        CoConfig::setValue(kDockingKey, docked);
    emit changed(docked, resetPosition && !docked);
}

bool EditorDockFrame::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
        if (mDockWidget && mDocked)
            mPositionTimer->start();
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        // The native window may only exist from the first show on.
        registerListeners();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

bool EditorDockFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog that changes its page changes its size: the strip keeps its width.
    if (watched == mDockWidget && mDocked && event->type() == QEvent::Resize)
        followWidgetWidth();
    return QFrame::eventFilter(watched, event);
}

void EditorDockFrame::followWidgetWidth()
{
    // Callers have checked that a dialog is set. A hidden dialog counts with its size hint alone;
    // a visible one with the larger value, so a hint of 240 and a width of 260 give 260.
    const int width = qMax(mDockWidget->sizeHint().width(), mDockWidget->isVisible() ? mDockWidget->width() : 0);
    if (minimumWidth() != width) {
        setMinimumWidth(width);
        setMaximumWidth(width);
    }
}

void EditorDockFrame::registerListeners()
{
    QWindow *handle = window()->windowHandle();
    // Before the native window exists both sides are null and nothing is connected; a later Show
    // or ParentChange tries again. The guard also keeps repeated shows from connecting the same
    // window twice.
    if (handle == mListenedWindow)
        return;
    for (const QMetaObject::Connection &c : qAsConst(mWindowConnections))
        disconnect(c);
    mWindowConnections.clear();
    mListenedWindow = handle;
    if (!handle)
        return;
    mWindowConnections << connect(handle, &QWindow::xChanged, this, &EditorDockFrame::onWindowsChanged)
                       << connect(handle, &QWindow::yChanged, this, &EditorDockFrame::onWindowsChanged)
                       << connect(handle, &QWindow::widthChanged, this, &EditorDockFrame::onWindowsChanged)
                       << connect(handle, &QWindow::heightChanged, this, &EditorDockFrame::onWindowsChanged);
}

void EditorDockFrame::onWindowsChanged()
{
    if (mDockWidget && mDocked)
        mPositionTimer->start();
}

void EditorDockFrame::onTimeout()
{
    updateWidgetPosition();
}

void EditorDockFrame::onCollapseButtonClicked()
{
    // Hides the strip alone: mDocked stays true, so the next updateWidgetPosition() with a dialog
    // set shows it again.
    hide();
}

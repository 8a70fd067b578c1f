#pragma once

#include "ActionProperty.h"

#include <QFrame>
#include <QImage>
#include <QMargins>
#include <QPointer>

#include <memory>

class CoIconButton;
class CoWaitingWidget;
class EditorImageItem;
class FilterProcessor;
class FilterWorkerSet;
class GraphicsView;
class QGraphicsItem;
class QGridLayout;
class QLabel;
class QLayout;
class QShortcut;
class QTimer;
class QVBoxLayout;

// The base of the editor's large tool panels, which cover the editing area (or the
// whole window) instead of standing in the property box. It supplies the frame (a
// title bar with a close button, a preview area, a control column and a button
// grid), placement over its parent less margins, a busy overlay, a "before" label,
// a filter processor with a worker table, a task timer that coalesces control
// changes, and a closing protocol that waits for a running task or a shown overlay.
// A panel hands its result as an action through actionProperty() and
// finished(true); its opener applies it.
//
// Panel type 0 ("float") is a centred box with a title bar, type 1 ("widget") a
// box filling the panel without one. The style sheets select on the "_panelType"
// property and the object names "box", "top", "title", "close", "content",
// "buttonFrame" and the buttons "compare", "reset", "cancel" and "apply".
class EditorPanel : public QFrame
{
    Q_OBJECT

public:
    EditorPanel(QWidget *parent, const QMargins &margins, int panelType);
    ~EditorPanel() override;

    void addCustomButton(QLayout *layout);
    CoIconButton *addCompareButton(bool wide);
    CoIconButton *addResetButton(const QString &text = QString());
    CoIconButton *addCancelButton();
    CoIconButton *addApplyButton(const QString &text = QString());
    CoIconButton *compareButton() const { return mCompareButton; }
    CoIconButton *resetButton() const { return mResetButton; }
    CoIconButton *cancelButton() const { return mCancelButton; }
    CoIconButton *applyButton() const { return mApplyButton; }

    void setTitle(const QString &title);
    QVBoxLayout *leftLayout() const { return mLeftLayout; }
    QVBoxLayout *controlLayout() const { return mControlLayout; }
    void setControlMinWidth(int width);

    ActionProperty actionProperty() const { return mActionProperty; }
    void setActionProperty(const ActionProperty &property);
    FilterProcessor *filterProcessor() const { return mProcessor; }
    FilterWorkerSet *filterWorkerSet() const { return mWorkerSet.get(); }

    EditorImageItem *imageItem() const;
    void setImageItem(EditorImageItem *item);
    // The image of the image item; null without one.
    QImage image() const;

    int panelType() const { return mPanelType; }
    QMargins panelMargins() const { return mMargins; }
    CoWaitingWidget *waitingWidget() const { return mWaiting; }

    // A done is pending: for the running task or for the overlay to hide.
    bool isClosing() const { return mDonePendingTask || mDonePendingOverlay; }
    bool isTaskRunning() const { return mTaskRunning; }
    void setTaskFastMode(bool on) { mTaskFastMode = on; }
    void startTaskTimer();
    // Asks for runTask() after 100 ms without a further request (at once in fast
    // mode while no task runs); dropped while a done is pending.
    void requestTask();
    // Called by the derived panel when the result of a task run has arrived.
    void taskFinished();

    // The size of the screen that shows the panel's parent (or the panel).
    static QSize screenSizeOf(const QWidget *panel);
    // The size of the working copy of a photo on a screen (in logical pixels) at a
    // scale factor, with reserve pixels of its width kept for the controls: the
    // photo's size when it fits the limit, else the photo scaled into it.
    static QSize workingSize(const QSize &photo, const QSize &screen, double factor, int reserve);
    // Fits item into view at viewSize: the scene rect around the item with a margin,
    // the zoom fixed at 95 % of the fit (at most 1) and the item centred; nothing
    // when the item or the size is empty.
    static void fitViewToItem(GraphicsView *view, QGraphicsItem *item, const QSize &viewSize);

    // The first visible panel, or null.
    static EditorPanel *activePanel();
    // The first visible panel that is closing, or null.
    static EditorPanel *closingPanel();
    // Rejects every visible panel.
    static void hideActivePanel();

public Q_SLOTS:
    virtual void showPanel();
    virtual void hidePanel();
    virtual void accept();
    virtual void reject();
    // The first call wins; later ones while it is pending are ignored.
    virtual void done(bool accepted);

    void showWaiting(bool useProgress);
    void hideWaiting();
    void setWaitingProgress(int progress);
    void showCompareLabel(QWidget *widget);
    void hideCompareLabel();

Q_SIGNALS:
    void visibilityChanged(bool visible);
    void finished(bool accepted);

protected:
    // Prepares the content for showing: loads the image, resets controls, starts
    // the first run. A panel that cannot work here closes itself instead (reject()),
    // and is then not shown.
    virtual void onShow() = 0;
    virtual void onDone(bool accepted);
    // A float panel's preview sizes itself to fit size.
    virtual void onContentResize(const QSize &size);
    virtual void runTask();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

protected Q_SLOTS:
    virtual void onWaitingVisibilityChanged(bool visible);
    virtual void onProgressChanged(int progress);
    virtual void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) = 0;

private Q_SLOTS:
    void onShortcutActivated();
    void onTaskTimerTimeout();

private:
    void _followParent();
    void updateContentFrameSize(const QSize &size);
    CoIconButton *_addButton(const QString &icon, const QString &text, const char *name, bool apply);
    void _close();

    int mPanelType;
    QMargins mMargins;
    CoIconButton *mCompareButton = nullptr;
    CoIconButton *mResetButton = nullptr;
    CoIconButton *mCancelButton = nullptr;
    CoIconButton *mApplyButton = nullptr;
    QFrame *mTopFrame = nullptr;
    CoIconButton *mTitleButton = nullptr;
    CoIconButton *mCloseButton = nullptr;
    QFrame *mBoxFrame = nullptr;
    QFrame *mContentFrame = nullptr;
    QVBoxLayout *mLeftLayout = nullptr;
    QFrame *mControlFrame = nullptr;
    QVBoxLayout *mControlLayout = nullptr;
    QFrame *mButtonFrame = nullptr;
    QGridLayout *mButtonGrid = nullptr;
    QLabel *mCompareLabel = nullptr;
    CoWaitingWidget *mWaiting = nullptr;
    QPointer<QWidget> mFocusWidget;
    FilterProcessor *mProcessor = nullptr;
    std::unique_ptr<FilterWorkerSet> mWorkerSet;
    ActionProperty mActionProperty;
    QPointer<EditorImageItem> mImageItem;
    QTimer *mTaskTimer = nullptr;
    QShortcut *mEscapeShortcut = nullptr;
    bool mTaskFastMode = false;
    bool mTaskRunning = false;
    bool mDonePendingTask = false;
    bool mDonePendingOverlay = false;
    bool mResult = false;
    // Set while onShow() runs; mClosedWhileOpening tells that it closed the panel.
    bool mOpening = false;
    bool mClosedWhileOpening = false;
};

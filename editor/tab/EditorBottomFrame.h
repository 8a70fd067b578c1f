#pragma once

#include "ZoomSlider.h"

#include <QFrame>
#include <QPoint>
#include <QVariant>

class BackgroundPatternButton;
class CoIconButton;
class CompareButtonHelper;
class EditorArea;
class GraphicsView;
class QAction;
class QLabel;
class QMenu;
class ShareMenuHelper;

// Keeps the zoom controls of the editor's bottom bar still while the editor is
// busy or a full-screen panel is open.
class MyZoomEventFilter : public ZoomSliderEventFilter
{
public:
    explicit MyZoomEventFilter(EditorArea *area)
        : mEditorArea(area)
    {
    }
    virtual ~MyZoomEventFilter() = default;

    bool filterZoomEvent(int control) override;

private:
    EditorArea *mEditorArea;
};

// The editor's bottom bar: the grid and canvas-background buttons, the zoom
// control, the picture's size and the pointer position, the history buttons
// (revert, undo, redo), the two press-and-hold compares, and the open, save and
// more buttons with the more menu (new, open, previous and next, close, save, save
// as, save as project, information, sharing) and the direct-save shortcut. In the
// editor-only window the save button hands the result back. Its buttons follow the undo history and the pending
// brush stroke; clicks are ignored while the editor is busy or a full-screen panel
// is open.
class EditorBottomFrame : public QFrame
{
    Q_OBJECT

public:
    EditorBottomFrame(EditorArea *area, QWidget *parent);
    ~EditorBottomFrame() override;

    void setExtensionMode(bool on);

    // Zoom factors of the zoom control (1.0 = 100 %).
    double zoom() const;
    double fitZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    // Whether the view's zoom lies within 10 % of the fit zoom.
    bool isFitZoom(GraphicsView *view) const;
    void updateZoomRange(GraphicsView *view);
    void updateZoomWithoutSignal(double zoom);

    void setSourceEnabled(bool enabled);
    bool isSourceEnabled() const { return mSourceEnabled; }
    // Disables the menu row and the more menu while block is true; answers whether
    // the row was disabled before.
    bool blockSave(bool block);
    void clickMoreMenu();

    ZoomSlider *zoomSlider() const { return mZoomSlider; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QLabel *infoLabel() const { return mInfoLabel; }
    ShareMenuHelper *shareHelper() const { return mShareHelper; }

public Q_SLOTS:
    // "size" (a QSize) and "pos" (a QPoint, or an invalid value) for the info label.
    void updateInfo(const QString &type, const QVariant &value);
    void triggerMoreMenu(QPoint globalPos);

Q_SIGNALS:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onMoreActionTriggered();
    void onShortcutActivated();
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onHistoryStateChanged(int undoCount, int redoCount);
    void onBrushStrokeChanged(bool isModified, int undoCount, int redoCount);

private:
    CoIconButton *_menuButton(const QString &icon, const QString &captionKey, const char *name);
    QAction *_moreAction(const QString &text, const QKeySequence &key, const char *name, bool onFrame);
    void updateButtonState();
    void _updateInfoLabelVisibility();

    EditorArea *mEditorArea;
    bool mExtensionMode = false;
    bool mSourceEnabled = false;
    int mUndoCount = 0;
    int mRedoCount = 0;
    bool mBrushStrokeModified = false;
    QString mSizeText;
    QString mPosText;

    MyZoomEventFilter mZoomFilter;
    CoIconButton *mGridButton = nullptr;
    BackgroundPatternButton *mBackgroundButton = nullptr;
    ZoomSlider *mZoomSlider = nullptr;
    QFrame *mInfoFrame = nullptr;
    QLabel *mInfoLabel = nullptr;
    QFrame *mMenuFrame = nullptr;
    QFrame *mHistoryFrame = nullptr;
    CoIconButton *mRevertButton = nullptr;
    CoIconButton *mUndoButton = nullptr;
    CoIconButton *mRedoButton = nullptr;
    CoIconButton *mCompareOriginalButton = nullptr;
    CoIconButton *mComparePreviousButton = nullptr;
    CompareButtonHelper *mCompareOriginal = nullptr;
    CompareButtonHelper *mComparePrevious = nullptr;
    CoIconButton *mOpenButton = nullptr;
    CoIconButton *mSaveButton = nullptr;
    CoIconButton *mMoreButton = nullptr;

    QMenu *mMoreMenu = nullptr;
    QAction *mNewAction = nullptr;
    QAction *mOpenAction = nullptr;
    QAction *mNewFromClipboardAction = nullptr;
    QAction *mPreviousAction = nullptr;
    QAction *mNextAction = nullptr;
    QAction *mCloseAction = nullptr;
    QAction *mSaveAction = nullptr;
    QAction *mSaveAsAction = nullptr;
    QAction *mSaveProjectAction = nullptr;
    QAction *mShowInfoAction = nullptr;
    ShareMenuHelper *mShareHelper = nullptr;
};

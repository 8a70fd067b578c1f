/*
 * Declares the frame's two-way contract with the rest of the tab. Zoom changes go out as signals,
 * while ranges, the enabled state and a zoom set from outside come in through the public methods;
 * the remaining input reaches private slots. Child widgets are held as plain pointers, and inline
 * getters hand several of them out. The types behind those pointers are only forward-declared, so
 * a caller that uses one must include its header.
 */
#pragma once

#include <QFrame>
#include <QPoint>

class BackgroundPatternButton;
class CoIconButton;
class CompareButtonHelper;
class CutoutWidget;
class GraphicsView;
class QAction;
class QLabel;
class QMenu;
class ShareMenuHelper;
class ZoomSlider;

// The bar under the Cutout tab: the canvas pattern, the zoom slider, the size text
// ("w x h ➔ w x h"), revert, undo, redo, the two press-and-hold compares (Space
// compares with the original), open, save and the more menu.
class CutoutBottomFrame : public QFrame
{
    Q_OBJECT

public:
    // The tab and the parent are separate arguments: the frame keeps its own pointer to the tab in
    // mTab and does not have to be its direct child.
    CutoutBottomFrame(CutoutWidget *tab, QWidget *parent);
    CoIconButton *openButton() const { return mOpenButton; }

    double zoom() const;
    double fitZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    bool isFitZoom(GraphicsView *view) const;
    void updateZoomRange(GraphicsView *view);
    void updateZoomWithoutSignal(double zoom);
    void setSourceEnabled(bool enabled);
    void updateInfo();

    ZoomSlider *zoomSlider() const { return mZoomSlider; }
    QLabel *infoLabel() const { return mInfoLabel; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *copyMaskAction() const { return mCopyMaskAction; }
    QAction *closeAction() const { return mCloseAction; }
    CoIconButton *button(const char *name) const;
    // Null without the sharing area.
    ShareMenuHelper *shareHelper() const { return mShareHelper; }

Q_SIGNALS:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();

public Q_SLOTS:
    void triggerMoreMenu(QPoint globalPos);

protected:
    // Qt calls this only for objects on which this frame was installed as an event filter;
    // returning true keeps the event from its target.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onHistoryChanged(int undoCount, int redoCount, bool hasPreview);
    void onButtonClicked();
    void onTrimMaskChanged();
    void onMoreActionTriggered();

private:
    CoIconButton *_menuButton(QWidget *parent, const QString &icon, const char *captionKey, const char *name);
    void _updateInfoVisibility();

    CutoutWidget *mTab;
    BackgroundPatternButton *mBackgroundButton;
    ZoomSlider *mZoomSlider;
    QFrame *mInfoFrame;
    QLabel *mInfoLabel;
    QFrame *mMenuFrame;
    CoIconButton *mRevertButton;
    CoIconButton *mUndoButton;
    CoIconButton *mRedoButton;
    CoIconButton *mCompareOriginalButton;
    CoIconButton *mComparePreviousButton;
    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    CoIconButton *mMoreButton;
    CompareButtonHelper *mCompareOriginal;
    CompareButtonHelper *mComparePrevious;
    QMenu *mMoreMenu;
    QAction *mOpenAction;
    QAction *mCloseAction;
    QAction *mCopyMaskAction;
    // The other pointers have no initialiser here, so the constructor has to set them before a
    // getter is called.
    ShareMenuHelper *mShareHelper = nullptr;
};

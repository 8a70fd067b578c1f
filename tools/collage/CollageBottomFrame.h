#pragma once

#include <QFrame>

class BackgroundPatternButton;
class CoIconButton;
class CollageWidget;
class GraphicsView;
class QAction;
class QMenu;
class ShareMenuHelper;
class TabMenuFrame;
class ZoomSlider;

// The bar under the Collage canvas: the canvas background-pattern toggle, the zoom
// slider, quarter turns and mirrors of the whole layout, and open (Ctrl+O), save
// (Ctrl+S) and the more menu (open photos, paste, open and save a collage project,
// print, and the preview, copy and share items when the sharing area supplies
// them). It is the tab's source of the zoom range and the fit zoom.
class CollageBottomFrame : public QFrame
{
    Q_OBJECT

public:
    CollageBottomFrame(CollageWidget *collage, QWidget *parent);
    CoIconButton *openButton() const { return mOpenButton; }

    double zoom() const;
    double fitZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    // Within a tenth of the fit zoom.
    bool isFitZoom(GraphicsView *view) const;
    void updateZoomRange(GraphicsView *view);
    void updateZoomWithoutSignal(double zoom);
    // The project file chosen in the save or open dialog, its folder remembered;
    // empty when the dialog was cancelled.
    QString askProjectPath(bool save);

    ZoomSlider *zoomSlider() const { return mZoomSlider; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *openPhotosAction() const { return mOpenPhotosAction; }
    QAction *loadProjectAction() const { return mLoadProjectAction; }
    QAction *saveProjectAction() const { return mSaveProjectAction; }
    QAction *printAction() const { return mPrintAction; }
    CoIconButton *rotateButton(bool clockwise) const { return clockwise ? mRotate90Button : mRotate270Button; }
    CoIconButton *flipButton(bool horizontal) const { return horizontal ? mFlipHButton : mFlipVButton; }
    // Null without the sharing area.
    ShareMenuHelper *shareHelper() const { return mShareHelper; }
    // This bar's own paste item when the sharing area is absent, else null.
    QAction *pasteAction() const { return mPasteAction; }

Q_SIGNALS:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();

public Q_SLOTS:
    void triggerMoreMenu(QPoint globalPos);

private Q_SLOTS:
    void onButtonClicked();
    void onRotateFlipButtonClicked();
    void onMoreActionTriggered();
    void onBackgroundPatternChanged(bool toggle);

private:
    CoIconButton *_turnButton(const QString &icon, const char *name);
    void _setPasteEnabled(bool enabled);
    // The project entries and print, after the paste entry.
    void _addProjectEntries();
    void _chooseProject(bool save);

    CollageWidget *mCollage;
    BackgroundPatternButton *mPatternButton;
    ZoomSlider *mZoomSlider;
    CoIconButton *mRotate270Button;
    CoIconButton *mRotate90Button;
    CoIconButton *mFlipHButton;
    CoIconButton *mFlipVButton;
    TabMenuFrame *mMenuFrame;
    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    CoIconButton *mMoreButton;
    QMenu *mMoreMenu;
    QAction *mOpenPhotosAction;
    QAction *mLoadProjectAction = nullptr;
    QAction *mSaveProjectAction = nullptr;
    QAction *mPrintAction = nullptr;
    QAction *mPasteAction = nullptr;
    ShareMenuHelper *mShareHelper = nullptr;
};

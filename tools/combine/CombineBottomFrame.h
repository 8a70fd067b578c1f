#pragma once

#include <QFrame>
#include <QStringList>

class BackgroundPatternButton;
class CoIconButton;
class CombineWidget;
class QAction;
class QMenu;
class ShareMenuHelper;
class TabMenuFrame;
class ZoomSlider;

// The bar under the Combine tab: the canvas background, the zoom slider, and open
// (Ctrl+O), save (Ctrl+S) and the more menu (open photos, and the paste, preview,
// copy and share items when the sharing area supplies them).
class CombineBottomFrame : public QFrame
{
    Q_OBJECT

public:
    CombineBottomFrame(CombineWidget *tab, QWidget *parent);

    // The controls and items that take the picture out.
    void setSourceEnabled(bool enabled);

    ZoomSlider *zoomSlider() const { return mZoomSlider; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *openPhotosAction() const { return mOpenPhotosAction; }
    CoIconButton *saveButton() const { return mSaveButton; }
    CoIconButton *openButton() const { return mOpenButton; }
    // Null without the sharing area.
    ShareMenuHelper *shareHelper() const { return mShareHelper; }

Q_SIGNALS:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();

public Q_SLOTS:
    void triggerMoreMenu(QPoint globalPos);
    void processListContextMenu(QString menu);

private Q_SLOTS:
    void onButtonClicked();
    void onMoreActionTriggered();

private:

    CombineWidget *mTab;
    BackgroundPatternButton *mBackgroundButton;
    ZoomSlider *mZoomSlider;
    TabMenuFrame *mMenuFrame;
    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    CoIconButton *mMoreButton;
    QMenu *mMoreMenu;
    QAction *mOpenPhotosAction;
    ShareMenuHelper *mShareHelper = nullptr;
};

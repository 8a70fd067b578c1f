#pragma once

#include <QFrame>
#include <QPoint>
#include <QString>

class BackgroundPatternButton;
class CoIconButton;
class PrintWidget;
class QAction;
class QMenu;
class ShareMenuHelper;
class TabMenuFrame;
class ZoomSlider;

// The bar under the Print tab: the canvas background and the zoom slider, then
// open (Ctrl+O), print (emphasised) and the more menu (open photos, and open from
// the clipboard when the sharing area supplies it). It also runs the commands of
// the strip's context menu and opens its menu where the canvas asks for one.
class PrintBottomFrame : public QFrame
{
    Q_OBJECT

public:
    PrintBottomFrame(PrintWidget *tab, QWidget *parent);

    // The print button.
    void setSourceEnabled(bool enabled);

    ZoomSlider *zoomSlider() const { return mZoomSlider; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *openPhotosAction() const { return mOpenPhotosAction; }
    CoIconButton *printButton() const { return mPrintButton; }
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
    PrintWidget *mTab;
    BackgroundPatternButton *mBackgroundButton;
    ZoomSlider *mZoomSlider;
    TabMenuFrame *mMenuFrame;
    CoIconButton *mOpenButton;
    CoIconButton *mPrintButton;
    CoIconButton *mMoreButton;
    QMenu *mMoreMenu;
    QAction *mOpenPhotosAction;
    ShareMenuHelper *mShareHelper = nullptr;
};

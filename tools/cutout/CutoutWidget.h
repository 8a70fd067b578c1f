#pragma once

#include "CommWidget.h"
#include "GraphicsEvent.h"
#include "IMGImage.h"

#include <QSize>
#include <QString>

#include <functional>

class CutoutBottomFrame;
class CutoutControlFrame;
class CutoutImageItem;
class GraphicsView;
class ToolTabChanges;
class ZoomNavigationWidget;

namespace IMG {
class Loader;
}

// The Cutout tab ("cutout"): one photo at a time on a zoomable canvas with the
// navigator, the tool panel at the right and the bottom bar. Photos arrive by a
// double-click in the explorer, the open dialog, drops and the clipboard; decoding
// runs on the loader's thread, and drops and pastes are ignored while it works.
// A photo opened, dropped or pasted over a changed cut, and the close, ask first
// whether to save the cut, as the quit does: a cut still under the mouse button and
// the work a cut leaves running under the busy overlay are in it by then.
class CutoutWidget : public CommWidget, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit CutoutWidget(QWidget *parent = nullptr);
    ~CutoutWidget() override;

    // Enters the tab's factory under "cutout".
    static void registerTab();

    GraphicsView *graphicsView() const { return mView; }
    CutoutControlFrame *controlFrame() const { return mControlFrame; }
    CutoutBottomFrame *bottomFrame() const { return mBottomFrame; }
    CutoutImageItem *imageItem() const { return mItem; }
    // Null without the viewer's navigator.
    ZoomNavigationWidget *navigation() const { return mNavigation; }

    // The save dialog over the result; whether it was written.
    bool saveImage();
    // Whether the photo has a cut (a step to undo, or a pending one) made since it
    // was opened or the result was last saved.
    bool isModified() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void loadImage(const QString &filePath);
    void explorerImageDoubleClicked(const QString &path) override;
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    void createImageFromClipboard();
    void openImage();
    void closeImage();
    void copyToMask();
    void showToast(const QString &text);
    // A changed cut asks whether to save the result first.
    bool confirmQuit(QWidget *widget) override;

protected:
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneKeyEvent(QKeyEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

private Q_SLOTS:
    void onImageLoaded(QString path, IMG::Image image, QSize size);
    void onZoomChanged(double zoom);
    void onViewSizeChanged();

private:
    void _loadImage(const QImage &image, const QString &name);
    // Runs replace (another photo, or none, in place of the cut) once no work runs
    // under the busy overlay and _mayReplace agrees.
    void _replaceWhenIdle(const std::function<void()> &replace);
    // Before another photo, or none, replaces a changed cut: asks whether to save
    // it first. False keeps the cut and the photo.
    bool _mayReplace();
    // The photo and its cut gone.
    void _clear();
    void _updateZoomRange();
    void _updateNavigationVisibility();

    IMG::Loader *mLoader;
    GraphicsView *mView;
    CutoutImageItem *mItem;
    CutoutControlFrame *mControlFrame;
    CutoutBottomFrame *mBottomFrame;
    ZoomNavigationWidget *mNavigation = nullptr;
    ToolTabChanges *mChanges;
};

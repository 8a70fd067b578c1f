#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class BackgroundPatternButton;
class BatchWidget;
class CoIconButton;
class CompareButtonHelper;
class GraphicsView;
class QAction;
class QLabel;
class QMenu;
class ShareMenuHelper;
class ZoomSlider;

// The bar under the batch editor's preview: background pattern, zoom, the size of
// the photo before and after the recipe, turning left and right, the held compare,
// open, saving every photo with the recipe (Ctrl+S) and the more menu (open photos, information, and the share items when the
// sharing area supplies them). It keeps no document state: every command goes to
// the tab.
class BatchBottomFrame : public QFrame
{
    Q_OBJECT

public:
    // keyWidgets: widgets in which holding Space compares, besides the tab.
    BatchBottomFrame(BatchWidget *tab, const QList<QWidget *> &keyWidgets, QWidget *parent);

    double zoom() const;
    double fitZoom() const;
    double minimumZoom() const;
    double maximumZoom() const;
    // The view's zoom lies within a tenth of the fit zoom.
    bool isFitZoom(GraphicsView *view) const;
    void updateZoomRange(GraphicsView *view);
    // Moves the slider without zoomChanged().
    void updateZoomWithoutSignal(double zoom);
    // Enables what needs photos in the list; opening stays usable.
    void setSourceEnabled(bool enabled);
    void updateSizeLabel(const QSize &source, const QSize &result);
    void hideSizeLabel();

    // "Batch/SettingsPath", else the pictures folder's "Lumivandra X" folder when it
    // holds a recipe file, else the pictures folder.
    static QString _settingsPath();

    QLabel *sizeLabel() const { return mSizeLabel; }
    ZoomSlider *zoomSlider() const { return mZoomSlider; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *openPhotosAction() const { return mOpenPhotosAction; }
    QAction *showInfoAction() const { return mShowInfoAction; }
    QAction *loadRecipeAction() const { return mLoadRecipeAction; }
    QAction *saveRecipeAction() const { return mSaveRecipeAction; }
    CompareButtonHelper *compareHelper() const { return mCompareHelper; }

Q_SIGNALS:
    void zoomChanged(double zoom);
    void zoomPressed();
    void zoomReleased();

public Q_SLOTS:
    void triggerMoreMenu(const QPoint &globalPos);
    // "open" and "paste" from the strip's menu; anything else is ignored.
    void processListContextMenu(const QString &menu);

private Q_SLOTS:
    void onButtonClicked();
    void onMoreActionTriggered();
    void onCompareButtonPressed();
    void onCompareButtonReleased();

private:
    CoIconButton *_menuButton(const QString &icon, const char *captionKey, const char *name);
    void _openPhotos();
    void _saveAll();
    void _loadRecipe();
    void _saveRecipe();
    // Asks for a recipe file to save or open; remembers its folder. Empty when cancelled.
    QString _askRecipeFile(bool save);

    BatchWidget *mTab;
    BackgroundPatternButton *mBackgroundButton;
    ZoomSlider *mZoomSlider;
    QLabel *mSizeLabel;
    CoIconButton *mRotateLeftButton;
    CoIconButton *mRotateRightButton;
    QFrame *mMenuFrame;
    CoIconButton *mCompareButton;
    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    CoIconButton *mMoreButton;
    CompareButtonHelper *mCompareHelper;
    QMenu *mMoreMenu;
    QAction *mOpenPhotosAction;
    QAction *mShowInfoAction;
    QAction *mLoadRecipeAction;
    QAction *mSaveRecipeAction;
    ShareMenuHelper *mShareHelper;
};

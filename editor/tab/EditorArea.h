#pragma once

#include "ActionProperty.h"
#include "EditorToolContext.h"
#include "FSFileIdentity.h"
#include "IMGImage.h"
#include "ShareAction.h"

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class CoColorMagnifier;
class CoIconButton;
class EditorBottomFrame;
class EditorBrushLayer;
class EditorDockFrame;
class EditorGridItem;
class EditorImageItem;
class EditorMaskItem;
class EditorObjectLayer;
class EditorPropertyBox;
class EditorSaveDialog;
class EditorSideFrame;
class EditorTopFrame;
class EditorWidget;
class GraphicsImageCompareItem;
class GraphicsObject;
class GraphicsScene;
class GraphicsView;
class HistogramFrame;
class HistoryManager;
class ImageInfoWidget;
class ProjectReader;
class ProjectWriter;
class QFrame;
class QGraphicsItemGroup;
class QKeyEvent;
class QLabel;
class QMimeData;
class QMovie;
class QPropertyAnimation;
class QSplitter;
class QTimer;
class ZoomNavigationWidget;

// The editing context of the editor tab: it owns the canvas (view and scene with
// the edited picture, the preview, the grid and the layers of objects and strokes),
// the bars and frames around it (top bar with the modes, bottom bar, option
// column, dock strip, histogram, navigator, tags over the view) and the undo
// history, lays them out and wires them together. Modes, bars and tools reach all
// of it through this object.
//
// It opens, replaces and closes the picture (a same-size replacement sweeps from
// the old pixels to the new), keeps zoom range, fit, navigation, grid and the
// size read-out in step, shows previews and press-and-hold comparisons, routes
// keys, shortcuts and drops, runs undo and redo with their toasts and follows the
// history's replays with one progress bar. GUI thread only.
class EditorArea : public QWidget, public ShareAction, public EditorToolContext
{
    Q_OBJECT
    Q_PROPERTY(double imageAnimationFactor READ imageAnimationFactor WRITE setImageAnimationFactor)

public:
    explicit EditorArea(EditorWidget *widget);
    ~EditorArea() override;

    // ---- parts ----
    EditorWidget *editorWidget() const { return mEditorWidget; }
    QWidget *contextWidget() override { return this; }
    GraphicsView *graphicsView() const override { return mGraphicsView; }
    GraphicsScene *graphicsScene() const override;
    // Finishes a running sweep first.
    EditorImageItem *imageItem() override;
    GraphicsImageCompareItem *previewItem() const override { return mPreviewItem; }
    EditorGridItem *gridItem() const { return mGridItem; }
    // Null without the objects or the brushes area.
    EditorObjectLayer *objectControlItem() const override { return mObjectLayer; }
    EditorBrushLayer *brushControlItem() const { return mBrushLayer; }
    // The one adjustment mask item over the canvas, made hidden on first use.
    EditorMaskItem *maskItem() override;
    EditorTopFrame *topFrame() const { return mTopFrame; }
    QFrame *workFrame() const { return mWorkFrame; }
    QFrame *optionFrame() const { return mOptionFrame; }
    // The tool catalogue right of the canvas; hidden until the basic mode shows it.
    EditorSideFrame *sideFrame() const { return mSideFrame; }
    EditorDockFrame *dockFrame() const { return mDockFrame; }
    EditorBottomFrame *bottomFrame() const { return mBottomFrame; }
    HistoryManager *historyManager() const override { return mHistoryManager; }
    // The host of the tool property widgets.
    EditorPropertyBox *propertyBox() const override { return mPropertyBox; }
    CoColorMagnifier *colorMagnifier() const override { return mColorMagnifier; }
    HistogramFrame *histogramFrame() const override { return mHistogramFrame; }
    // Null without the viewer.
    ZoomNavigationWidget *navigation() const { return mNavigation; }
    ImageInfoWidget *infoDialog() const;

    // ---- the picture ----
    QString imagePath() const override { return mImagePath; }
    QString imageName() const override { return mImageName; }
    void setImagePath(const QString &path) { mImagePath = path; }
    // The opened file decoded damaged (part of the picture is made up) and has not
    // been saved over since: saving over it asks first.
    bool isSourceDamaged() const { return mSourceDamaged; }
    // The file the picture was just saved to, as the save left it (inode 0 where it
    // cannot be told): the next save over it binds to it.
    void setSourceFile(const FS::FileIdentity &written)
    {
        mSourceFile = written;
        mSourceFileKnown = written.inode != 0;
    }
    // Also shown in the top bar.
    void setImageName(const QString &name);
    IMG::Image image() const { return mImage; }
    QImage qImage() const override;
    IMG::Exif exif() const override;
    QSize imageSize() const override;
    QPoint imageDpi() const override;
    void setImageDpi(int x, int y) override;

    // ---- state ----
    bool isExtensionMode() const { return mExtensionMode; }
    bool isExtensionOverwrite() const { return mExtensionOverwrite; }
    void setExtensionMode(bool on);
    void setExtensionOverwrite(bool on) { mExtensionOverwrite = on; }
    bool gridEnabled() const { return mGridEnabled; }
    bool taskProgressEnabled() const override { return mTaskProgressEnabled; }
    void setTaskProgressEnabled(bool enabled) override { mTaskProgressEnabled = enabled; }
    bool isDraftPreview() const { return mDraftPreview; }
    bool isReplaying() const { return mReplaying; }

    // ---- items of tools ----
    void addGraphicsItem(GraphicsObject *item) override;
    // The caller keeps the item.
    void removeGraphicsItem(GraphicsObject *item) override;
    // Adds dropped or pasted pictures as objects while the object mode is current.
    bool loadImageToObject(const QStringList &paths);
    bool loadImageToObject(const QImage &image);

    bool isWaiting() const override;
    // While a project's objects are put on the layer: their additions are recorded
    // as one snapshot afterwards, not one history entry each.
    bool isLoadingObjects() const { return mLoadingObjects; }
    // Answers whether saving was blocked before.
    bool blockSave(bool block) override;
    // Applies pending strokes; true when closing needs the save question (the
    // history is not at its saved entry).
    bool prepareClose();
    // Whether the key was used.
    bool processKeyEvent(QKeyEvent *event);
    bool processShortcut(const QKeySequence &sequence);

    // ---- history ----
    void undo();
    void undoAll();
    void redo();
    // {"imageItemState": the decoration state, "objectStateIndex": the objects' snapshot}.
    QVariantMap historyProperties() const override;
    // A dropped ".acv" curve file, applied by the basic mode; nothing without a picture.
    void applyCurveFile(const QString &path);

    // ---- saving ----
    // Each commits pending object changes and applies pending strokes first.
    // Shows the save dialog (asking first whether objects beyond the edges grow the
    // canvas); true when it was accepted, that is when the picture was saved.
    bool saveImage();
    // A direct save (ask false) or a save-as (ask true) without showing the dialog
    // where that is possible; the dialog otherwise.
    void saveImageByShortcut(bool ask);
    void saveProjectByShortcut();
    // The editor-only window's result, written without a question when the edit has
    // unsaved changes; waits for the write. False (after telling the user) when it
    // failed: the window then stays open and the handed-over file stays.
    bool saveImageForExtension();
    // The picture as it is saved: the image item with its decoration and shadow, the
    // objects drawn over it, the canvas grown to take in objects beyond its edges
    // when grow; the picture itself without objects and decoration. Null when it
    // cannot be rendered.
    QImage flattenedImage(bool grow);

    // ---- editor projects ----
    // The history's pictures for a project (replayed where they were freed); empty
    // when they cannot be had.
    QList<QImage> createProjectImageList();
    // Fills writer with the project's entries; the pictures are encoded when the
    // writer saves.
    void saveProject(ProjectWriter *writer, const QList<QImage> &images);
    // Rebuilds the editor from a reader that has loaded a container; a container
    // that is no editor project (or one refused by the reader) leaves the editor as
    // it was (in the basic mode) and gives false.
    bool loadProject(ProjectReader *reader);

    // ---- sharing ----
    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

    void invalidateShadow() override;
    void updateHistogramFramePosition() override;
    void updateZoomRange();

    // ---- display ----
    // Opens a picture: path is its folder, name its file name (both empty for new
    // and pasted pictures). Starts a new history.
    void loadImage(const QString &path, const QString &name, const IMG::Image &image);
    // Back to the empty canvas.
    void unloadImage();
    // Replaces the pixels (after an action, an undo or redo step, a crop);
    // animation 0 shows them at once, another value sweeps with that overlay kind.
    void setImage(const QImage &image, int animation) override;
    void updateImage(bool reset, int animation);
    void _setImage(const QImage &image, int animation);
    void __setImage(const QImage &image);
    void imageItemSizeChanged(bool fit, bool withNavigation);
    void updateNavigation();
    void updateNavigationVisibility();
    // Around a tool's preview; draft when it was computed on a reduced copy.
    void setPreviewMode(bool on, bool draft) override;
    void updatePreviewScaleLabel();
    void updatePreviewBeforeAfterLabel();
    // Press (on) and release of a compare: with the original, or with the previous state.
    void compareImage(bool on, bool original);
    void showCompareLabel(bool original) override;
    void hideCompareLabel() override;
    void updateInfo();
    void _finishAnimation();
    bool isImageAnimationRunning() const;
    QImage pendingImage() const { return mPendingImage; }
    double imageAnimationFactor() const { return mImageAnimationFactor; }
    void setImageAnimationFactor(double factor);

public Q_SLOTS:
    void showWaiting(bool useProgress = true, int delay = 500) override;
    void hideWaiting() override;
    void setWaitingProgress(int value) override;
    void setWaitingCancelable(bool cancelable) override;
    void showToast(const QString &text);
    void processVisibilityChange(bool visible);
    void processWindowMinimized();
    void processWaitingVisibilityChanged(bool visible);
    void processWaitingCancelRequested();
    void toggleInfo();
    void setGridEnabled(bool enabled);
    // A tool starts or ends a computation: the spinning indicator in the middle of
    // the canvas, kept through gaps of under 10 ms.
    void onPropertyWidgetTaskChanged(bool running);

Q_SIGNALS:
    // Data dropped on the canvas.
    void fileDropped(const QMimeData &mimeData);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private Q_SLOTS:
    void onImageItemMarginsChanged();
    void onPreviewItemSizeChanged();
    void onPreviewItemModeChanged(int mode);
    void onPreviewSplitterMoved();
    void onZoomChanged(double zoom);
    void onViewSizeChanged();
    void onImageAnimationFinished();
    void onDropHintLinkActivated(const QString &link);
    void onBrushStateChanged(bool active);
    void onHistogramFrameStateChanged(bool minimized);
    void onHistoryChanged(QImage image, ActionProperty actionProperty, QVariantMap properties, int direction);
    void onHistoryReplayStarted(int timeSum, QList<int> timeList);
    void onHistoryReplayed();
    void onHistoryReplayFinished();
    void onHistoryReplayFailed(ActionProperty actionProperty);
    void onHelpButtonClicked();
    void onImageSaveStarted();
    void onImageSaveFinished();
    void onImageSaved(bool isFileChanged, QString path);
    void onExtensionImageSaveStarted();
    void onExtensionImageSaveFinished(QString filePath, bool success, QString error);

private:
    void _buildScene();
    void _buildFrames();
    void _buildOverlays();
    void _placeOverlays(const QSize &viewSize);
    void _updateGrid(bool hasImage);
    // The mask item over the displayed picture's rectangle.
    void _updateMaskRect();
    void _restoreProperties(const QVariantMap &properties);
    void _commitPending();
    // A copy of the picture (format, metadata, dpi) with the flattened pixels; false,
    // after telling the user, when they cannot be rendered.
    bool _flattenedCopy(bool grow, IMG::Image &image);
    // A save dialog for the picture, deleted when it closes.
    EditorSaveDialog *_createSaveDialog(const IMG::Image &image);
    // Connects the busy overlay to a dialog driven by a shortcut.
    void _connectShortcutSave(EditorSaveDialog *dialog);
    // After a shortcut pressed one of its buttons: a dialog that did not start a save
    // (its file dialog was cancelled) goes.
    void _finishShortcutSave(EditorSaveDialog *dialog);
    void _setTagMap(const IMG::Exif &exif, const QString &name, const QDateTime &time);
    QLabel *_tagLabel(const char *name, const QString &styleSheet);

    bool mExtensionMode = false;
    bool mExtensionOverwrite = false;
    QString mImagePath;
    QString mImageName;
    IMG::Image mImage;
    bool mSourceDamaged = false;
    // The file the picture was read from, or last saved to, as it was then: a save
    // over it binds to it (mSourceFileKnown).
    FS::FileIdentity mSourceFile;
    bool mSourceFileKnown = false;
    HistoryManager *mHistoryManager = nullptr;
    bool mReplaying = false;
    bool mLoadingObjects = false;
    int mReplayTimeSum = 1;
    int mReplayElapsed = 0;
    int mReplayStepTime = 0;
    QList<int> mReplayTimeList;
    EditorWidget *mEditorWidget;
    GraphicsView *mGraphicsView = nullptr;
    QFrame *mWorkFrame = nullptr;
    EditorTopFrame *mTopFrame = nullptr;
    QFrame *mOptionFrame = nullptr;
    EditorSideFrame *mSideFrame = nullptr;
    EditorDockFrame *mDockFrame = nullptr;
    EditorPropertyBox *mPropertyBox = nullptr;
    EditorBottomFrame *mBottomFrame = nullptr;
    ZoomNavigationWidget *mNavigation = nullptr;
    QLabel *mCompareLabel = nullptr;
    QLabel *mDraftLabel = nullptr;
    QLabel *mBeforeLabel = nullptr;
    QLabel *mAfterLabel = nullptr;
    QSplitter *mPreviewSplitter = nullptr;
    QLabel *mTaskIndicator = nullptr;
    QMovie *mTaskMovie = nullptr;
    QTimer *mTaskIndicatorTimer = nullptr;
    CoIconButton *mHelpButton = nullptr;
    CoColorMagnifier *mColorMagnifier = nullptr;
    HistogramFrame *mHistogramFrame = nullptr;
    EditorImageItem *mImageItem = nullptr;
    EditorGridItem *mGridItem = nullptr;
    GraphicsImageCompareItem *mPreviewItem = nullptr;
    QGraphicsItemGroup *mExtraItemGroup = nullptr;
    EditorObjectLayer *mObjectLayer = nullptr;
    EditorBrushLayer *mBrushLayer = nullptr;
    EditorMaskItem *mMaskItem = nullptr;
    bool mDraftPreview = false;
    bool mGridEnabled = false;
    bool mTaskProgressEnabled = true;
    QPropertyAnimation *mImageAnimation = nullptr;
    double mImageAnimationFactor = 0;
    QImage mPendingImage;
    QPointer<ImageInfoWidget> mInfoDialog;
    bool mExtensionSaveSucceeded = false;
    // Why it failed, where the saver could tell.
    QString mExtensionSaveError;
};

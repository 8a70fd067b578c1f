#pragma once

#include "StyleResource.h"
#include "ViewerActionHandler.h"

#include <QFrame>
#include <QKeySequence>
#include <QList>
#include <QPointer>

class CoIconButton;
class CoWaitingWidget;
class FullScreenControlFrame;
class GifPlayerWidget;
class ImageFileModel;
class ImageInfoView;
class ImageZoomViewLoader;
class LoupeZoomView;
class QButtonGroup;
class QItemSelectionModel;
class QLabel;
class QMimeData;
class QTimer;
class ViewerActions;

namespace IMG {
class Exif;
class Image;
} // namespace IMG

// The loupe of the viewer tab: the tab's current file large, in one or two cells
// side by side (three are built), over the tab's own file model and selection
// model, so that every step moves the list's selection. A top bar of navigation
// and mode buttons, the information pane and the control bar surround the cells;
// the cells share one loader, and two photos of equal size zoom and pan together.
// The loupe has its own action table, so the viewer's commands and shortcuts act
// on the current cell's file. It covers its parent and follows its size.
class LoupeView : public QFrame, public ViewerActionHandler
{
    Q_OBJECT

public:
    static constexpr int CellCount = 3;

    LoupeView(ImageFileModel *model, QItemSelectionModel *selectionModel, CoWaitingWidget *waitingWidget,
              QWidget *parent);
    ~LoupeView() override;

    void start();
    void stop();
    void setViewCount(int count);
    int viewCount() const { return mViewCount; }
    bool setZoomViewIndex(int index, bool force);
    bool setZoomViewIndex(LoupeZoomView *cell);
    int zoomViewIndex() const { return mZoomViewIndex; }
    int adjustCurrentRow(int delta);
    static int calcRow(int row, int delta, int count);
    int findCurrentRow() const;
    void updateInfoView();
    void updateFitButton();
    void processShortcut(const QKeySequence &key);

    // ViewerActionHandler
    QList<QString> selectedPathList() override;
    int flaggedPathCount(int flag) override;
    QList<QString> flaggedPathList(int flag) override;
    bool handleAction(int actionCode) override;

    // The parts, for the tab and tests.
    LoupeZoomView *cell(int index) const { return mCells.value(index); }
    LoupeZoomView *currentCell() const { return mCells.at(mZoomViewIndex); }
    QString currentPath() const;
    ImageZoomViewLoader *loader() const { return mLoader; }
    ImageInfoView *infoView() const { return mInfoView; }
    CoIconButton *infoToggle() const { return mInfoButton; }
    FullScreenControlFrame *controlFrame() const { return mControlFrame; }
    QFrame *bottomFrame() const { return mBottomFrame; }
    QLabel *positionLabel() const { return mPositionLabel; }
    ViewerActions *viewerActions() const { return mViewerActions; }
    GifPlayerWidget *gifPlayer() const { return mGifPlayer; }
    // The top bar's button with the theme image; null when there is none.
    CoIconButton *topButton(const QString &image) const;

public Q_SLOTS:
    void forward(bool lockIndex);
    void backward(bool lockIndex);
    void updateCurrent(int animationDirection);
    void syncConfig();
    void syncFlagButtons();
    void onTransitionEffectChanged(const QString &effect);
    void onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style);
    void onShowGPSChanged(bool show);

Q_SIGNALS:
    void finished(int mode, QString path);
    void optionRequested(const QWidget *anchor);
    void tabRequested(const QString &tab, const QMimeData &mimeData, const QString &mode);
    void fileChanged(QString srcFilePath, QString dstFilePath);
    void fileRenamed(QString srcFilePath, QString dstFilePath);
    void fileSelectionRequested(QList<QString> pathList);
    void infoRequested();
    void infoViewToggled(bool checked);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void onZoomViewTurned(int dir);
    void onContentChanged(int width, int height);
    void onScaleChanged(int scale);
    void onScaleUnderMouseChanged(int scale);
    void onScaleRangeChanged(int minScale, int maxScale, int scale);
    void onClipChanged(const QRectF &rect);
    void onFitModeChanged(int fitMode);
    void onCurrentImageChanged(const QString &path, const IMG::Image &image);
    void onZoomSliderChanged(int value);
    void onZoomSliderPressed();
    void onZoomSliderReleased();
    void onInfoButtonToggled(bool checked);
    void onInfoTimerTimeout();
    void onShortcutActivated();
    void onButtonClicked();
    void onCommandRequested(const QString &cmd, QWidget *widget);
    void onContextMenuRequested(const QPoint &pos, const QString &filePath, const IMG::Exif &exif);
    void onInfoMetaMenuRequested(const QPoint &pnt);
    void onZoomViewPressed();
    void onZoomViewDoubleClicked();
    void onZoomViewActionRequested(int actionCode);
    void onZoomViewPlayRequested(const QString &format, const QString &path, const QSize &imageSize,
                                 const QRect &startRect);
    void onGifPlayerStopped();
    void onFileChanged(const QString &srcFilePath, const QString &dstFilePath);
    void onFileRenamed(const QString &srcFilePath, const QString &dstFilePath);
    void onFileFlagChanged(const QList<QString> &pathList, int flag);
    void onVideoThumbnailChanged(const QString &filePath);
    void onListPrepared();

private:
    CoIconButton *_newTopButton(const QString &image, const QString &tip);
    QString _rowPath(int row) const;
    // Fills the visible cells around the current row c with the current cell at
    // zoomViewIndex; the loader gets the positions in the order given, those of
    // the cells beyond the visible ones as paths ahead.
    void _fillWindow(int row, const QList<int> &loadOrder, int animationDirection);
    // The visible cell that shows the path; null when none does.
    LoupeZoomView *_visibleCellOf(const QString &path) const;
    bool _isCurrentSender() const;
    // Whether the other cell shows content of the current cell's pixel size.
    bool _sameContent(const LoupeZoomView *other) const;
    void _deleteCurrent();
    void _updateCommandVisibility();
    // Where the current cell shows its still whole, in this view's coordinates;
    // empty without one.
    QRect _stillRect() const;

    ImageFileModel *mModel;
    QItemSelectionModel *mSelectionModel;
    QFrame *mTopFrame;
    CoIconButton *mCloseButton;
    CoIconButton *mBackwardButton;
    CoIconButton *mForwardButton;
    CoIconButton *mOneUpButton;
    CoIconButton *mTwoUpButton;
    CoIconButton *mGridButton;
    CoIconButton *mListButton;
    CoIconButton *mLoupeButton;
    CoIconButton *mFullScreenButton;
    QButtonGroup *mCountGroup;
    int mViewCount = 1;
    int mZoomViewIndex = 0;
    QList<LoupeZoomView *> mCells;
    ImageZoomViewLoader *mLoader;
    ImageInfoView *mInfoView;
    CoIconButton *mInfoButton;
    GifPlayerWidget *mGifPlayer = nullptr;
    QFrame *mBottomFrame;
    FullScreenControlFrame *mControlFrame;
    QLabel *mPositionLabel;
    QTimer *mInfoTimer;
    bool mInfoHover = false;
    ViewerActions *mViewerActions;
};

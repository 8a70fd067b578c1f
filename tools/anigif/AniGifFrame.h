#pragma once

#include "AniGifListItem.h"

#include <QFrame>
#include <QImage>
#include <QModelIndex>
#include <QPoint>
#include <QSize>
#include <QVariantMap>

class AniGifListItemMenuWidget;
class AniGifListModel;
class AniGifWidget;
class CoPopup;
class DropHintLabel;
class HIconListContextMenuHelper;
class HIconListView;
class QAction;
class QTimer;

// The work area of the animated GIF tab, which plays the animation as it will be
// written: each frame held for its time, then carried into the next by its
// transition in ten steps 100 ms apart, looping, at the GIF's size (scaled down
// only where the panel is smaller), with the caption over every frame. It also
// keeps what belongs to the animation as a whole: the current row, the GIF size,
// the caption (textInfo), the cell menu that sets the time and effect of the
// selected frames, and the strip's context menu. GUI thread only.
class AniGifFrame : public QFrame
{
    Q_OBJECT

public:
    AniGifFrame(AniGifListModel *model, HIconListView *view, AniGifWidget *widget);

    void play();
    void pause();
    bool isPlay() const { return mPlaying; }

    // Reads row (row 0 when outside the list) into item; the row read.
    int itemAt(int row, AniGifListItem &item) const;

    // The size asked for; -1 on one side derives it from the first frame.
    void setGifSize(int width, int height);
    void updateGifSize();
    QSize gifSize() const { return mGifSize; }
    // The length of the side to derive: b is its length in the picture, a that of
    // the known side, c what that side is asked to be; a round length is preferred
    // among those that round back to c.
    static int fitLength(int a, int b, int c);

    void setTime(int time, bool all);
    void setEffect(AniGifListItem::Effect effect, bool all);
    int defaultTime() const;
    void setDefaultTime(int time);
    AniGifListItem::Effect defaultEffect() const;
    void setDefaultEffect(AniGifListItem::Effect effect);
    // The effect every frame has; the default with no frames, -1 when they differ.
    AniGifListItem::Effect effectFromAll() const;

    QString text() const;
    void setText(const QString &text);
    QPoint textPosition() const;
    void setTextPosition(const QPoint &position);
    QFont textFont() const;
    void setTextFont(const QFont &font);
    int textFontScale() const;
    void setTextFontScale(int scale);
    bool textOutline() const;
    void setTextOutline(bool outline);
    QVariantMap textInfo() const { return mTextInfo; }

    int selectedCount() const;

    // Runs the save dialog over the frames at the GIF size with the caption;
    // saveDialogClosed follows. Whether the GIF was written.
    bool save();

    int currentRow() const { return mCurrentRow; }
    bool isRunning() const { return mRunning; }
    double progress() const { return mProgress; }
    QTimer *frameTimer() const { return mFrameTimer; }
    QTimer *transitionTimer() const { return mTransitionTimer; }
    DropHintLabel *dropHint() const { return mDropHint; }
    // Made on first use; null before.
    CoPopup *cellPopup() const { return mCellPopup; }
    AniGifListItemMenuWidget *cellMenu() const { return mCellMenu; }
    HIconListContextMenuHelper *contextMenuHelper() const { return mContextMenu; }
    QAction *showInfoAction() const { return mShowInfoAction; }
    // Where the animation is drawn inside the frame.
    QRectF displayRect() const;

public Q_SLOTS:
    void setCurrentIndex(const QModelIndex &index);

Q_SIGNALS:
    void playStatusChanged(bool isPlay);
    void saveDialogClosed();
    void rowChanged(int row, int rowCount);
    void gifSizeChanged(QSize size);
    // The GIF size or the caption changed.
    void animationChanged();
    void listContextMenuRequested(QString menu);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onFileOrderChanged();
    void onFileRowCountChanged(int rowCount);
    void onTimeout();
    void onAnimationTimeout();
    void onAnimationFinished();
    void onListCellMenuClicked(QModelIndex index, QPoint point);
    void onFilterStarted();
    void onFilterFinished();
    void onFilterProgressChanged(int progress);
    void onCustomActionTriggered(QAction *action, QPoint pos);
    void onTimeChanged(int time);
    void onEffectChanged(AniGifListItem::Effect effect);
    void onDeleteButtonClicked();

private:
    void _readCurrent();
    void _restartFrame();
    void _setTextInfo(const QString &key, const QVariant &value);
    QList<QModelIndex> _targetRows(bool all) const;

    AniGifWidget *mTab;
    AniGifListModel *mModel;
    HIconListView *mStrip;
    DropHintLabel *mDropHint;
    QTimer *mFrameTimer;
    QTimer *mTransitionTimer;
    HIconListContextMenuHelper *mContextMenu;
    QAction *mShowInfoAction;
    CoPopup *mCellPopup = nullptr;
    AniGifListItemMenuWidget *mCellMenu = nullptr;
    int mCurrentRow = 0;
    bool mPlaying = true;
    bool mRunning = false;
    double mProgress = 0.0;
    QVariantMap mTextInfo;
    AniGifListItem mCurrentItem;
    AniGifListItem mNextItem;
    int mRequestedWidth = 300;
    int mRequestedHeight = 300;
    QSize mGifSize{300, 300};
    QImage mBuffer;
};

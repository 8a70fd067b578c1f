#pragma once

#include "CommWidget.h"
#include "ShareAction.h"

#include <QList>
#include <QString>

class AniGifBottomFrame;
class AniGifControlFrame;
class AniGifFrame;
class AniGifListModel;
class HIconListView;
class ToolTabChanges;

// The Animated GIF tab ("anigif"): the strip of frames over the preview that plays
// them, the column of time, size and caption controls at the right, and the
// bottom bar. Frames arrive by a double-click in the explorer, drops
// on the preview, the strip or the tab button, pastes and the open dialog; the new
// frames are selected. Playback pauses while the tab is hidden or the window is
// inactive and comes back as the user left it. The tab shares no picture.
class AniGifWidget : public CommWidget, public ShareAction
{
    Q_OBJECT

public:
    explicit AniGifWidget(QWidget *parent = nullptr);

    // Enters the tab's factory under "anigif".
    static void registerTab();

    AniGifListModel *listModel() const { return mModel; }
    HIconListView *listView() const { return mStrip; }
    AniGifFrame *preview() const { return mPreview; }
    AniGifBottomFrame *bottomFrame() const { return mBottomFrame; }
    AniGifControlFrame *controlFrame() const { return mControlFrame; }

    // The save dialog over the frames; whether the GIF was written.
    bool save();
    // Whether the tab holds frames that changed since the tab started empty or the
    // GIF was last saved (frames, their order, times, transitions and pictures, the
    // GIF size and the caption).
    bool isModified() const;

    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void showToast(const QString &text);
    void loadFiles(const QList<QString> &fileList);
    void explorerImageDoubleClicked(const QString &path) override;
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    void visibilityChanged(bool visible) override;
    // Changed frames ask whether to save the GIF first.
    bool confirmQuit(QWidget *widget) override;

private:
    void _suspend();
    void _resume();

    AniGifListModel *mModel;
    HIconListView *mStrip;
    AniGifFrame *mPreview;
    AniGifBottomFrame *mBottomFrame;
    AniGifControlFrame *mControlFrame;
    ToolTabChanges *mChanges;
    // Whether the tab paused the preview itself (hidden or inactive), and the
    // playing state it found then.
    bool mSuspended = false;
    bool mWasPlaying;
};

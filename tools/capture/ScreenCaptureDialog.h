#pragma once

#include "ScreenToolDialog.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>

class CoIconButton;
class QCheckBox;
class QLabel;
class QRadioButton;
class ScreenCaptureFullScreen;

// The screen capture tool of the tools menu: a small dialog that stays on top and
// takes the screen that holds it, a window the user clicks, a rectangle the user drags
// or a timed shot of a screen, and repeats the last capture. The picture goes onto
// the clipboard or, through captured, to the editor; nothing is written to disk.
class ScreenCaptureDialog : public ScreenToolDialog
{
    Q_OBJECT

public:
    explicit ScreenCaptureDialog(QWidget *parent);
    ~ScreenCaptureDialog() override;

    // Registers the tool with the tools menu.
    static void registerTool();

    // Plays the shutter sound; CoSys::playSound unless a test sets another player.
    using SoundPlayer = std::function<void(const QString &path)>;
    void setSoundPlayer(SoundPlayer player);

    // The overlays made so far, one per screen.
    QList<ScreenCaptureFullScreen *> fullScreens() const { return mFullScreens; }

Q_SIGNALS:
    void captured(QImage image, QString filename);

private Q_SLOTS:
    void onButtonClicked();
    void onTargetRadioClicked();
    void onSoundCheckBoxClicked();
    void onVisibilityChanged(bool visible);
    void onCaptureFull();
    void onCaptureFullTimed();
    void onRepeatScreenCapture();
    void onCaptureRegionRequested(QRect rect);
    void onCaptureRegion();
    void onCaptureWindowRequested(QPoint pos);
    void onCaptureWindow();
    void onShowFullScreens();

private:
    enum LastKind { LastNone = 0, LastRect = 1, LastWindow = 2 };

    void updateLabels(const QRect &rect);
    void showFullScreens(bool windowMode);
    void hideFullScreens();
    void deleteFullScreens();
    void hideWindows();
    void showWindows();
    void processCapturedImage(const QImage &image, const QRect &rect);
    void captureScreenRect(const QRect &rect);
    // The windows come back, the picture goes on, and the capture of that kind is
    // recorded for a repeat (LastNone records nothing).
    void finishCapture(const QImage &image, const QRect &rect, int kind);
    void later(void (ScreenCaptureDialog::*slot)());

    CoIconButton *mFullButton = nullptr;
    CoIconButton *mWindowButton = nullptr;
    CoIconButton *mRectButton = nullptr;
    CoIconButton *mTimedButton = nullptr;
    CoIconButton *mRepeatButton = nullptr;
    QRadioButton *mClipboardRadio = nullptr;
    QRadioButton *mEditorRadio = nullptr;
    QCheckBox *mSoundCheck = nullptr;
    QLabel *mPosLabel = nullptr;
    QLabel *mSizeLabel = nullptr;
    QList<ScreenCaptureFullScreen *> mFullScreens;
    SoundPlayer mSoundPlayer;

    // The mode of the overlays that open once the windows are gone.
    bool mOverlayWindowMode = false;
    QRect mTimedRect;
    QRect mRegionRect;
    QPoint mWindowPoint;
    int mLastKind = LastNone;
    QRect mLastRect;
    QPoint mLastWindowPoint;
};

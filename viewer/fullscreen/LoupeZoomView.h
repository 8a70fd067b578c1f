#pragma once

#include "IMGExif.h"
#include "ImageZoomView.h"

class CoIconButton;
class FullScreenAnimator;
class FullScreenSideView;
class QFrame;
class ZoomNavigation;

// One cell of the loupe: a zoomable image view with overlays over the image — side
// strips with previous and next buttons that slide in at the edges, the overview
// navigator while zoomed in beyond the fit, a GPS button for photos with a position,
// a play button for videos, sounds and animated GIFs, and a hover menu of the three
// flag buttons for two-cell use. Presses, double clicks, context menus, flag and
// play clicks become signals; the loupe makes the cell current and acts.
class LoupeZoomView : public ImageZoomView
{
    Q_OBJECT

public:
    explicit LoupeZoomView(QWidget *parent = nullptr);

    void setImagePath(const QString &path, int animationDirection) override;

    // The hover menu shows at the bottom centre while enabled, the cell shows a
    // file and the global point lies inside the cell.
    void updateHoverFrame(const QPoint &globalPos);
    void setHoverMenuEnabled(bool enabled);
    bool isHoverMenuEnabled() const { return mHoverMenuEnabled; }

    void updateSideViewGeometries(const QSize &size);
    // A disabled side is parked just outside the cell.
    void setSideViewEnabled(bool left, bool right);
    // A pointer move without buttons: the side views slide in near either edge.
    void mouseMoved(const QPoint &globalPos);

    void updateNavigationVisibility();
    void clickMapButton();
    void clickPlayButton();

    FullScreenSideView *leftSideView() const { return mLeftSideView; }
    FullScreenSideView *rightSideView() const { return mRightSideView; }
    CoIconButton *gpsButton() const { return mGpsButton; }
    CoIconButton *playButton() const { return mPlayButton; }
    ZoomNavigation *navigation() const { return mNavigation; }
    FullScreenAnimator *animator() const { return mAnimator; }
    QFrame *hoverMenu() const { return mHoverMenu; }
    // The hover menu's flag buttons: 0 unflagged, 1 picked, 2 rejected.
    CoIconButton *flagButton(int flag) const { return mFlagButtons[flag]; }
    IMG::Exif exif() const { return mExif; }

public Q_SLOTS:
    void updateFlagButtons(const QString &path);
    void onShowGPSChanged(bool show);

Q_SIGNALS:
    void contextMenuRequested(QPoint pos, QString filePath, IMG::Exif exif);
    void pressed();
    void doubleClicked();
    void actionRequested(int actionCode);
    void playRequested(QString format, QString path, QSize imageSize, QRect startRect);

protected:
    bool event(QEvent *event) override;

private Q_SLOTS:
    void onPrevClicked();
    void onNextClicked();
    void onContentChanged(int width, int height);
    void onScaleChanged(int scale);
    void onScaleRangeChanged(int minScale, int maxScale, int scale);
    void onCurrentImageChanged(const QString &path, const IMG::Image &image);
    void onButtonClicked();

private:
    QRect _sideTarget(bool left, const QSize &size) const;
    void _updateGpsVisibility();

    FullScreenSideView *mLeftSideView;
    FullScreenSideView *mRightSideView;
    CoIconButton *mGpsButton;
    CoIconButton *mPlayButton;
    ZoomNavigation *mNavigation;
    FullScreenAnimator *mAnimator;
    QFrame *mHoverMenu;
    CoIconButton *mFlagButtons[3];
    bool mHoverMenuEnabled = false;
    bool mLeftSideViewEnabled = true;
    bool mRightSideViewEnabled = true;
    bool mShowGPS = true;
    // The content size of the shown photo, and whether the navigator still shows
    // the one before.
    QSize mContentSize{0, 0};
    bool mNavigationStale = false;
    IMG::Exif mExif;
};

#pragma once

#include <QFrame>
#include <QHash>

class CoIconButton;
class CoSlider;
class QHBoxLayout;

// The control bar under a full-screen image or the loupe: fit buttons, zoom out,
// zoom slider and zoom in, the option button, a centre area the owner fills, the
// pick/reject flag buttons, delete, rotate, edit, share and information. The bar
// decides nothing: each button sends a command word ("fitoriginal", "scaleup",
// "flagpick", "delete", ...) that the owner carries out, and the owner feeds the
// zoom, the fit mode and the file's flag back.
class FullScreenControlFrame : public QFrame
{
    Q_OBJECT

public:
    explicit FullScreenControlFrame(QWidget *parent = nullptr);

    QHBoxLayout *centerLayout() const { return mCenterLayout; }
    // An animated click of the option button, which then sends "option".
    void clickOptionButton();

    // The button that sends the command word; null for an unknown word.
    CoIconButton *button(const QString &command) const { return mButtons.value(command); }
    CoSlider *slider() const { return mSlider; }

    // Sets three flag buttons (unflagged, picked, rejected) to the file's stored
    // flag, as updateFlagButtons does for the bar's own.
    static void showFlag(CoIconButton *const buttons[3], const QString &path);

public Q_SLOTS:
    void updateScale(int scale);
    void updateScaleRange(int minScale, int maxScale, int scale);
    // Checks the fit button of the zoom view's fit mode (5 actual size, 4 smart,
    // 0 screen, 3 fill); any other mode checks none.
    void updateFitButton(int fitMode);
    // The button of the file's flag is checked and disabled, the other two unchecked
    // and enabled; all three disabled when the file has no entry in the database.
    void updateFlagButtons(const QString &path);

Q_SIGNALS:
    void commandRequested(QString cmd, QWidget *widget);
    void scaleSliderChanged(int value);
    void scaleSliderPressed();
    void scaleSliderReleased();

private Q_SLOTS:
    void onButtonClicked();

private:
    CoIconButton *_newButton(const QString &image, const QString &command, const QString &tip, bool checkable);

    CoIconButton *mFitOrgButton;
    CoIconButton *mFitSmartButton;
    CoIconButton *mFitButton;
    CoIconButton *mFitFullButton;
    CoIconButton *mZoomOutButton;
    CoIconButton *mZoomInButton;
    CoSlider *mSlider;
    CoIconButton *mOptionButton;
    QHBoxLayout *mCenterLayout;
    CoIconButton *mPickButton;
    CoIconButton *mRejectButton;
    CoIconButton *mUnflagButton;
    CoIconButton *mDeleteButton;
    CoIconButton *mRotateLeftButton;
    CoIconButton *mRotateRightButton;
    CoIconButton *mEditButton;
    CoIconButton *mShareButton;
    CoIconButton *mInfoButton;
    QHash<QString, CoIconButton *> mButtons;
};

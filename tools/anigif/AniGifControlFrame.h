#pragma once

#include <QFont>
#include <QFrame>
#include <QSize>

class AniGifFrame;
class AniGifListItemMenuWidget;
class CoFontComboBox;
class CoIconButton;
class CoPopup;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QTextEdit;

// The column at the right of the Animated GIF tab: the time and transition of the
// selected or of all frames (each through a popup that applies to either), the
// GIF size (a width with the height derived, a height with the width derived, or
// both, 24 to 1280: a number typed above the range is the largest size, one left
// below it the smallest), and the caption: text, anchor, font, size and outline. Every
// value lives in the preview or the frame list; the column only mirrors the size
// the preview derived. The time applied becomes the default of new frames, kept in
// "AniGif/Time".
class AniGifControlFrame : public QFrame
{
    Q_OBJECT

public:
    AniGifControlFrame(AniGifFrame *frame, QWidget *parent);
    ~AniGifControlFrame() override;

    CoIconButton *timeButton() const { return mTimeButton; }
    CoIconButton *effectButton() const { return mEffectButton; }
    QButtonGroup *sizeGroup() const { return mSizeGroup; }
    QComboBox *widthBox() const { return mWidthBox; }
    QLabel *derivedHeightLabel() const { return mDerivedHeightLabel; }
    QLabel *derivedWidthLabel() const { return mDerivedWidthLabel; }
    QComboBox *heightBox() const { return mHeightBox; }
    QComboBox *freeWidthBox() const { return mFreeWidthBox; }
    QComboBox *freeHeightBox() const { return mFreeHeightBox; }
    CoFontComboBox *fontBox() const { return mFontBox; }
    QComboBox *fontScaleBox() const { return mFontScaleBox; }
    QTextEdit *captionEdit() const { return mCaptionEdit; }
    QCheckBox *outlineBox() const { return mOutlineBox; }
    QButtonGroup *anchorGroup() const { return mAnchorGroup; }
    // Null until first opened.
    CoPopup *timePopup() const { return mTimePopup; }
    AniGifListItemMenuWidget *timeMenu() const { return mTimeMenu; }
    CoPopup *effectPopup() const { return mEffectPopup; }
    AniGifListItemMenuWidget *effectMenu() const { return mEffectMenu; }

    static constexpr int kMinSize = 24;
    static constexpr int kMaxSize = 1280;

    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onGifSizeChanged(QSize size);
    void onButtonClicked();
    void onTextPositionButtonClicked(QAbstractButton *button);
    void onFontChanged(QFont font);
    void onFontScaleChanged(int index);
    void onTextChanged();
    void onOutlineChanged(bool checked);
    void onItemMenuApplyButtonClicked(bool applyToAll);
    void onButtonGroupClicked(int id);
    void onComboBoxIndexChanged();
    void onComboBoxTextChanged(QString text);
    void updateGifSize();

private:
    QComboBox *createComboBox();
    // A size box left (its focus gone, or Return) with a text the GIF size cannot
    // take: the nearest size it can, or the size shown again.
    void _finishSizeText(QComboBox *box);
    void updateTimeText();
    CoPopup *_popup(int mode, AniGifListItemMenuWidget *&menu);

    AniGifFrame *mPreview;
    CoIconButton *mTimeButton;
    CoIconButton *mEffectButton;
    QButtonGroup *mSizeGroup;
    QComboBox *mWidthBox;
    QLabel *mDerivedHeightLabel;
    QLabel *mDerivedWidthLabel;
    QComboBox *mHeightBox;
    QComboBox *mFreeWidthBox;
    QComboBox *mFreeHeightBox;
    CoFontComboBox *mFontBox;
    QComboBox *mFontScaleBox;
    QTextEdit *mCaptionEdit;
    QCheckBox *mOutlineBox;
    QButtonGroup *mAnchorGroup;
    CoPopup *mTimePopup = nullptr;
    AniGifListItemMenuWidget *mTimeMenu = nullptr;
    CoPopup *mEffectPopup = nullptr;
    AniGifListItemMenuWidget *mEffectMenu = nullptr;
};

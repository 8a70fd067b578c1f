#pragma once

#include "EditorAdjustWidget.h"

#include <QImage>

class BackgroundBrushButton;
class CoColorButton;
class CoFontComboBox;
class CoIconButton;
class CoSliderBox;
class QButtonGroup;
class QCheckBox;
class QFont;
class QFrame;
class QSpinBox;
class QTextEdit;

// The type mask tool: the photo shows only through the letters of a text, in a
// font, style, alignment and spacing of the user's, scaled, moved and turned over
// the photo; around the letters a background fill (or transparency), optionally
// with a drop shadow of the letters, or the reverse with invert. The font, its
// bold, italic and underline flags and the alignment are remembered as a text
// object's style ("Editor/Filter.TextLastState"); the background is shared with the
// transforming tools ("Editor/Filter.TransformBack"). The text mask of the last
// finished preview is kept for the mask tools.
class EditorPropertyTypemask : public EditorAdjustWidget
{
    Q_OBJECT

public:
    enum StyleButton { Bold = 0, Italic, Underline, StrikeThrough, AlignLeft, AlignCenter, AlignRight,
                       StyleButtonCount };

    explicit EditorPropertyTypemask(EditorArea *area);

    void leave() override;
    void releaseImages() override;

    // The 8-bit text mask of the last finished preview.
    QImage maskImage() const { return mMaskImage; }

    // The controls, for tests.
    QTextEdit *textEdit() const { return mTextEdit; }
    CoFontComboBox *fontComboBox() const { return mFontComboBox; }
    CoIconButton *styleButton(StyleButton button) const { return mStyleButtons[button]; }
    QSpinBox *letterSpacingBox() const { return mLetterSpacing; }
    QSpinBox *lineSpacingBox() const { return mLineSpacing; }
    CoSliderBox *scaleBox() const { return mScale; }
    CoSliderBox *xBox() const { return mX; }
    CoSliderBox *yBox() const { return mY; }
    CoSliderBox *angleBox() const { return mAngle; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    QCheckBox *invertBox() const { return mInvert; }
    QCheckBox *stretchBox() const { return mStretch; }
    QCheckBox *dropShadowBox() const { return mDropShadow; }
    QFrame *shadowFrame() const { return mShadowFrame; }
    CoColorButton *shadowColorButton() const { return mShadowColor; }
    CoSliderBox *shadowDistanceBox() const { return mShadowDistance; }
    CoSliderBox *shadowBlurBox() const { return mShadowBlur; }
    CoSliderBox *shadowAngleBox() const { return mShadowAngle; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onStyleButtonClicked();
    void onTextChanged();
    void onFontChanged(const QFont &font);
    void onValueChanged();
    void onButtonClicked();

private:
    void saveLastState();

    QTextEdit *mTextEdit;
    CoFontComboBox *mFontComboBox;
    CoIconButton *mStyleButtons[StyleButtonCount];
    QButtonGroup *mAlignGroup;
    QSpinBox *mLetterSpacing;
    QSpinBox *mLineSpacing;
    CoSliderBox *mScale;
    CoSliderBox *mX;
    CoSliderBox *mY;
    CoSliderBox *mAngle;
    BackgroundBrushButton *mBackground;
    QCheckBox *mInvert;
    QCheckBox *mStretch;
    QCheckBox *mDropShadow;
    QFrame *mShadowFrame;
    CoColorButton *mShadowColor;
    CoSliderBox *mShadowDistance;
    CoSliderBox *mShadowBlur;
    CoSliderBox *mShadowAngle;
    // Written by the worker during a preview job, read only after its finished report.
    QImage mJobMask;
    QImage mMaskImage;
};

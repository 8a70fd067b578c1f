#pragma once

#include "EditorAdjustWidget.h"

#include <QList>

class CoSliderBox;
class Filter3DlutManagerWorker;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;

// The general colour tool ("Color"): colour filter, negative, auto level and auto
// contrast strengths, tone and colour sliders with a "more" section and the HDR
// and magic colour switches. Previews run on a copy reduced to the screen (at most
// 4096 pixels a side) after every change; the per-pixel part becomes one 3D table
// computed on a Hald image. Switches whose worker nobody registered are hidden.
class EditorPropertyColor : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyColor(EditorArea *area);

    void enter() override;
    void leave() override;
    bool isModified() const override;
    // The controls from the sub mode's stored "Color" entry (when fromSubMode and
    // there is one), else their starting values.
    void resetParameterUi(bool fromSubMode);
    // Drops the cache hint of a finished run before history records it.
    static void resetDirtyProperty(ActionProperty &property);

    // The controls, for tests.
    QComboBox *colorFilterBox() const { return mColorFilter; }
    QCheckBox *negativeBox() const { return mNegative; }
    QComboBox *autoLevelBox() const { return mAutoLevel; }
    QComboBox *autoContrastBox() const { return mAutoContrast; }
    QCheckBox *hdrBox() const { return mHdr; }
    QCheckBox *magicColorBox() const { return mMagicColor; }
    QCheckBox *skinTonesBox() const { return mSkinTones; }
    QFrame *skinTonesSection() const { return mSkinTonesFrame; }
    QFrame *hdrSection() const { return mHdrFrame; }
    QFrame *magicColorSection() const { return mMagicColorFrame; }
    QFrame *moreSection() const { return mMoreFrame; }
    // The row of a parameter key; null when there is none or it is hidden.
    CoSliderBox *sliderBox(const QString &key) const;

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onMoreButtonToggled(int index, bool checked) override;
    void onResetClicked() override;
    void onApplyClicked() override;

private Q_SLOTS:
    void onParameterChanged();

private:
    CoSliderBox *createSliderBox(QBoxLayout *layout, const QString &key, const QString &prefix,
                                 const QString &suffix, const QString &style, int min, int stop, int max,
                                 int value);
    void showSections();
    void resetColorWorker();

    QComboBox *mColorFilter;
    QCheckBox *mNegative;
    QComboBox *mAutoLevel;
    QComboBox *mAutoContrast;
    QCheckBox *mHdr;
    QCheckBox *mMagicColor;
    QCheckBox *mSkinTones;
    QFrame *mSkinTonesFrame;
    QFrame *mHdrFrame;
    QFrame *mMagicColorFrame;
    QFrame *mMoreFrame;
    QList<CoSliderBox *> mBoxes;
    CoSliderBox *mHdrBoxes[2] = {nullptr, nullptr};
    CoSliderBox *mMagicBoxes[2] = {nullptr, nullptr}; // dark, bright
    int mMagicOffset = 0;
    Filter3DlutManagerWorker *mWorker;
};

#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>

class QGroupBox;
class QLabel;
class QSpinBox;

// The crop panel's dialog for the "custom" row: either an exact pixel rectangle
// (size and position inside the photo) or a ratio of two whole numbers. Exactly
// one of the two checkable groups is checked; OK closes only with values in range.
// The values stay between openings; only the first setMaxImageSize seeds the size.
class CropRatioDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CropRatioDialog(QWidget *parent);

    // Limits from the photo size (1 for a side of 0 or less); call before showing.
    void setMaxImageSize(int width, int height);
    bool isRatio() const;
    QRect cropRect() const;
    QSize cropRatio() const;

    QGroupBox *sizeGroupBox() const { return mSizeGroup; }
    QGroupBox *ratioGroupBox() const { return mRatioGroup; }
    QSpinBox *widthSpinBox() const { return mWidthSpin; }
    QSpinBox *heightSpinBox() const { return mHeightSpin; }
    QSpinBox *xSpinBox() const { return mXSpin; }
    QSpinBox *ySpinBox() const { return mYSpin; }
    QSpinBox *ratioWidthSpinBox() const { return mRatioWidthSpin; }
    QSpinBox *ratioHeightSpinBox() const { return mRatioHeightSpin; }

public Q_SLOTS:
    void onGroupBoxToggled(bool checked);
    void onAccepted();

private:
    QGroupBox *mSizeGroup;
    QGroupBox *mRatioGroup;
    QSpinBox *mWidthSpin;
    QSpinBox *mHeightSpin;
    QSpinBox *mXSpin;
    QSpinBox *mYSpin;
    QSpinBox *mRatioWidthSpin;
    QSpinBox *mRatioHeightSpin;
    QLabel *mMaxWidthLabel;
    QLabel *mMaxHeightLabel;
    int mMaxWidth = 1;
    int mMaxHeight = 1;
    bool mFirstTime = true;
};

/*
 * Collects a crop either as a pixel rectangle or as a ratio, in two groups whose check boxes
 * exclude each other. The constructor builds the controls with provisional limits, and
 * setMaxImageSize() then sets the real ones, which onAccepted() checks as well. After acceptance
 * isRatio() tells the caller whether cropRatio() or cropRect() holds the choice. The spin boxes
 * themselves are the only store of the values entered.
 */
#include "CropRatioDialog.h"

#include "WheelEventEater.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A translation without its placeholder still shows the number.
QString maxText(int value)
{
    // QString::arg() returns a text without a placeholder unchanged, which would lose the number.
    // With 4000, "Max %1" and plain "Max" both become "Max 4000". The lookup uses the QObject
    // translation context, unlike the tr() calls in the dialog's own methods.
    const QString text = QObject::tr("crop/max");
    return text.contains(QLatin1String("%1")) ? text.arg(value) : text + QLatin1Char(' ') + QString::number(value);
}

} // namespace

CropRatioDialog::CropRatioDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("custom"));

    auto *main = new QHBoxLayout(this);
    // The dialog always takes its size hint: the user cannot resize it, and it adapts when the
    // limit labels get longer texts.
    main->setSizeConstraint(QLayout::SetFixedSize);
    main->setSpacing(10);
    auto *column = new QVBoxLayout;
    main->addLayout(column);

    mSizeGroup = new QGroupBox(tr("size"));
    mSizeGroup->setCheckable(true);
    mSizeGroup->setChecked(true);
    auto *grid = new QGridLayout(mSizeGroup);
    mWidthSpin = new QSpinBox;
    // A crop side needs at least one pixel. The upper limits, and the ranges of X and Y, wait for
    // setMaxImageSize(); until then QSpinBox's default maximum of 99 applies.
    mWidthSpin->setMinimum(1);
    mHeightSpin = new QSpinBox;
    mHeightSpin->setMinimum(1);
    mXSpin = new QSpinBox;
    mYSpin = new QSpinBox;
    mMaxWidthLabel = new QLabel;
    mMaxHeightLabel = new QLabel;
    grid->addWidget(new QLabel(tr("width") + QStringLiteral(" (px)")), 0, 0);
    grid->addWidget(mWidthSpin, 0, 1);
    grid->addWidget(mMaxWidthLabel, 0, 2);
    grid->addWidget(new QLabel(tr("height") + QStringLiteral(" (px)")), 1, 0);
    grid->addWidget(mHeightSpin, 1, 1);
    grid->addWidget(mMaxHeightLabel, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("X")), 2, 0);
    grid->addWidget(mXSpin, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y")), 3, 0);
    grid->addWidget(mYSpin, 3, 1);
    column->addWidget(mSizeGroup);

    mRatioGroup = new QGroupBox(tr("ratio"));
    mRatioGroup->setCheckable(true);
    // The opposite of the size group's state, which sets up the rule that one group is checked.
    // Both states are set before the toggled signals are connected, so the slot does not run
    // during construction.
    mRatioGroup->setChecked(false);
    auto *row = new QHBoxLayout(mRatioGroup);
    mRatioWidthSpin = new QSpinBox;
    mRatioWidthSpin->setRange(1, 100);
    mRatioHeightSpin = new QSpinBox;
    mRatioHeightSpin->setRange(1, 100);
    row->addWidget(new QLabel(tr("width") + QStringLiteral(" : ") + tr("height")));
    row->addWidget(mRatioWidthSpin);
    row->addWidget(new QLabel(QStringLiteral(":")));
    row->addWidget(mRatioHeightSpin);
    row->addStretch();
    column->addWidget(mRatioGroup);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    main->addWidget(buttons);

    for (QSpinBox *spin : {mWidthSpin, mHeightSpin, mXSpin, mYSpin, mRatioWidthSpin, mRatioHeightSpin})
        WheelEventEater::instance()->addSpinBox(spin);
    connect(mSizeGroup, &QGroupBox::toggled, this, &CropRatioDialog::onGroupBoxToggled);
    connect(mRatioGroup, &QGroupBox::toggled, this, &CropRatioDialog::onGroupBoxToggled);
    // OK goes through onAccepted() rather than straight to accept(), so that it can refuse and
    // leave the dialog open. Cancel needs no check.
    connect(buttons, &QDialogButtonBox::accepted, this, &CropRatioDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Works in a fixed order: limits, then size, then position, as each step depends on the one
// before. On later calls setRange() itself pulls old values in, so a width of 800 becomes 600 for
// a photo 600 wide.
void CropRatioDialog::setMaxImageSize(int width, int height)
{
    // A side of at least 1 keeps the range from 1 to the maximum valid.
    mMaxWidth = width > 0 ? width : 1;
    mMaxHeight = height > 0 ? height : 1;
    mWidthSpin->setRange(1, mMaxWidth);
    mHeightSpin->setRange(1, mMaxHeight);
    if (mFirstTime) {
        // Must follow setRange(), because setValue() clamps: under the default maximum of 99, the
        // 100 would be stored as 99. A photo 60 pixels wide starts with 60.
        mWidthSpin->setValue(qMin(mMaxWidth, 100));
        mHeightSpin->setValue(qMin(mMaxHeight, 100));
    }
    mXSpin->setRange(0, mMaxWidth);
    mYSpin->setRange(0, mMaxHeight);
    // Moves the rectangle back inside the photo and keeps its size. In a photo 1000 wide, X 700
    // with width 500 would end at 1200, so X becomes 500. The result cannot be negative, since the
    // width is already at most the maximum.
    if (mXSpin->value() + mWidthSpin->value() > mMaxWidth)
        mXSpin->setValue(mMaxWidth - mWidthSpin->value());
    if (mYSpin->value() + mHeightSpin->value() > mMaxHeight)
        mYSpin->setValue(mMaxHeight - mHeightSpin->value());
    mMaxWidthLabel->setText(maxText(mMaxWidth));
    mMaxHeightLabel->setText(maxText(mMaxHeight));
    mFirstTime = false;
}

bool CropRatioDialog::isRatio() const
{
    return mRatioGroup->isChecked();
}

// In photo pixels. The values can be read even while the ratio group is checked, so call isRatio()
// first.
QRect CropRatioDialog::cropRect() const
{
    return QRect(mXSpin->value(), mYSpin->value(), mWidthSpin->value(), mHeightSpin->value());
}

// The two numbers as entered, not reduced: 4 and 2 stay 4:2.
QSize CropRatioDialog::cropRatio() const
{
    return QSize(mRatioWidthSpin->value(), mRatioHeightSpin->value());
}

// Gives the other group the opposite state, so unchecking a group also switches over to the other
// one and neither click can leave both off. The group is found through sender(), so the slot
// relies on being called by a toggled signal.
void CropRatioDialog::onGroupBoxToggled(bool checked)
{
    QGroupBox *other = sender() == mSizeGroup ? mRatioGroup : mSizeGroup;
    // Without the blocker, setChecked() would emit toggled and enter this slot again for the other
    // group.
    const QSignalBlocker block(other);
    other->setChecked(!checked);
}

void CropRatioDialog::onAccepted()
{
    // Only the checked group is tested; values in the other one cannot hold up the dialog.
    if (mSizeGroup->isChecked()) {
        const int w = mWidthSpin->value(), h = mHeightSpin->value();
        if (w < 1 || h < 1 || w > mMaxWidth || h > mMaxHeight)
            return;
    } else if (mRatioWidthSpin->value() < 1 || mRatioHeightSpin->value() < 1) {
        // Returning without accept() keeps the dialog open with its values unchanged.
        return;
    }
    accept();
}

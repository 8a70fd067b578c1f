/*
 * Edits one image size through three pages of boxes that show it in pixels, inches and
 * centimetres. The texts of the two pixel boxes hold the size, also while another page is in
 * front. An edit in one box is turned into pixels, written to the other boxes of that side and,
 * with an aspect ratio set, to the other side as well. These writes go out with signals blocked,
 * so one edit runs one slot and sends one sizeChanged. The resolution and the maxima together give
 * the ranges of the physical boxes.
 */
#include "ImageSizeWidget.h"

#include "CoIconButton.h"
#include "DpiComboBox.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr double CmPerInch = 2.54;

CoIconButton *newTabButton(const QString &text)
{
    auto *button = new CoIconButton;
    button->setText(text);
    button->setCheckable(true);
    button->setStyleSheet(QStringLiteral("text-align: center;"));
    button->setProperty("_tab", true);
    return button;
}

QDoubleSpinBox *newSpinBox(int decimals)
{
    auto *box = new QDoubleSpinBox;
    box->setDecimals(decimals);
    return box;
}

// The validator starts with the range 1 to 1 and is widened in updateMaxSize. The combo box owns
// it; the reference parameter hands it to the widget so that the range can be changed later.
QComboBox *newPixelCombo(QIntValidator *&validator)
{
    auto *combo = new QComboBox;
    combo->setEditable(true);
    // A typed size stays out of the preset list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    validator = new QIntValidator(1, 1, combo);
    combo->setValidator(validator);
    for (const int size : ImageSizeWidget::sizeList())
        combo->addItem(QString::number(size));
    combo->setMaxVisibleItems(22);
    return combo;
}

QWidget *newPage(const QString &widthLabel, QWidget *width, const QString &heightLabel, QWidget *height)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(widthLabel), 0, 0);
    grid->addWidget(width, 0, 1);
    grid->addWidget(new QLabel(heightLabel), 1, 0);
    grid->addWidget(height, 1, 1);
    return page;
}

// Writes without valueChanged, which would run onSpinBoxValueChanged and turn the rounded value
// back into pixels. The box rounds to its decimals and clamps to its range, so it can show less
// than the pixel box holds.
void setBlocked(QDoubleSpinBox *box, double value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

void setBlocked(QComboBox *combo, int px)
{
    const QSignalBlocker block(combo);
    combo->setEditText(QString::number(px));
}

} // namespace

ImageSizeWidget::ImageSizeWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    mPixelButton = newTabButton(tr("resize/pixelspx"));
    mPixelButton->setProperty("_first", true);
    mPixelButton->setChecked(true);
    mInchButton = newTabButton(tr("resize/inchesin"));
    mCentimetreButton = newTabButton(tr("resize/cm"));
    mCentimetreButton->setProperty("_last", true);
    mUnitGroup = new QButtonGroup(this);
    mUnitGroup->setExclusive(true);
    // The button ids double as page indexes, so the pages below must be added in the order pixels,
    // inches, centimetres.
    mUnitGroup->addButton(mPixelButton, Pixels);
    mUnitGroup->addButton(mInchButton, Inches);
    mUnitGroup->addButton(mCentimetreButton, Centimetres);
    tabs->addWidget(mPixelButton, 1);
    tabs->addWidget(mInchButton, 1);
    tabs->addWidget(mCentimetreButton, 1);
    layout->addLayout(tabs);

    mWidthCombo = newPixelCombo(mWidthValidator);
    mHeightCombo = newPixelCombo(mHeightValidator);
    mInchWidth = newSpinBox(3);
    mInchHeight = newSpinBox(3);
    mCmWidth = newSpinBox(2);
    mCmHeight = newSpinBox(2);
    mPages = new QStackedWidget;
    mPages->addWidget(newPage(tr("width") + QStringLiteral(" (px)"), mWidthCombo,
                              tr("height") + QStringLiteral(" (px)"), mHeightCombo));
    const QString in = QStringLiteral(" (") + tr("resize/in") + QLatin1Char(')');
    mPages->addWidget(newPage(tr("width") + in, mInchWidth, tr("height") + in, mInchHeight));
    mPages->addWidget(newPage(tr("width") + QStringLiteral(" (cm)"), mCmWidth,
                              tr("height") + QStringLiteral(" (cm)"), mCmHeight));
    layout->addWidget(mPages);

    auto *resolution = new QHBoxLayout;
    resolution->setContentsMargins(0, 0, 0, 0);
    mResolutionLabel = new QLabel(tr("resize/resolution"));
    mDpiCombo = new DpiComboBox;
    mDpiCombo->setMaxVisibleItems(25);
    // An explicit minimum of 1 overrides the size hints, so label and box can both shrink and
    // share a narrow row equally.
    mResolutionLabel->setMinimumWidth(1);
    mDpiCombo->setMinimumWidth(1);
    resolution->addWidget(mResolutionLabel, 1);
    resolution->addWidget(mDpiCombo, 1);
    layout->addLayout(resolution);
    // The pixel page is in front from the start, so no currentChanged comes to disable these two.
    mResolutionLabel->setEnabled(false);
    mDpiCombo->setEnabled(false);

    mPixelButton->setObjectName(QStringLiteral("pixelButton"));
    mInchButton->setObjectName(QStringLiteral("inchButton"));
    mCentimetreButton->setObjectName(QStringLiteral("centimetreButton"));
    mPages->setObjectName(QStringLiteral("pages"));
    mWidthCombo->setObjectName(QStringLiteral("widthCombo"));
    mHeightCombo->setObjectName(QStringLiteral("heightCombo"));
    mInchWidth->setObjectName(QStringLiteral("inchWidth"));
    mInchHeight->setObjectName(QStringLiteral("inchHeight"));
    mCmWidth->setObjectName(QStringLiteral("cmWidth"));
    mCmHeight->setObjectName(QStringLiteral("cmHeight"));
    mResolutionLabel->setObjectName(QStringLiteral("resolutionLabel"));
    mDpiCombo->setObjectName(QStringLiteral("dpiCombo"));

    WheelEventEater *wheel = WheelEventEater::instance();
    wheel->addComboBox(mWidthCombo);
    wheel->addComboBox(mHeightCombo);
    wheel->addSpinBox(mInchWidth);
    wheel->addSpinBox(mInchHeight);
    wheel->addSpinBox(mCmWidth);
    wheel->addSpinBox(mCmHeight);
    wheel->addComboBox(mDpiCombo);

    // Set before its signal is connected: a new widget shows 300 dpi unannounced.
    mDpiCombo->setDpi(300);

    connect(mUnitGroup, &QButtonGroup::idClicked, mPages, &QStackedWidget::setCurrentIndex);
    connect(mPages, &QStackedWidget::currentChanged, this, &ImageSizeWidget::onStackCurrentChanged);
    connect(mWidthCombo, &QComboBox::editTextChanged, this, &ImageSizeWidget::onComboBoxTextChanged);
    connect(mHeightCombo, &QComboBox::editTextChanged, this, &ImageSizeWidget::onComboBoxTextChanged);
    for (QDoubleSpinBox *box : {mInchWidth, mInchHeight, mCmWidth, mCmHeight})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &ImageSizeWidget::onSpinBoxValueChanged);
    connect(mDpiCombo, &DpiComboBox::dpiChanged, this, &ImageSizeWidget::onDpiChanged);
}

QList<int> ImageSizeWidget::sizeList()
{
    return {100, 200, 300, 400, 500, 600, 640, 700, 720, 800, 900, 1000, 1024, 1080, 1280, 1600, 1920, 2000, 3840, 4000, 8000};
}

int ImageSizeWidget::type() const
{
    const int index = mPages->currentIndex();
    return index == Inches || index == Centimetres ? index : Pixels;
}

// Uses click() and not setChecked(), because only a click sends idClicked, which turns the page.
// An unknown type falls back to pixels.
void ImageSizeWidget::setType(int type)
{
    if (type == Centimetres)
        mCentimetreButton->click();
    else if (type == Inches)
        mInchButton->click();
    else
        mPixelButton->click();
}

QSize ImageSizeWidget::sizePx() const
{
    return QSize(mWidthCombo->currentText().toInt(), mHeightCombo->currentText().toInt());
}

// Both sides are written as given, even when they do not fit a set aspect ratio, and the blocked
// writes leave one sizeChanged for the pair.
void ImageSizeWidget::setSizePx(int width, int height)
{
    _writeWidth(width, AllViews);
    _writeHeight(height, AllViews);
    emitSizeChanged();
}

int ImageSizeWidget::dpi() const
{
    return mDpiCombo->dpi();
}

void ImageSizeWidget::setDpi(int dpi)
{
    mDpiCombo->setDpi(dpi);
}

void ImageSizeWidget::setMaxSizePx(int width, int height)
{
    mMaxWidth = width;
    mMaxHeight = height;
    updateMaxSize();
}

void ImageSizeWidget::setAspectRatio(int width, int height)
{
    mRatioWidth = width;
    mRatioHeight = height;
    if (_hasRatio())
        updateHeightByAspectRatio(mWidthCombo->currentText().toInt());
}

// Calculating in double keeps the fraction until qRound: width 1000 at a ratio of 3:2 gives
// 666.67, so height 667. The write must stay blocked; otherwise 667 would lead back to a width of
// 1000.5 and turn the user's 1000 into 1001.
void ImageSizeWidget::updateHeightByAspectRatio(int width)
{
    if (_hasRatio())
        _writeHeight(qRound(double(width) * mRatioHeight / mRatioWidth), AllViews);
}

// The counterpart for an edited height: the width follows, and the side the user typed in stays as
// it is.
void ImageSizeWidget::updateWidthByAspectRatio(int height)
{
    if (_hasRatio())
        _writeWidth(qRound(double(height) * mRatioWidth / mRatioHeight), AllViews);
}

void ImageSizeWidget::onStackCurrentChanged(int index)
{
    mResolutionLabel->setEnabled(index != Pixels);
    mDpiCombo->setEnabled(index != Pixels);
}

void ImageSizeWidget::onComboBoxTextChanged(const QString &)
{
    auto *combo = qobject_cast<QComboBox *>(sender());
    if (!combo)
        return;
    QString text = combo->currentText();
    int pos = 0;
    // Unfinished text, such as an empty field, is not Acceptable: the other boxes keep their
    // values and nothing is reported until the text is a number in range.
    if (!combo->validator() || combo->validator()->validate(text, pos) != QValidator::Acceptable)
        return;
    const int px = text.toInt();
    const double d = _dpi();
    // PixelView leaves the edited text alone, since writing it again would move the cursor while
    // the user types. A width of 600 at 300 dpi puts 2 in and 5.08 cm into the other boxes.
    if (combo == mWidthCombo) {
        updateWidthValues(px, px / d, px * CmPerInch / d, PixelView);
        updateHeightByAspectRatio(px);
    } else {
        updateHeightValues(px, px / d, px * CmPerInch / d, PixelView);
        updateWidthByAspectRatio(px);
    }
    emitSizeChanged();
}

void ImageSizeWidget::onSpinBoxValueChanged(double value)
{
    QObject *box = sender();
    const double d = _dpi();
    const bool inches = box == mInchWidth || box == mInchHeight;
    const bool width = box == mInchWidth || box == mCmWidth;
    // The value becomes whole pixels first, and the other unit is derived from those: 10 cm at 300
    // dpi are 1181.1, so 1181 px, and the inch box shows 3.937. The centimetre box keeps the 10
    // that was typed.
    const int px = inches ? qRound(value * d) : qRound(value * d / CmPerInch);
    const int source = inches ? InchView : CentimetreView;
    if (width) {
        _writeWidth(px, source);
        updateHeightByAspectRatio(px);
    } else {
        _writeHeight(px, source);
        updateWidthByAspectRatio(px);
    }
    emitSizeChanged();
}

// A new resolution keeps the pixel width and changes the physical values. The ranges must be
// renewed first: with a maximum of 3000 px, a width of 3000 goes from 10 in at 300 dpi to 20 in at
// 150 dpi, and the old range would clamp it to 10.
void ImageSizeWidget::onDpiChanged(int)
{
    updateMaxSize();
    const int px = mWidthCombo->currentText().toInt();
    _writeWidth(px, PixelView);
    if (_hasRatio())
        updateHeightByAspectRatio(px);
    else
        _writeHeight(mHeightCombo->currentText().toInt(), PixelView);
    emitSizeChanged();
}

// The view named by source is the one being edited and is skipped. AllViews equals none of the
// three, so every box of the side is written.
void ImageSizeWidget::updateWidthValues(int px, double inches, double cm, int source)
{
    if (source != PixelView)
        setBlocked(mWidthCombo, px);
    if (source != InchView)
        setBlocked(mInchWidth, inches);
    if (source != CentimetreView)
        setBlocked(mCmWidth, cm);
}

void ImageSizeWidget::updateHeightValues(int px, double inches, double cm, int source)
{
    if (source != PixelView)
        setBlocked(mHeightCombo, px);
    if (source != InchView)
        setBlocked(mInchHeight, inches);
    if (source != CentimetreView)
        setBlocked(mCmHeight, cm);
}

// Reads the size back from the pixel texts, so a text that is no number is reported as 0.
void ImageSizeWidget::emitSizeChanged()
{
    Q_EMIT sizeChanged(mWidthCombo->currentText().toInt(), mHeightCombo->currentText().toInt());
}

// Derives the limits of the boxes from the maxima and the resolution. A maximum width of 3000 at
// 300 dpi lets the inch box take 0.003 to 10 and the centimetre box 0.01 to 25.4, after rounding
// to their decimals.
void ImageSizeWidget::updateMaxSize()
{
    const int w = mMaxWidth > 0 ? mMaxWidth : 1;
    const int h = mMaxHeight > 0 ? mMaxHeight : 1;
    const double d = _dpi();
    {
        const QSignalBlocker blockWidth(mWidthCombo);
        const QSignalBlocker blockHeight(mHeightCombo);
        mWidthValidator->setRange(1, w);
        mHeightValidator->setRange(1, h);
    }
    auto setRange = [](QDoubleSpinBox *box, double min, double max) {
        // setRange clamps the current value. Unblocked, that would pass for a user's edit and
        // change the pixel size.
        const QSignalBlocker block(box);
        box->setRange(min, max);
    };
    setRange(mInchWidth, 1 / d, w / d);
    setRange(mInchHeight, 1 / d, h / d);
    setRange(mCmWidth, CmPerInch / d, w * CmPerInch / d);
    setRange(mCmHeight, CmPerInch / d, h * CmPerInch / d);
}

// A double, so that px / d in the callers is not an integer division.
double ImageSizeWidget::_dpi() const
{
    return double(mDpiCombo->dpi());
}

void ImageSizeWidget::_writeWidth(int px, int source)
{
    const double d = _dpi();
    updateWidthValues(px, px / d, px * CmPerInch / d, source);
}

void ImageSizeWidget::_writeHeight(int px, int source)
{
    const double d = _dpi();
    updateHeightValues(px, px / d, px * CmPerInch / d, source);
}

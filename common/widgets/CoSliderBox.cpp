/*
 * Keeps a slider and a spin box in step and decides when a change is reported. The spin box holds
 * the current value, while mValue is the last one reported or silently accepted. A drag goes from
 * the slider into the spin box and a typed value goes the other way, each time with the receiver's
 * signals blocked so the change does not echo. Both paths end in _report, at once or, with
 * tracking off, on release or after a typing pause.
 */
#include "CoSliderBox.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

// Creates one of the two spin boxes and leaves the other pointer null; the rest of the class tells
// the formats apart by that null.
CoSliderBox::CoSliderBox(Format format, QWidget *parent)
    : QFrame(parent)
    , mFormat(format)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    setPalette(pal);
    // Auto fill paints the Window brush, which is transparent here, so what lies behind the box
    // shows through.
    setAutoFillBackground(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mSlider = new CoSlider(this);
    // Stretch 1 against 0 gives spare width to the slider, while the spin box stays near its size
    // hint.
    layout->addWidget(mSlider, 1);
    QAbstractSpinBox *spin;
    if (mFormat == Integer) {
        mIntSpinBox = new QSpinBox(this);
        spin = mIntSpinBox;
    } else {
        mDoubleSpinBox = new QDoubleSpinBox(this);
        spin = mDoubleSpinBox;
    }
    spin->setAttribute(Qt::WA_MacShowFocusRect, false);
    // StrongFocus takes focus by Tab and click but not by the wheel.
    spin->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(spin, 0);

    // Set before the connections are made, so none of the handlers run and mValue stays at its
    // matching 0.
    mSlider->setRange(0, 100);
    mSlider->setValue(0);
    if (mIntSpinBox) {
        mIntSpinBox->setRange(0, 100);
        mIntSpinBox->setValue(0);
    } else {
        mDoubleSpinBox->setRange(0, 100);
        mDoubleSpinBox->setValue(0);
    }

    connect(mSlider, &CoSlider::sliderPressed, this, &CoSliderBox::onSliderPressed);
    connect(mSlider, &CoSlider::sliderReleased, this, &CoSliderBox::onSliderReleased);
    connect(mSlider, &CoSlider::valueChanged, this, &CoSliderBox::onSliderValueChanged);
    if (mIntSpinBox)
        connect(mIntSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { _spinBoxChanged(true); });
    else
        connect(mDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this] { _spinBoxChanged(true); });

    mSlider->installEventFilter(this);
    spin->installEventFilter(this);

    mTimer = new QTimer(this);
    mTimer->setInterval(500);
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &CoSliderBox::onTimerTimeout);
}

int CoSliderBox::_scale() const
{
    // Slider steps per unit: two decimals give 100, so 2.5 in the spin box is 250 on the slider.
    return mDoubleSpinBox ? int(std::pow(10.0, mDoubleSpinBox->decimals())) : 1;
}

double CoSliderBox::_spinValue() const
{
    return mIntSpinBox ? double(mIntSpinBox->value()) : mDoubleSpinBox->value();
}

void CoSliderBox::setRange(double min, double max)
{
    setRange(min, QVector<double>(), max);
}

void CoSliderBox::setRange(double min, double stop, double max)
{
    setRange(min, QVector<double>{stop}, max);
}

void CoSliderBox::setRange(double min, const QVector<double> &stops, double max)
{
    // The limits are kept as requested because the spin box rounds its own copy to its decimals;
    // setDecimals can then start again from the full figures.
    mMinimum = min;
    mMaximum = max;
    mStops = stops;
    QVector<int> sliderStops;
    sliderStops.reserve(stops.size());
    if (mIntSpinBox) {
        mIntSpinBox->setRange(int(min), int(max));
        for (double s : stops)
            sliderStops << int(s);
        mSlider->setRange(int(min), sliderStops, int(max));
    } else {
        const int scale = _scale();
        // Comes before the slider's range, which is computed from the limits read back: with two
        // decimals a maximum of 1.256 becomes 1.26 and then 126. If the new range clamps the
        // current value, the spin box signals it and it is handled like a typed change. Scaled
        // limits must fit in an int.
        mDoubleSpinBox->setRange(min, max);
        for (double s : stops)
            sliderStops << int(s * scale);
        // The minimum is truncated and the maximum rounded, as stored ranges expect.
        mSlider->setRange(int(mDoubleSpinBox->minimum() * scale), sliderStops,
                          qRound(mDoubleSpinBox->maximum() * scale));
    }
}

double CoSliderBox::minimum() const
{
    return mIntSpinBox ? double(mIntSpinBox->minimum()) : mDoubleSpinBox->minimum();
}

double CoSliderBox::maximum() const
{
    return mIntSpinBox ? double(mIntSpinBox->maximum()) : mDoubleSpinBox->maximum();
}

double CoSliderBox::value() const
{
    return _spinValue();
}

void CoSliderBox::setDecimals(int decimals)
{
    if (!mDoubleSpinBox)
        return;
    {
        const QSignalBlocker spinBlock(mDoubleSpinBox);
        const QSignalBlocker sliderBlock(mSlider);
        // Has to precede setRange, which takes its scale from the new number of decimals.
        mDoubleSpinBox->setDecimals(decimals);
        setRange(mMinimum, mStops, mMaximum);
    }
    // Runs after the blockers are gone and sends at most one signal, for instance when going from
    // three decimals to two turns 1.256 into 1.26.
    _report();
}

void CoSliderBox::_report()
{
    const double v = _spinValue();
    // Exact comparison works because both numbers were read from the same spin box. It lets
    // several paths call this for one change without a duplicate signal.
    if (v == mValue)
        return;
    // Stored before the signal, so a handler that sets the same value again does not trigger
    // another one.
    mValue = v;
    emit valueChanged(v);
}

void CoSliderBox::setValue(double value)
{
    // A typed value still waiting for its pause is replaced by this one and must not be reported
    // later.
    mTimer->stop();
    if (mIntSpinBox) {
        const QSignalBlocker block(mIntSpinBox);
        // Truncates, so 2.9 becomes 2; the spin box then clamps the result to its range.
        mIntSpinBox->setValue(int(value));
    } else {
        const QSignalBlocker block(mDoubleSpinBox);
        mDoubleSpinBox->setValue(value);
    }
    _spinBoxChanged(false);
}

void CoSliderBox::_spinBoxChanged(bool fromSpinBox)
{
    {
        // An integer box has a scale of 1, so its value passes through unchanged.
        const QSignalBlocker block(mSlider);
        // Rounding matters: 100 * 0.29 is slightly below 29 in floating point and would truncate
        // to 28.
        mSlider->setValue(qRound(_scale() * _spinValue()));
    }
    // With this box's signals blocked the value still counts as known, so it is not announced
    // later once signals are unblocked.
    if (signalsBlocked()) {
        mValue = _spinValue();
        return;
    }
    if (fromSpinBox && !mTracking) {
        // Starting a running timer restarts it: typing 1, 12 and 125 with less than 500 ms between
        // keys gives one report, of 125.
        mTimer->start();
        return;
    }
    _report();
}

void CoSliderBox::onSliderValueChanged(int position)
{
    mTimer->stop();
    if (mIntSpinBox) {
        const QSignalBlocker block(mIntSpinBox);
        mIntSpinBox->setValue(position);
    } else {
        const QSignalBlocker block(mDoubleSpinBox);
        mDoubleSpinBox->setValue(double(position) / _scale());
    }
    // A temporary value leaves mValue alone, so the release compares with the value last reported:
    // dragging away and back to it reports nothing.
    if (!mTracking)
        emit temporaryValueChanged(_spinValue());
    else
        _report();
}

void CoSliderBox::onTimerTimeout()
{
    _report();
}

void CoSliderBox::onSliderPressed()
{
    emit sliderPressed();
}

void CoSliderBox::onSliderReleased()
{
    // The final value goes out before sliderReleased, so a listener to that signal finds it
    // already reported. With tracking on, the steps were reported as they came.
    if (!mTracking)
        _report();
    emit sliderReleased();
}

double CoSliderBox::snapAmount() const
{
    return mSlider->snapAmount();
}

void CoSliderBox::setSnapAmount(double amount)
{
    mSlider->setSnapAmount(amount);
}

CoSlider::SliderType CoSliderBox::sliderType() const
{
    return mSlider->sliderType();
}

void CoSliderBox::setSliderType(CoSlider::SliderType type)
{
    // Call this before setPrefix and setSuffix, which read the type to decide whether a label is
    // shown.
    mSlider->setSliderType(type);
}

QString CoSliderBox::prefix() const
{
    return mSlider->prefix();
}

QString CoSliderBox::suffix() const
{
    return mSlider->suffix();
}

// Creates the label on first need and stores it in the caller's member through the reference. A
// label no longer needed is hidden but stays in the layout, so later insert positions still hold.
// The result is null if no label was ever needed.
QLabel *CoSliderBox::_label(QLabel *&label, int index, const QString &text)
{
    // The bar look paints its texts itself.
    if (mSlider->sliderType() == CoSlider::Bar || text.isEmpty()) {
        if (label)
            label->hide();
        return label;
    }
    if (!label) {
        label = new QLabel(this);
        static_cast<QHBoxLayout *>(layout())->insertWidget(index, label);
    }
    label->setText(text);
    label->show();
    return label;
}

void CoSliderBox::setPrefix(const QString &text)
{
    mSlider->setPrefix(text);
    _label(mPrefixLabel, 0, text);
}

void CoSliderBox::setSuffix(const QString &text)
{
    mSlider->setSuffix(text);
    // Places the suffix between slider and spin box: index 1 when the slider comes first, 2 when a
    // prefix label, even a hidden one, stands before it.
    _label(mSuffixLabel, mPrefixLabel ? 2 : 1, text);
}

QString CoSliderBox::spinPrefix() const
{
    return mIntSpinBox ? mIntSpinBox->prefix() : mDoubleSpinBox->prefix();
}

void CoSliderBox::setSpinPrefix(const QString &text)
{
    if (mIntSpinBox)
        mIntSpinBox->setPrefix(text);
    else
        mDoubleSpinBox->setPrefix(text);
}

QString CoSliderBox::spinSuffix() const
{
    return mIntSpinBox ? mIntSpinBox->suffix() : mDoubleSpinBox->suffix();
}

void CoSliderBox::setSpinSuffix(const QString &text)
{
    if (mIntSpinBox)
        mIntSpinBox->setSuffix(text);
    else
        mDoubleSpinBox->setSuffix(text);
}

void CoSliderBox::setPrefixWidgetWidth(int width)
{
    // Has no effect until setPrefix has created the label, so call it afterwards.
    if (mPrefixLabel)
        mPrefixLabel->setMinimumWidth(width);
}

QAbstractSpinBox *CoSliderBox::spinBoxWidget() const
{
    if (mIntSpinBox)
        return mIntSpinBox;
    return mDoubleSpinBox;
}

int CoSliderBox::spinBoxWidgetWidth() const
{
    // The hint depends on the range, decimals, spin prefix and spin suffix, so set those before
    // measuring or aligning.
    return spinBoxWidget()->sizeHint().width();
}

void CoSliderBox::adjustGroupLayout(const QList<CoSliderBox *> &boxes)
{
    // Two passes, because the widest hint is known only after all boxes are measured. The list
    // must not hold null pointers; an empty list does nothing.
    int width = 0;
    for (CoSliderBox *box : boxes)
        width = qMax(width, box->spinBoxWidgetWidth());
    for (CoSliderBox *box : boxes)
        box->spinBoxWidget()->setMinimumWidth(width);
}

bool CoSliderBox::commitTypedValue()
{
    QAbstractSpinBox *spin = spinBoxWidget();
    {
        // The typed text becomes the spin box's value; its change is reported below.
        const QSignalBlocker block(spin);
        spin->interpretText();
    }
    mTimer->stop();
    {
        const QSignalBlocker block(mSlider);
        mSlider->setValue(qRound(_scale() * _spinValue()));
    }
    if (signalsBlocked()) {
        mValue = _spinValue();
        // False even if the typed text changed the value, since no signal went out.
        return false;
    }
    const double before = mValue;
    _report();
    return mValue != before;
}

bool CoSliderBox::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter reach the focus widget first as a shortcut override, before
    // any shortcut or panel acts on them: the typed value goes out first.
    if (watched == spinBoxWidget() && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // One key press can arrive here twice, as override and as key press; the second commit
        // finds nothing new and stays silent. The event is not consumed, so the spin box and the
        // panel still get the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            commitTypedValue();
    }
    // The wheel scrolls the panel the box sits in, never the value.
    if (event->type() == QEvent::Wheel && (watched == mSlider || watched == spinBoxWidget())) {
        // Returning true keeps the event from the slider or spin box, and leaving it ignored makes
        // Qt offer it to the parent widget, so the panel can scroll.
        event->ignore();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

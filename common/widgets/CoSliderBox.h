#pragma once

#include "CoSlider.h"

#include <QFrame>
#include <QList>
#include <QVector>

class QAbstractSpinBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTimer;

// A slider and a spin box that always show the same value, with optional prefix
// and suffix labels. Users see doubles; a decimal box scales the slider's integers
// by 10^decimals. With tracking off, a drag reports temporary values and one final
// value on release, and typed values are reported once typing pauses.
class CoSliderBox : public QFrame
{
    Q_OBJECT

public:
    enum Format { Integer = 0, Decimal = 1 };
    Q_ENUM(Format)

    explicit CoSliderBox(Format format, QWidget *parent = nullptr);

    Format format() const { return mFormat; }

    void setRange(double min, double max);
    void setRange(double min, double stop, double max);
    void setRange(double min, const QVector<double> &stops, double max);
    double minimum() const;
    double maximum() const;
    double value() const;

    void setDecimals(int decimals);

    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking) { mTracking = tracking; }

    double defaultValue() const { return mDefaultValue; }
    void setDefaultValue(double value) { mDefaultValue = value; }

    double snapAmount() const;
    void setSnapAmount(double amount);
    CoSlider::SliderType sliderType() const;
    void setSliderType(CoSlider::SliderType type);

    QString prefix() const;
    void setPrefix(const QString &text);
    QString suffix() const;
    void setSuffix(const QString &text);
    QString spinPrefix() const;
    void setSpinPrefix(const QString &text);
    QString spinSuffix() const;
    void setSpinSuffix(const QString &text);
    void setPrefixWidgetWidth(int width);

    CoSlider *sliderWidget() const { return mSlider; }
    QAbstractSpinBox *spinBoxWidget() const;
    int spinBoxWidgetWidth() const;

    // Gives every spin box of the list the widest size hint among them, so that
    // boxes stacked in a panel line up.
    static void adjustGroupLayout(const QList<CoSliderBox *> &boxes);

    // Takes the text typed into the spin box as the value now and reports it when it
    // changed, without waiting for the typing pause; true when a new value went out.
    // Return and Enter in the spin box do this before anything else sees the key, so
    // a panel that applies on Return never applies the value shown before.
    bool commitTypedValue();

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    void setValue(double value);

Q_SIGNALS:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(double value);
    void temporaryValueChanged(double value);

private Q_SLOTS:
    void onSliderPressed();
    void onSliderReleased();
    void onSliderValueChanged(int position);
    void onTimerTimeout();

private:
    int _scale() const;
    double _spinValue() const;
    void _report();
    // Moves the slider to the spin box's value and reports it (a typed value once
    // typing pauses when tracking is off).
    void _spinBoxChanged(bool fromSpinBox);
    QLabel *_label(QLabel *&label, int index, const QString &text);

    Format mFormat;
    CoSlider *mSlider = nullptr;
    QSpinBox *mIntSpinBox = nullptr;
    QDoubleSpinBox *mDoubleSpinBox = nullptr;
    QLabel *mPrefixLabel = nullptr;
    QLabel *mSuffixLabel = nullptr;
    double mMinimum = 0;
    double mMaximum = 100;
    double mValue = 0;
    double mDefaultValue = 0;
    QVector<double> mStops;
    bool mTracking = true;
    QTimer *mTimer = nullptr;
};

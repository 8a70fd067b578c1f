/*
 * Declares the parts of a colour popup: fields that turn a point into a colour, vertical sliders
 * that turn a height into a number, and pages that hold them. ColorField and GradientSlider
 * declare the mouse handling once and leave the mapping, the stop colours or the signal to
 * subclasses through pure virtuals. SelectionWidget pairs a hue slider with a SatValWidget, and
 * WheelTabWidget pairs a value slider with a HueSatWidget; the slots onHueChanged and onValChanged
 * match those sliders' signals. ColorPage gives the four pages one setColor to override and one
 * pair of signals, so a popup can treat them alike.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QWidget>

class CoSlider;
class QLineEdit;
class QSpinBox;

// The pages of the colour popup. Every page shows a colour without telling the
// popup (setColor), reports colours the user moves through (colorChanged) and a
// colour the user has chosen (colorSelected), which commits the popup.
namespace CoColorButtonPrivate {

// Colour text: eight digits alpha, red, green, blue or six digits red, green,
// blue, lower case; read back with an optional leading "#", nothing trimmed.
QString colorText8(const QColor &color);
// The alpha is lost in this form: solid red and half-transparent red both read ff0000.
QString colorText6(const QColor &color);
// False when the text is not a colour; eightDigits tells which form was read.
bool readColorText(const QString &text, QColor *color, bool *eightDigits = nullptr);

// A field in which pressing and dragging picks the colour under the pointer and a
// double click chooses it.
class ColorField : public QWidget
{
    Q_OBJECT
public:
    explicit ColorField(QWidget *parent = nullptr);
    QColor color() const { return mColor; }
    // Const, so a caller can ask which colour lies at a point without moving the current colour
    // there.
    virtual QColor pointToColor(const QPoint &p) const = 0;
Q_SIGNALS:
    void colorChanged(QColor color);
    void colorSelected(QColor color);
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QColor mColor = Qt::white;
private:
    void _take(const QPoint &p);
    bool mDragging = false;
};

class SatValWidget : public ColorField
{
    Q_OBJECT
public:
    explicit SatValWidget(QWidget *parent = nullptr);
    int hue() const { return mHue; }
    void setHue(int hue);
    void setColor(const QColor &c);
    QColor pointToColor(const QPoint &p) const override;
public Q_SLOTS:
    void onHueChanged(int hue) { setHue(hue); }
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    // Held apart from mColor because the hue cannot always be read back from a colour: a QColor
    // built from equal red, green and blue reports hue -1.
    int mHue = 0;
    QLinearGradient mVertical;
    QLinearGradient mHorizontal;
};

class HueSatWidget : public ColorField
{
    Q_OBJECT
public:
    explicit HueSatWidget(QWidget *parent = nullptr);
    int val() const { return mValue; }
    bool setVal(int value);
    void setColor(const QColor &c);
    void makeWheelImage();
    QImage wheelImage() const { return mWheel; }
    QColor pointToColor(const QPoint &p) const override;
public Q_SLOTS:
    void onValChanged(int value);
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    int mValue = 255;
    QImage mWheel;
};

// A vertical gradient slider over 0..maximum, the largest value at the top.
class GradientSlider : public QWidget
{
    Q_OBJECT
public:
    GradientSlider(int maximum, QWidget *parent);
    int current() const { return mValue; }
    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking) { mTracking = tracking; }
    int pointToValue(int y) const;
    QSize sizeHint() const override { return QSize(24, 64); }
protected:
    // The result decides whether setHue and setVal emit their signal, so an override or change
    // here must keep true meaning "tell the listeners".
    bool _set(int value);
    // Lets the base class report a value although the signal differs: hueChanged in HueSlider,
    // valChanged in ValSlider.
    virtual void _emit(int value) = 0;
    virtual QColor _stopColor(int i) const = 0;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
private:
    void _take(int y);
    int mMaximum;
    int mValue = 0;
    bool mTracking = false;
    bool mDragging = false;
    bool mChanged = false;
};

class HueSlider : public GradientSlider
{
    Q_OBJECT
public:
    explicit HueSlider(QWidget *parent = nullptr) : GradientSlider(360, parent) {}
    int hue() const { return current(); }
    void setHue(int hue)
    {
        // Emits current() and not the argument, so listeners get the value the slider holds after
        // _set.
        if (_set(hue))
            Q_EMIT hueChanged(current());
    }
    int pointToHue(int y) const { return pointToValue(y); }
Q_SIGNALS:
    void hueChanged(int hue);
protected:
    void _emit(int value) override { Q_EMIT hueChanged(value); }
    // The slider's maximum is 360, but QColor::fromHsv takes hues only up to 359. The remainder
    // wraps the top stop, 360 % 360 = 0, so both ends of the gradient are the same red.
    QColor _stopColor(int i) const override { return QColor::fromHsv(i % 360, 255, 255, 255); }
};

class ValSlider : public GradientSlider
{
    Q_OBJECT
public:
    explicit ValSlider(QWidget *parent = nullptr) : GradientSlider(255, parent) {}
    int val() const { return current(); }
    void setVal(int value)
    {
        if (_set(value))
            Q_EMIT valChanged(current());
    }
    int pointToVal(int y) const { return pointToValue(y); }
Q_SIGNALS:
    void valChanged(int val);
protected:
    void _emit(int value) override { Q_EMIT valChanged(value); }
    // With saturation 0 the hue has no effect, so i alone gives a grey: 0 is black, 255 is white.
    QColor _stopColor(int i) const override { return QColor::fromHsv(0, 0, i, 255); }
};

// The common part of the pages: colour, original colour and the two signals.
class ColorPage : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPage(QWidget *parent = nullptr) : QWidget(parent) {}
    QColor color() const { return mColor; }
    virtual void setColor(const QColor &c) = 0;
    void setOriginalColor(const QColor &c) { mOriginal = c; }
    QColor originalColor() const { return mOriginal; }
public Q_SLOTS:
    // These two slots take the argument that ColorField's signals carry, so a field can be
    // connected straight to the page that holds it.
    void onColorChanged(const QColor &c);
    void onColorSelected(const QColor &c);
Q_SIGNALS:
    void colorChanged(QColor color);
    void colorSelected(QColor color);
protected:
    QColor mColor = Qt::white;
    // Default constructed, hence invalid until setOriginalColor gives it a valid colour; check
    // isValid() before treating originalColor() as a real one.
    QColor mOriginal;
};

class SelectionWidget : public ColorPage
{
    Q_OBJECT
public:
    explicit SelectionWidget(QWidget *parent = nullptr);
    void setColor(const QColor &c) override;
    SatValWidget *field() const { return mField; }
    HueSlider *slider() const { return mSlider; }
private:
    SatValWidget *mField;
    HueSlider *mSlider;
};

class WheelTabWidget : public ColorPage
{
    Q_OBJECT
public:
    explicit WheelTabWidget(QWidget *parent = nullptr);
    void setColor(const QColor &c) override;
    HueSatWidget *wheel() const { return mWheel; }
    ValSlider *slider() const { return mSlider; }
private:
    HueSatWidget *mWheel;
    ValSlider *mSlider;
};

class RGBTabWidget : public ColorPage
{
    Q_OBJECT
public:
    explicit RGBTabWidget(QWidget *parent = nullptr);
    void setColor(const QColor &c) override;
    // The channel indexes a three-element array without a range check, so it must be 0, 1 or 2;
    // the same holds for spinBox.
    CoSlider *slider(int channel) const { return mSliders[channel]; }
    QSpinBox *spinBox(int channel) const { return mSpins[channel]; }
    QLineEdit *hexEdit() const { return mHex; }
    bool eventFilter(QObject *watched, QEvent *event) override;
public Q_SLOTS:
    void onValueChanged(int value);
    void onHexEdited(const QString &text);
    void onHexReturnPressed();
private:
    CoSlider *mSliders[3];
    QSpinBox *mSpins[3];
    QLineEdit *mHex;
};

class PresetColorButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PresetColorButton(QWidget *parent = nullptr);
    QColor color() const { return mColor; }
    void setColor(const QColor &c);
    void setOpacity(int alpha);
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    QColor mColor;
};

class PresetWidget : public ColorPage
{
    Q_OBJECT
public:
    explicit PresetWidget(const QString &path, QWidget *parent = nullptr);
    // Static, so a preset list can be read from a path without creating a page.
    static QList<int> loadPresets(const QString &path);
    void setOpacity(int alpha);
    void setColor(const QColor &c) override;
    QList<PresetColorButton *> buttons() const { return mButtons; }
protected:
    bool event(QEvent *event) override;
private Q_SLOTS:
    void onButtonClicked();
private:
    // buttons() returns a copy of the list, but its pointers are the page's own buttons, so a
    // change made through them shows on the page.
    QList<PresetColorButton *> mButtons;
};

} // namespace CoColorButtonPrivate

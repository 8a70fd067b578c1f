/*
 * Declares the swatch button and the popup it opens. The button keeps the committed colour and the
 * options, and copies them into a new popup at each click, so changing an option does not affect a
 * popup that is already open. The popup keeps its own working copy and talks back only through its
 * three signals, which the button takes up and passes on. Page widgets are handled through the
 * ColorPage base, apart from the presets, which also need the opacity.
 */
#pragma once

#include "CoColorPicker.h"
#include "CoPopup.h"
#include "CoSwatchButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class CoIconButton;
class CoSlider;
class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QStackedWidget;


// The colour swatch button; a click opens the colour popup below it.
class CoColorButton : public CoSwatchButton
{
    Q_OBJECT

public:
    explicit CoColorButton(QWidget *parent = nullptr);

    QColor color() const { return mColor; }
    void setColor(const QColor &color);
    bool opacityEnabled() const { return mOpacityEnabled; }
    void setOpacityEnabled(bool enabled) { mOpacityEnabled = enabled; }
    bool pickerEnabled() const { return mPickerEnabled; }
    void setPickerEnabled(bool enabled) { mPickerEnabled = enabled; }

public Q_SLOTS:
    void onButtonClicked();
    // Takes colours from the popup and emits colorChanged only if they differ from the current
    // one.
    void onColorChanged(const QColor &c);

Q_SIGNALS:
    void colorChanged(QColor color);
    void pickerStarted();
    void pickerFinished();

protected:
    // Reads mColor on each call, so update() is enough to show a new colour.
    QBrush faceBrush() const override { return QBrush(mColor); }

private:
    QColor mColor = QColor(255, 255, 255, 255);
    bool mOpacityEnabled = false;
    bool mPickerEnabled = true;
};

namespace CoColorButtonPrivate {

class ColorPage;
class PresetWidget;

// Shows the colour over a pattern with its eight-digit hex text, alpha first. Text and text colour
// are worked out in setColor(), so painting only uses stored values.
class PreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr);
    QColor color() const { return mColor; }
    void setColor(const QColor &c);
    QString text() const { return mText; }
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    QColor mColor;
    QString mText;
    QColor mTextColor = Qt::white;
};

class Popup : public CoPopup
{
    Q_OBJECT
public:
    explicit Popup(QWidget *parent = nullptr);

    QColor color() const { return mColor; }
    void setColor(const QColor &c);
    bool opacityEnabled() const { return mOpacityEnabled; }
    void setOpacityEnabled(bool enabled);
    void setPickerEnabled(bool enabled);
    // With tracking on, colours are emitted while the user is still trying them out; otherwise
    // mostly on accept or reject.
    void setTracking(bool tracking) { mTracking = tracking; }

    void changeColor(const QColor &c, bool allPages);
    void selectColor(const QColor &c);
    void updateTabColor(bool allPages);
    void updateOpacityLabel();

    static int tabNameToIndex(const QString &name);
    static QString tabIndexToName(int index);

    int currentTab() const;
    ColorPage *page(int index) const;
    PreviewWidget *preview() const { return mPreview; }
    CoSlider *opacitySlider() const { return mOpacitySlider; }
    QLabel *opacityLabel() const { return mOpacityLabel; }
    // Null while the picker is disabled, as the button exists only between enabling and disabling
    // it.
    CoIconButton *pickerButton() const { return mPickerButton; }
    QButtonGroup *tabGroup() const { return mTabGroup; }
    // The picker of the running pick, if any (kept for tests and the delayed close).
    CoColorPicker *picker() const { return mPicker; }

public Q_SLOTS:
    void accept() override;
    void reject() override;
    void onTabChanged(int index);
    void onColorChanged(const QColor &c);
    void onColorSelected(const QColor &c);
    void onOpacityChanged(int value);
    void onPickerButtonClicked();
    void onPickerPicked(QColor c);
    void onPickerClosed();
    void onPickerClosedDelayed();
    void onCopyButtonClicked();
    void onPasteButtonClicked();

Q_SIGNALS:
    void colorChanged(QColor color);
    void pickerStarted();
    void pickerFinished();

private:
    void _fillPages(const QColor &original, const QColor &colour);
    QColor _withAlpha(const QColor &c) const;

    QButtonGroup *mTabGroup;
    QStackedWidget *mStack;
    PresetWidget *mPreset1;
    PresetWidget *mPreset2;
    ColorPage *mSpectrum;
    ColorPage *mWheel;
    ColorPage *mRgb;
    PreviewWidget *mPreview;
    CoSlider *mOpacitySlider;
    QLabel *mOpacityLabel;
    QDialogButtonBox *mButtonBox;
    CoIconButton *mPickerButton = nullptr;
    // Guarded pointer: the picker deletes itself on close, and this then reads as null instead of
    // dangling.
    QPointer<CoColorPicker> mPicker;
    bool mTracking = false;
    bool mOpacityEnabled = false;
    bool mPickerEnabled = false;
    // The working colour, including alpha; alpha stays 255 while opacity is off.
    QColor mColor;
    // The colour reject() returns to; set by setColor() and moved forward by accept().
    QColor mOriginal;
};

} // namespace CoColorButtonPrivate

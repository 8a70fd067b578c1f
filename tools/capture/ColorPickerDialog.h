#pragma once

#include "ScreenToolDialog.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

class CoIconButton;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class QTimer;

// The magnifier of the colour picker: the sampled square drawn as sharp squares of
// zoom device pixels each, with a marker around the centre pixel.
class ColorPickerDialog_Preview : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPickerDialog_Preview(QWidget *parent = nullptr);

    void setZoom(int zoom) { mZoom = zoom; }
    int zoom() const { return mZoom; }
    QImage &image() { return mImage; }
    const QImage &image() const { return mImage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int mZoom = 1;
    QImage mImage;
};

// The screen colour picker of the tools menu: a small dialog that stays on top and
// follows the pointer anywhere on the screen with a magnifier, the colour under the
// pointer in several forms, and a history of the last four colours picked with Space
// (each copied as six hexadecimal digits).
class ColorPickerDialog : public ScreenToolDialog
{
    Q_OBJECT

public:
    explicit ColorPickerDialog(QWidget *parent);
    ~ColorPickerDialog() override;

    // Registers the tool with the tools menu.
    static void registerTool();

    // Where the pointer is (global points) and whether a button is held; the cursor and
    // the X server unless a test sets another reader.
    struct PointerState {
        QPoint pos;
        bool buttonHeld = false;
    };
    using PointerReader = std::function<PointerState()>;
    void setPointerReader(PointerReader reader);

    int zoom() const { return mZoom; }
    QRgb currentColor() const { return mCurrentColor; }
    ColorPickerDialog_Preview *preview() const { return mPreview; }
    // The interval at which the pointer is looked at while the dialog is shown.
    static constexpr int PollIntervalMs = 30;

public Q_SLOTS:
    void updateImage();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private Q_SLOTS:
    void onCopyButtonClicked();
    void onShortcutActivated();
    void onZoomButtonClicked(QAbstractButton *button);
    void onPointerTimer();

private:
    void imageChanged();
    void startEventMonitor();
    void stopEventMonitor();
    void captureImage(int x, int y);
    void setZoom(int zoom);

    ColorPickerDialog_Preview *mPreview = nullptr;
    QFrame *mSwatch = nullptr;
    QButtonGroup *mZoomGroup = nullptr;
    QLabel *mDec[3] = {};
    QLabel *mHex[3] = {};
    QLabel *mWhole = nullptr;
    QLabel *mCmyk[4] = {};
    QLabel *mHsbRaw[3] = {};
    QLabel *mHsb[3] = {};
    QLabel *mHslRaw[3] = {};
    QLabel *mHsl[3] = {};
    QLabel *mHistory[4] = {};
    CoIconButton *mCopy[4] = {};
    QTimer *mPointerTimer = nullptr;
    PointerReader mPointerReader;

    int mZoom = 8;
    int mRadius = 8;
    QRgb mCurrentColor = 0;
    QPoint mLastPointer;
    bool mHasLastPointer = false;
};

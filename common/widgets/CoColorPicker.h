#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

// A square view of the pixels around a point, enlarged, with the centre pixel
// marked and its colour written below as hexadecimal text.
class CoColorMagnifier : public QWidget
{
    Q_OBJECT

public:
    explicit CoColorMagnifier(QWidget *parent = nullptr);

    int radius() const { return mRadius; }
    void setRadius(int radius);
    int zoom() const { return mZoom; }
    void setZoom(int zoom);
    double scale() const { return mScale; }
    QColor color() const;
    QString text() const { return mText; }
    QImage sampleImage() const { return mImage; }

    QImage &beginUpdate(double scale);
    void endUpdate(const QPoint &pos, const QRect &area);
    void updateFromImage(const QImage &image, const QPointF &imagePoint, double scale, const QPoint &pos);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int mRadius = 5;
    int mZoom = 6;
    double mScale = 1.0;
    QImage mImage;
    QString mText;
    QRgb mCenter = 0;
};

// Where the picker's pixels come from: one frozen image per screen, taken once
// when the picker opens, so that the picker's own window never shows in them.
class CoColorPickerScreenSource
{
public:
    struct Screen {
        QRect geometry; // logical pixels, global coordinates
        double scale = 1.0;
        QImage image;   // device pixels
    };
    virtual ~CoColorPickerScreenSource();
    virtual QList<Screen> grab() = 0;
};

// The screen colour picker: a frameless full-screen window on one screen that
// shows the frozen screen image, grabs the keyboard and mouse, follows the cursor
// with a magnifier and reports the colour under a click. Escape closes it.
class CoColorPicker : public QWidget
{
    Q_OBJECT

public:
    explicit CoColorPicker(QWidget *parent = nullptr);
    ~CoColorPicker() override;

    // The source stays with the picker; by default the screens are grabbed
    // through Qt. Set before the picker is shown.
    void setScreenSource(std::unique_ptr<CoColorPickerScreenSource> source);
    // Where new pickers take their default source from, so that a screen layer of a
    // higher library serves them too (set at start-up); an empty factory restores
    // Qt's screens.
    using SourceFactory = std::function<std::unique_ptr<CoColorPickerScreenSource>()>;
    static void setDefaultScreenSource(SourceFactory factory);
    void setScreen(int screen);
    CoColorMagnifier *magnifier() const { return mMagnifier; }

    void freeze();
    void captureImage(const QPoint &p);

Q_SIGNALS:
    void picked(QColor color);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<CoColorPickerScreenSource> mSource;
    QList<CoColorPickerScreenSource::Screen> mScreens;
    bool mFrozen = false;
    CoColorMagnifier *mMagnifier;
};

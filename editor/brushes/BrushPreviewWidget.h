#pragma once

#include <QColor>
#include <QImage>
#include <QVariantMap>
#include <QWidget>

class BrushDrawEngine;

// A sample stroke of the image-tip brush: a fixed wave across the widget drawn
// with the brush's own settings at the preview's dab size and in the preview
// colour (the brushColor property, set by the theme's style sheet) on a
// transparent background. The widget owns an engine of its own and draws
// synchronously, so a refresh is complete when the call returns.
class BrushPreviewWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

public:
    explicit BrushPreviewWidget(QWidget *parent = nullptr);
    ~BrushPreviewWidget() override;

    void setPreviewScale(double scale);
    double previewScale() const { return mPreviewScale; }
    QColor brushColor() const { return mBrushColor; }
    void setBrushColor(const QColor &color);
    // Takes the brush's settings; draws them once the widget has been shown.
    void refreshParam(BrushDrawEngine *engine);

    QImage previewImage() const { return mPreviewImage; }
    QVariantMap previewParams() const { return mPreviewParams; }
    // The sample stroke's point pairs over a contents rectangle.
    static QVariantList strokePoints(const QRect &contents, double scale);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onRectUpdate(const QRectF &rect);

private:
    void _draw(const QVariantMap &params);

    QImage mBaseImage;
    QImage mPreviewImage;
    QColor mBrushColor;
    QVariantMap mPreviewParams;
    double mPreviewScale = 1.0;
    BrushDrawEngine *mPreviewEngine;
    bool mShown = false;
};

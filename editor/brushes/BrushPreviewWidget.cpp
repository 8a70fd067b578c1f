/*
 * Renders a sample stroke with a private engine and paints the resulting image. Settings come in
 * through refreshParam and are kept as a parameter map, which _draw turns into a one-stroke record
 * that the engine replays over a blank base. Drawing waits for the first show: settings that
 * arrive earlier are kept and drawn by showEvent.
 */
#include "BrushPreviewWidget.h"

#include "BrushDrawEngine.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>

BrushPreviewWidget::BrushPreviewWidget(QWidget *parent) : QWidget(parent), mPreviewEngine(new BrushDrawEngine(this))
{
    setObjectName(QStringLiteral("brushPreviewWidget"));
    connect(mPreviewEngine, &BrushDrawEngine::rectUpdated, this, &BrushPreviewWidget::onRectUpdate);
}

BrushPreviewWidget::~BrushPreviewWidget()
{
    // Its thread is joined before the pictures it was handed go.
    delete mPreviewEngine;
    mPreviewEngine = nullptr;
}

void BrushPreviewWidget::setPreviewScale(double scale)
{
    mPreviewScale = scale;
}

void BrushPreviewWidget::setBrushColor(const QColor &color)
{
    mBrushColor = color;
    if (mPreviewParams.isEmpty())
        return;
    mBaseImage = QImage();
    // Tips that carry their own colours keep them.
    if (mPreviewParams.value(QStringLiteral("mode")).toInt() != BrushDrawMask::MaskColor)
        mPreviewParams.insert(QStringLiteral("color"), color);
    if (mShown)
        _draw(mPreviewParams);
}

void BrushPreviewWidget::refreshParam(BrushDrawEngine *engine)
{
    QVariantMap params = engine->getVariable();
    // Cut to an integer, so a scale of 1.25 gives 25. It replaces the brush's own size in both
    // radius entries.
    const int radius = int(mPreviewScale * 20);
    params.insert(QStringLiteral("drawmode"), 0);
    params.insert(QStringLiteral("radius"), radius);
    params.insert(QStringLiteral("radiusMax"), radius);
    params.insert(QStringLiteral("color"), mBrushColor);
    params.insert(QStringLiteral("blendMode"), 0);
    mPreviewParams = params;
    // While the engine still has jobs the new settings are only stored; a later draw picks them
    // up.
    if (mPreviewEngine->jobCount() == 0 && mShown)
        _draw(params);
}

QVariantList BrushPreviewWidget::strokePoints(const QRect &contents, double scale)
{
    const double L = contents.left();
    const double T = contents.top();
    const double W = contents.width();
    const double H = contents.height();
    const double m = scale * 20.0;
    const double X0 = L + m * 0.5 + 1.0;
    const double Y0 = T + H * 0.5;
    const QPoint P0{int(X0), int(Y0)};
    const double S = W - m - 2.0;
    const QEasingCurve curve(QEasingCurve::OutInQuart);
    QVariantList points{P0, P0};
    QPoint previous = P0;
    for (int k = 1; k <= 20; ++k) {
        const double t = k / 20.0;
        // Taking t away leaves the curve's departure from a straight line: 0 at both ends and the
        // middle. At k = 5, t is 0.25 and e is 0.46875 - 0.25 = 0.21875, so a height of 60 puts
        // that point about 13 pixels below the middle.
        const double e = curve.valueForProgress(t) - t;
        const QPoint c(qRound(k * S / 20 + X0 + 0.5), qRound(e * H + Y0 + 0.5));
        points << c << previous;
        previous = c;
    }
    return points;
}

void BrushPreviewWidget::_draw(const QVariantMap &params)
{
    const QRect contents = contentsRect();
    if (contents.isEmpty())
        return;
    if (mBaseImage.isNull() || mBaseImage.size() != contents.size()) {
        mBaseImage = QImage(contents.size(), QImage::Format_ARGB32);
        mBaseImage.fill(0);
    }
    // Each draw starts from a blank copy, so strokes do not pile up. The engine receives the
    // addresses of both member images.
    mPreviewImage = mBaseImage.copy();
    QVariantMap record = params;
    record.insert(QStringLiteral("pointList"), strokePoints(contents, mPreviewScale));
    mPreviewEngine->init(&mBaseImage, &mPreviewImage, false);
    mPreviewEngine->recreate({record}, &mPreviewImage, false);
    update();
}

void BrushPreviewWidget::onRectUpdate(const QRectF &)
{
    update();
}

void BrushPreviewWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    mBaseImage = QImage();
    if (!mPreviewParams.isEmpty())
        _draw(mPreviewParams);
    // Not cleared on hiding, so later settings are drawn even while the widget is hidden.
    mShown = true;
}

void BrushPreviewWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (mPreviewImage.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipRect(contentsRect() & event->rect());
    painter.drawImage(0, 0, mPreviewImage);
}

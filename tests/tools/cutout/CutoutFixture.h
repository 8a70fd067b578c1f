// Photos and masks that the Cutout tests feed the tab: two-colour pictures whose
// regions are known, the Cutout tab on screen (offscreen platform) and clicks on
// its canvas at photo pixels.
#pragma once

#include "LvTest.h"

#include "CoConfig.h"
#include "CoResource.h"
#include "CutoutBottomFrame.h"
#include "CutoutBrushItem.h"
#include "CutoutControlFrame.h"
#include "CutoutFloodFillItem.h"
#include "CutoutImageItem.h"
#include "CutoutLassoItem.h"
#include "CutoutWidget.h"
#include "GraphicsView.h"
#include "MimeUtils.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

namespace CutoutFixture {

const QColor kBackground(255, 255, 255);
const QColor kBar(0, 0, 0);

// White with a black vertical bar at columns [barLeft, barLeft + barWidth), so a
// click on the left white is contiguous with the left part only.
inline QImage barPhoto(const QSize &size, int barLeft, int barWidth)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.fillRect(barLeft, 0, barWidth, size.height(), kBar);
    return image;
}

// An Alpha8 mask of size with value inside rect and outside elsewhere.
inline QImage maskOf(const QSize &size, const QRect &rect, uchar inside, uchar outside)
{
    QImage mask(size, QImage::Format_Alpha8);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = mask.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = rect.contains(x, y) ? inside : outside;
    }
    return mask;
}

inline QImage filledMask(const QSize &size, uchar value)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(value);
    return mask;
}

// Pixels equal over the width (line padding ignored).
inline bool sameBytes(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const size_t width = size_t(a.width()) * size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (memcmp(a.constScanLine(y), b.constScanLine(y), width) != 0)
            return false;
    return true;
}

// The theme images (handles, size buttons, cursor badges) come from the bundle.
inline bool loadCutoutBundle() { return CoResource::loadBinaryResource(CoResource::defaultBundlePath()); }

inline void resetCutoutSettings()
{
    for (const char *key : {"Cutout/SavePath", "Cutout/SaveFormat", "Cutout/JpegQuality"})
        CoConfig::setValue(QLatin1String(key), QVariant());
}

struct CutoutTab
{
    CutoutWidget tab;

    explicit CutoutTab(const QSize &size = QSize(1100, 760))
    {
        tab.resize(size);
        tab.show();
        QApplication::setActiveWindow(&tab);
        QTest::qWait(10);
    }

    CutoutImageItem *item() { return tab.imageItem(); }
    CutoutFloodFillItem *eraser() { return tab.controlFrame()->floodFillItem(); }
    CutoutLassoItem *lasso() { return tab.controlFrame()->lassoItem(); }
    CutoutBrushItem *brush() { return tab.controlFrame()->brushItem(); }
    CutoutControlFrame *panel() { return tab.controlFrame(); }

    // Clicks the tool's tab ("floodfill", "lasso", "brush").
    void chooseTool(const QString &id)
    {
        auto *button = tab.findChild<QWidget *>(id + QStringLiteral("TabButton"));
        QVERIFY2(button, qPrintable(id));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    void setZoom(double zoom) { tab.graphicsView()->setZoom(zoom); }

    // A drag through photo pixels as the pointer makes it: press at the first,
    // a move to each of the others, release at the last.
    void drag(const QList<QPoint> &pixels)
    {
        QWidget *port = viewport();
        QPoint at0 = at(pixels.first().x(), pixels.first().y());
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at0);
        QPoint last = at0;
        for (int i = 1; i < pixels.size(); ++i) {
            last = at(pixels.at(i).x(), pixels.at(i).y());
            QMouseEvent move(QEvent::MouseMove, last, port->mapToGlobal(last), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(port, &move);
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, last);
    }

    bool waitForBrush(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (brush()->isRunning() && timer.elapsed() < timeoutMs)
            QTest::qWait(5);
        return !brush()->isRunning();
    }
    QWidget *viewport() { return tab.graphicsView()->viewport(); }

    // Pastes image data (no file), which loads at once.
    void paste(const QImage &image, const QString &name = QString())
    {
        QMimeData data;
        data.setImageData(image);
        if (!name.isEmpty())
            data.setData(MimeUtils::FilenameMimeType, name.toUtf8());
        tab.processMimeData(data);
    }

    // The viewport point over photo pixel (x, y).
    QPoint at(int x, int y)
    {
        const QPointF scene = item()->boundingRect().topLeft() + QPointF(x, y);
        return tab.graphicsView()->mapFromScene(scene);
    }

    // Clicks photo pixel (x, y) and waits for the preview the click asks for.
    bool clickAndWait(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QSignalSpy preview(eraser(), &CutoutFilterItem::maskPreviewChanged);
        QTest::mouseClick(viewport(), button, {}, at(x, y));
        return waitForRuns() && preview.count() > 0;
    }

    bool waitForRuns(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (eraser()->runsInFlight() > 0 && timer.elapsed() < timeoutMs)
            QTest::qWait(5);
        QTest::qWait(1);
        return eraser()->runsInFlight() == 0;
    }
};

} // namespace CutoutFixture

/*
 * Builds a window that shows a generated picture and its graded copy in a zoomable view, above a
 * bar with compare, split and zoom controls. After construction the signals do the work: the zoom
 * slider and the view drive each other, a resize of the view renews the zoom limits, and the
 * compare and split buttons choose how the single item displays its two pictures. The limits are
 * computed by the slider from the view and scene sizes, so the scene has to be filled before they
 * are requested.
 */
#include "CanvasPage.h"

#include "CoIconButton.h"
#include "CoSys.h"
#include "CompareButtonHelper.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "ZoomSlider.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <cmath>

// The window is created without a parent and stays owned by this object, which deletes it in the
// destructor. The fit at the end uses the size the view has before the window is shown, so fit()
// has to be called again once the layout has given the view its real size.
CanvasPage::CanvasPage(QSize pictureSize)
{
    auto *dialog = new QDialog;
    mWindow = dialog;
    mWindow->setObjectName(QStringLiteral("canvasPage"));
    mWindow->setWindowTitle(QStringLiteral("Canvas"));
    auto *layout = new QVBoxLayout(mWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mView = new GraphicsView(mWindow);
    mView->setEventListener(this);
    layout->addWidget(mView, 1);

    auto *bar = new QWidget(mWindow);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    mCompare = new CoIconButton(bar);
    mCompare->setText(QStringLiteral("Hold to compare"));
    mCompare->setToolTip(QStringLiteral("Shows the unprocessed picture while held (or the space bar)"));
    mHelper = new CompareButtonHelper(mCompare);
    mHelper->addWidgetForKeyEvent(mView);
    mSplit = new CoIconButton(bar);
    mSplit->setText(QStringLiteral("Split"));
    mSplit->setCheckable(true);
    mSplit->setChecked(true);
    mZoom = new ZoomSlider(bar);
    barLayout->addWidget(mCompare);
    barLayout->addWidget(mSplit);
    barLayout->addStretch();
    barLayout->addWidget(new QLabel(QStringLiteral("%1 x %2").arg(pictureSize.width()).arg(pictureSize.height()), bar));
    barLayout->addSpacing(12);
    barLayout->addWidget(mZoom);
    layout->addWidget(bar);

    const QImage picture = makePicture(pictureSize);
    mItem = new GraphicsImageCompareItem;
    mItem->setBaseSize(picture.size());
    // Source and result have the same size, so both halves of the split line up pixel for pixel.
    mItem->initImage(picture);
    mItem->setResultImage(process(picture));
    mItem->setDisplayMode(GraphicsImageCompareItem::DisplaySplit);
    mView->scene()->addItem(mItem);
    mView->setSceneRectWithMargin(mItem->boundingRect());

    connect(mView, &GraphicsView::viewSizeChanged, this, [this] { _updateRange(); });
    // This connection and the zoomChanged one below form a loop between slider and view. It comes
    // to rest only because a setter stays silent when the value is unchanged, so neither side may
    // round the other's value to something new.
    connect(mZoom, &ZoomSlider::valueChanged, mView, &GraphicsView::setZoom);
    connect(mZoom, &ZoomSlider::sliderPressed, mView, &GraphicsView::enterFastMode);
    connect(mZoom, &ZoomSlider::sliderReleased, mView, &GraphicsView::leaveFastMode);
    connect(mView, &GraphicsView::zoomChanged, mZoom, &ZoomSlider::setValue);
    connect(mHelper, &CompareButtonHelper::pressed, this,
            [this] { mItem->setDisplayMode(GraphicsImageCompareItem::DisplaySource); });
    connect(mHelper, &CompareButtonHelper::released, this, [this] { _showProcessed(); });
    connect(mSplit, &QAbstractButton::toggled, this, [this] { _showProcessed(); });
    _updateRange();
    mView->setZoom(mZoom->fitValue());
}

// The view holds a pointer to this object as its listener. It is cleared first, so that events
// sent while the window is torn down do not reach a page that is already being destroyed.
CanvasPage::~CanvasPage()
{
    mView->setEventListener(nullptr);
    delete mWindow;
}

// Renews the limits before reading fitValue(), since a resize by itself changes only the range and
// leaves the zoom where it was.
void CanvasPage::fit()
{
    _updateRange();
    mView->setZoom(mZoom->fitValue());
    mView->centerOn(mItem);
}

// The slider gets its range first because the view then copies the minimum and maximum from it,
// which keeps both on the same limits. The scene rectangle includes the margin set in the
// constructor, so the range is based on slightly more than the picture.
void CanvasPage::_updateRange()
{
    const QSize scene = mView->scene()->sceneRect().size().toSize();
    mZoom->updateRange(mView->size(), CoSys::scaleFactor(mView), scene);
    mView->setZoomRange(mZoom->minimum(), mZoom->maximum());
}

// Serves both the release of the compare button and the split toggle, so letting go of compare
// returns to whichever mode the split button stands for.
void CanvasPage::_showProcessed()
{
    mItem->setDisplayMode(mSplit->isChecked() ? GraphicsImageCompareItem::DisplaySplit
                                              : GraphicsImageCompareItem::DisplayResult);
}

QImage CanvasPage::makePicture(QSize size)
{
    // A landscape of sky, hills and a sun, with fine stripes and a grid that only
    // show when zoomed in.
    QImage img(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double v = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w;
            // Height of the skyline as a fraction of the picture, between 0.50 and 0.74 because
            // the two waves add at most 0.12 either way.
            const double hill = 0.62 + 0.08 * std::sin(u * 9.0) + 0.04 * std::sin(u * 23.0 + 1.0);
            int r, g, b;
            if (v < hill) {
                r = int(90 + 120 * v);
                g = int(150 + 80 * v);
                b = int(235 - 30 * v);
            } else {
                // Cells of 6 by 6 pixels alternate in brightness by 14: at x = 6, y = 0 the sum is
                // 1 and the cell is lighter, at x = 6, y = 6 it is 2 and the cell is plain.
                const int stripe = ((x / 6 + y / 6) & 1) * 14;
                r = 40 + int(60 * u) + stripe;
                g = 110 + int(70 * (1 - v)) + stripe;
                b = 40 + stripe;
            }
            if (x % 250 == 0 || y % 250 == 0) {
                r = r * 3 / 4;
                g = g * 3 / 4;
                b = b * 3 / 4;
            }
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF sun(w * 0.72, h * 0.25);
    QRadialGradient glow(sun, h * 0.12);
    glow.setColorAt(0, QColor(255, 244, 200));
    glow.setColorAt(0.6, QColor(255, 210, 120));
    // The outer stop is fully transparent, so the glow fades out exactly at the edge of the
    // ellipse drawn with the same radius.
    glow.setColorAt(1, QColor(255, 210, 120, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(sun, h * 0.12, h * 0.12);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(8, h / 40));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, h - h / 12, w, h / 12), Qt::AlignCenter,
                     QStringLiteral("%1 x %2 pixels").arg(w).arg(h));
    return img;
}

QImage CanvasPage::process(const QImage &picture)
{
    // A warm, contrasty grade: what an edit might make of the picture.
    uchar curve[3][256];
    // Half straight line, half smoothstep, then scaled per channel. An input of 64 gives 56 in
    // red, 52 in green and 42 in blue; at 255 red would reach 275 and is clamped, while blue ends
    // at 209.
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        const double s = t * t * (3 - 2 * t);
        curve[0][i] = uchar(qBound(0.0, 255 * (0.5 * t + 0.5 * s) * 1.08, 255.0));
        curve[1][i] = uchar(qBound(0.0, 255 * (0.5 * t + 0.5 * s), 255.0));
        curve[2][i] = uchar(qBound(0.0, 255 * (0.5 * t + 0.5 * s) * 0.82, 255.0));
    }
    // The conversion may share its pixels with the input when the format already matches; the
    // non-const scanLine() detaches the copy before it is written, so the source picture stays
    // unchanged.
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(curve[0][qRed(line[x])], curve[1][qGreen(line[x])], curve[2][qBlue(line[x])]);
    }
    return out;
}

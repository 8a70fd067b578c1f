#include "FilterKernelRegistry.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "StippleDots.h"
#include "Stippler.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// One relaxation step of the stippler at "handle", spread over the bands: the
// request's image is a grid whose cell (x, y) stands for stipple y × width + x.
// Each band relaxes its cells, which touch only their own stipples; the stippler
// keeps each displacement by its index and sums them in that order, so the total
// is the same however many bands there are.
void kernelStipple(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *)
{
    void *handle = band.value(QStringLiteral("handle")).value<void *>();
    if (!handle)
        return;
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    const int width = req->srcWidth;
    for (int y = startY; y < endY; ++y)
        for (int x = 0; x < width; ++x)
            stippler_redistribute(handle, y * width + x);
}

// The rows "startY" .. "endY" of the destination filled white and painted with
// the dots at "dots" that reach them, antialiased, outlined and filled in each
// dot's colour. A dot's outline (one pixel wide) reaches half a pixel beyond its
// rectangle, and antialiasing one more.
void kernelStippleDots(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *list = static_cast<const StippleDots *>(band.value(QStringLiteral("dots")).value<void *>());
    const int startY = qMax(0, band.value(QStringLiteral("startY")).toInt());
    const int endY = qMin(req->dstHeight, band.value(QStringLiteral("endY")).toInt());
    runner->initProgressSteps(req, 1);
    if (!list || !req->dst || endY <= startY)
        return;
    // The whole destination under a painter of this band's own, clipped to its
    // rows: the dots are rasterised against the same device as one painter would,
    // and only the band's rows are written.
    for (int y = startY; y < endY; ++y) {
        auto *row = reinterpret_cast<quint32 *>(req->dst + qptrdiff(y) * req->dstBytesPerLine);
        std::fill(row, row + req->dstWidth, 0xffffffffu);
    }
    QImage whole(req->dst, req->dstWidth, req->dstHeight, req->dstBytesPerLine, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&whole);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipRect(QRect(0, startY, req->dstWidth, endY - startY));
    QPen pen { QColor(Qt::black) };
    QBrush brush(QColor(Qt::black), Qt::SolidPattern);
    QRgb current = qRgb(0, 0, 0);
    painter.setPen(pen);
    painter.setBrush(brush);
    const double top = startY - 2.0;
    const double bottom = endY + 2.0;
    for (const StippleDots::Dot &dot : list->dots) {
        if (dot.rect.bottom() < top || dot.rect.top() > bottom)
            continue;
        if (dot.colour != current) {
            current = dot.colour;
            pen.setColor(QColor(current));
            brush.setColor(QColor(current));
            painter.setPen(pen);
            painter.setBrush(brush);
        }
        painter.drawEllipse(dot.rect);
    }
    runner->stepProgress();
}

} // namespace

LV_FILTER_KERNEL("StippleDots", kernelStippleDots, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("dots"), false));

LV_FILTER_KERNEL("Stipple", kernelStipple, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Rows).addPointer(QStringLiteral("handle"), false));

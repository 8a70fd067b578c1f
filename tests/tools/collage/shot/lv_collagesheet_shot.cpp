// The bundle's collage templates drawn as the chooser draws them (line thumbnails in
// 96 x 96 cells with their names), and one template rendered with photos, spacing,
// rounding, kinks, irregular edges and an empty region's pattern. Saves
// collage_templates.png and collage_render.png into the folder given as argument.
#include "CollageTemplate.h"
#include "CollageTemplateRegion.h"
#include "CoBrush.h"
#include "CoResource.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

namespace {

// Paints straight into images without any window: first all templates into one grid, then a copy
// of a single template filled with generated photos. The bundle has to be loaded before the
// templates are, and the list belongs to main, which frees it at the end. The exit code is 2
// without a folder argument, 1 when the bundle, the templates or a written picture is lacking, and
// 0 otherwise.
QImage sheetPhoto(int i)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 900);
    // The hues turn with the index, so neighbouring photos differ. Photo 7 starts at 329 and ends
    // at (329 + 140) % 360 = 109.
    gradient.setColorAt(0, QColor::fromHsv((i * 47) % 360, 160, 240));
    gradient.setColorAt(1, QColor::fromHsv((i * 47 + 140) % 360, 200, 110));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor::fromHsv((i * 83) % 360, 90, 250));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(600, 450), 260, 260);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Counted after the application object is built, since Qt takes its own options, such as
    // -platform, out of argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: lv_collagesheet_shot <folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath())) {
        std::fprintf(stderr, "lv_collagesheet_shot: no resource bundle\n");
        return 1;
    }
    const QList<CollageTemplate *> list = CollageTemplate::load();
    if (list.isEmpty()) {
        std::fprintf(stderr, "lv_collagesheet_shot: no templates\n");
        return 1;
    }
    const int columns = 10;
    const int cellW = 112;
    const int cellH = 124;
    // Rounds up, so a last row that is only partly filled still gets its height: 95 templates make
    // 10 rows, 90 make 9.
    const int rows = (list.size() + columns - 1) / columns;
    QImage sheet(columns * cellW + 16, rows * cellH + 16, QImage::Format_RGB32);
    sheet.fill(QColor(48, 48, 52));
    QPainter painter(&sheet);
    painter.setPen(QColor(220, 220, 220));
    for (int i = 0; i < list.size(); ++i) {
        // Item 23 falls in column 3 of row 2, at (344, 256). Its thumbnail covers y 260 to 356 and
        // its name 358 to 378, clear of the next row at 380.
        const QRect cell(8 + (i % columns) * cellW, 8 + (i / columns) * cellH, cellW, cellH);
        const QRect thumb(cell.x() + 8, cell.y() + 4, 96, 96);
        painter.fillRect(thumb, QColor(70, 70, 76));
        list.at(i)->paintThumbnail(&painter, thumb, QColor(235, 235, 235));
        // Set anew for each name, whatever pen the thumbnail left in the painter.
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(QRect(cell.x(), cell.y() + 102, cellW, 20), Qt::AlignCenter, list.at(i)->name());
    }
    painter.end();
    if (!sheet.save(out + QStringLiteral("/collage_templates.png"))) {
        std::fprintf(stderr, "lv_collagesheet_shot: cannot write the sheet\n");
        return 1;
    }

    // A nine-region template with slanted dividers (else the one with the most
    // nodes), with every region but one filled.
    CollageTemplate *busiest = nullptr;
    // The strict comparison keeps the earlier of two templates with equally many nodes.
    for (CollageTemplate *t : list) {
        if (t->regionCount() == 9 && (!busiest || t->nodeCount() > busiest->nodeCount()))
            busiest = t;
    }
    for (CollageTemplate *t : list) {
        if (t->name() == QLatin1String("9-7"))
            busiest = t;
    }
    // The render works on a copy, so its size, spacing and photos do not touch the template in the
    // list.
    CollageTemplate collage;
    collage.copyTemplate(busiest);
    collage.setSize(QSize(1200, 900));
    collage.setMargin(40, QStringLiteral("%"));
    collage.setSpacing(30, QStringLiteral("%"));
    collage.setInnerRound(12);
    CollageTemplate::resetBreakSpacing();
    collage.setBreakSpacingEnabled(true);
    collage.setNoisyPathEnabled(true);
    collage.setBackgroundBrush(CoBrush(QColor(250, 246, 236), QString(), 255));
    // Stops one short of the end: with nine regions, 0 to 7 are filled and 8 stays empty.
    for (int r = 0; r + 1 < collage.regionCount(); ++r)
        collage.loadRegionImage(r, sheetPhoto(r));
    // One change per region, so zoom, angle and flip can each be judged on a photo of its own.
    collage.regionAt(1)->setZoom(160);
    collage.regionAt(2)->setAngle(12);
    collage.regionAt(3)->imageHolder()->setFlip(true, true);
    QImage render(1200, 900, QImage::Format_ARGB32_Premultiplied);
    render.fill(Qt::transparent);
    QPainter renderPainter(&render);
    renderPainter.setRenderHint(QPainter::Antialiasing);
    renderPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The collage is drawn around its centre, so the origin moves to the middle of the 1200 x 900
    // picture.
    renderPainter.translate(600, 450);
    collage.paint(&renderPainter, true);
    renderPainter.end();
    if (!render.save(out + QStringLiteral("/collage_render.png"))) {
        std::fprintf(stderr, "lv_collagesheet_shot: cannot write the render\n");
        return 1;
    }
    std::printf("lv_collagesheet_shot: %d templates, render of %s\n", int(list.size()), qPrintable(busiest->name()));
    // Comes after the message above, which still reads the chosen template's name from the list.
    qDeleteAll(list);
    return 0;
}

// Renders the stand-in photo through the 3D worker on every solid and sheet (the
// test runs it under Xvfb, where llvmpipe gives the GL context) and saves them as
// one contact sheet, each render over its name, into the folder given as argument.
#include "WidgetGallery.h"

#include "Filter3DWorker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace
{

const char kProgram[] = "lv_editor_render3d_shot";
// Width of a cell and height of its picture part. The name takes another 24 pixels below, so a
// whole cell is 300 x 324.
constexpr int kCell = 300;

// Holds only what sets one render apart; the loop adds the surface, lights and background that all
// scenes share.
struct Scene
{
    const char *name;
    QVariantMap parameters;
};

} // namespace

// Returns 2 if the screenshots could not be started, 1 if a render or the sheet failed, and 0
// otherwise. A failed render leaves its cell blank and the loop goes on, so the other scenes can
// still be seen on the sheet.
int main(int argc, char **argv)
{
    // Declared before the application so that the folder, which is removed on destruction,
    // outlives it.
    QTemporaryDir home;
    Gallery::useTemporaryHome(home);
    QApplication app(argc, argv);
    QString out;
    if (!Gallery::startScreenshots(kProgram, &out))
        return 2;
    // Modes 0 to 16 appear once each, except mode 2, which appears four times: without a cubetype
    // and with types 1 to 3.
    const QList<Scene> scenes{
        {"gallery wrap", {{"mode", 0}, {"thickness", 60}, {"rotateY", 30}, {"rotateX", -10}}},
        {"sphere", {{"mode", 1}, {"rotateY", 20}}},
        {"cube", {{"mode", 2}, {"roundness", 10}, {"rotateX", 25}, {"rotateY", 35}}},
        {"cube map", {{"mode", 2}, {"cubetype", 1}, {"rotateX", 25}, {"rotateY", 35}}},
        {"cube of quads", {{"mode", 2}, {"cubetype", 2}, {"rotateX", 25}, {"rotateY", 35}}},
        {"cube in an ellipse", {{"mode", 2}, {"cubetype", 3}, {"color", QColor(240, 200, 40)}, {"rotateX", 25}, {"rotateY", 35}}},
        {"torus", {{"mode", 3}, {"rotateX", 40}}},
        {"cone", {{"mode", 4}, {"height", 40}, {"rotateX", 15}}},
        {"superellipsoid", {{"mode", 5}, {"factor1", 40}, {"factor2", 40}, {"rotateX", -60}, {"rotateY", 20}}},
        {"teapot", {{"mode", 6}, {"rotateX", 15}, {"rotateY", 20}}},
        {"badge", {{"mode", 7}, {"rotateY", 20}}},
        {"square", {{"mode", 8}, {"rotateY", 25}, {"rotateX", -15}}},
        {"curl", {{"mode", 9}, {"curlingtime", 30}}},
        {"corner curl", {{"mode", 10}, {"curlpostl", 70}, {"curlposbr", 50}, {"curlheight", 50}}},
        {"side curl", {{"mode", 11}, {"curlrightamount", 60}, {"curlrightlevel", 30}, {"curlheight", 50}}},
        {"wave", {{"mode", 12}, {"amount", 30}, {"amplitude", 60}, {"rotateX", 30}}},
        {"bend", {{"mode", 13}, {"amount", 60}, {"rotateX", 20}}},
        {"dome", {{"mode", 14}, {"amount", 60}, {"rotateX", 20}}},
        {"fold", {{"mode", 15}, {"amount", 40}, {"number", 3}, {"rotateX", 20}}},
        {"flaps", {{"mode", 16}, {"amount", 50}, {"rotateX", 20}}},
    };
    const QImage photo = Gallery::landscape(QSize(480, 320)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Created after the application and destroyed before it, as a QOffscreenSurface needs a
    // running one. It also outlives the worker, which is handed only a raw pointer.
    std::unique_ptr<QOffscreenSurface> surface(Filter3dEngine::getOpenglSurface());
    Filter3DWorker worker;
    const int columns = 5;
    // Rounds up so that a last, partly filled row gets its space: 20 scenes give 24 / 5 = 4 rows,
    // and 21 would give 5.
    const int rows = (scenes.size() + columns - 1) / columns;
    QImage sheet(columns * kCell, rows * (kCell + 24), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(236, 236, 236));
    QPainter painter(&sheet);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    int failures = 0;
    for (int i = 0; i < scenes.size(); ++i) {
        // Works on a copy, so the shared entries do not end up in the scene table.
        QVariantMap parameters = scenes.at(i).parameters;
        parameters.insert("surface", QVariant::fromValue(static_cast<void *>(surface.get())));
        parameters.insert("display", true);
        parameters.insert("lights", QVariantMap{{"brightness", 45}, {"intensity", 70}, {"direction", 0}, {"shininess", 40}});
        parameters.insert("backgroundBrush", QString());
        QElapsedTimer clock;
        clock.start();
        const QImage render = worker.processImage(photo, worker.parameterSpec().bounded(parameters), 0, 100);
        std::printf("%s: %s %d x %d in %lld ms\n", kProgram, scenes.at(i).name, render.width(), render.height(),
            qint64(clock.elapsed()));
        // Cells fill from left to right, then downwards. Scene 7 goes to column 2 of row 1, with
        // its corner at (600, 324).
        const QRect cell((i % columns) * kCell, (i / columns) * (kCell + 24), kCell, kCell + 24);
        // A result as large as the photo, 480 x 320, counts as a failure just like a null one: it
        // is taken for the input handed back without a render.
        if (render.isNull() || render.size() == photo.size()) {
            std::fprintf(stderr, "%s: the %s was not rendered\n", kProgram, scenes.at(i).name);
            ++failures;
            continue;
        }
        // Leaves a margin of at least 10 pixels on each side. A 560 x 280 render shrinks to 280 x
        // 140 and is drawn 10 pixels from the left and 10 + 70 = 80 from the top of its cell.
        const QImage fitted = render.scaled(QSize(kCell - 20, kCell - 20), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(cell.left() + (kCell - fitted.width()) / 2, cell.top() + 10 + (kCell - 20 - fitted.height()) / 2, fitted);
        painter.setPen(Qt::black);
        painter.drawText(QRect(cell.left(), cell.top() + kCell, kCell, 20), Qt::AlignCenter,
            QString::fromLatin1(scenes.at(i).name));
    }
    // Painting has to be finished before the sheet is examined and saved.
    painter.end();
    const QString file = out + QStringLiteral("/editor-render3d-contact.png");
    // The look at the pixels comes first, so a sheet that seems unpainted is not written at all.
    if (!Gallery::looksPainted(sheet) || !sheet.save(file)) {
        std::fprintf(stderr, "%s: no usable contact sheet %s\n", kProgram, qPrintable(file));
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

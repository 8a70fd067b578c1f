// Shows a thumbnail grid of a generated folder on a real display (the test runs it
// under Xvfb): photos with ratings, flags and GPS positions, an animated and a still
// GIF, a video clip, an audio file, and files whose thumbnails cannot be made. The
// folder goes through the real scan, media database and thumbnail cache; the grid
// is the thumbnail grid with its cell painter. Saves one screenshot per theme and icon
// style, and one of the details list, into the folder given as argument.
#include "WidgetGallery.h"

#include "../../thumbnail/MetaBuilder.h"

#include "CoResource.h"
#include "FSPathInfo.h"
#include "FileItem.h"
#include "IMGGif.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "ImageTreeView.h"
#include "StyleResource.h"
#include "ThumbnailDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadialGradient>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <cstdio>

namespace MB = MetaBuilder;

namespace {

using Gallery::settle;

const char *const kProgram = "lv_explorer_grid_shot";

// A landscape in one of several lights: sky, sun, two ranges of hills.
QImage photo(const QSize &size, int variant)
{
    static const QColor skies[][2] = {{{40, 90, 170}, {250, 190, 120}}, {{20, 40, 90}, {230, 120, 90}},
                                      {{90, 160, 220}, {210, 235, 250}}, {{60, 50, 110}, {250, 160, 170}},
                                      {{120, 170, 200}, {250, 240, 200}}, {{30, 70, 60}, {200, 220, 160}}};
    static const QColor hills[] = {{50, 110, 70}, {80, 60, 50}, {40, 90, 120}, {100, 120, 60}, {60, 80, 50},
                                   {110, 90, 70}};
    // Both colour tables have six entries, so this modulo must change together with their length.
    // The ten photos use variants 0 to 9; variant 7, for example, takes sky and hills number 1.
    const int v = variant % 6;
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, skies[v][0]);
    sky.setColorAt(0.65, skies[v][1]);
    p.fillRect(image.rect(), sky);
    // The cycles of 6, 7 and 3 keep repeated colours from giving identical pictures. Variants 0
    // and 6 share colours, hills and the sun's horizontal place, but sx is 0.2 against 0.26, which
    // puts the sun at 0.34 and 0.352 of the height.
    const qreal sx = 0.2 + 0.01 * (variant % 7);
    QRadialGradient sun(size.width() * (0.25 + 0.09 * (variant % 6)), size.height() * (0.3 + sx * 0.2),
                        size.height() * 0.2);
    sun.setColorAt(0, QColor(255, 250, 225));
    // Alpha 0 at the rim: the gradient pads outwards with its last colour, so filling the whole
    // picture leaves the sky beyond the sun as it was.
    sun.setColorAt(1, QColor(255, 210, 140, 0));
    p.fillRect(image.rect(), sun);
    // The far range is painted first, lighter and with its base at 0.62 of the height; the near
    // one, at 0.74, then covers its lower part.
    for (int range = 0; range < 2; ++range) {
        QPainterPath path;
        const qreal base = size.height() * (0.62 + 0.12 * range);
        path.moveTo(0, base);
        path.cubicTo(size.width() * 0.3, base - size.height() * (0.2 - 0.03 * (variant % 3)), size.width() * 0.55,
                     base + size.height() * 0.15, size.width(), base - size.height() * 0.08);
        path.lineTo(size.width(), size.height());
        path.lineTo(0, size.height());
        p.fillPath(path, range == 0 ? hills[v].lighter(125) : hills[v]);
    }
    return image;
}

// The format is named outright because a buffer has no file name from which the writer could take
// it.
QByteArray encodeJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(88);
    writer.write(image);
    return bytes;
}

// Replaces a file already there, and returns true only if every byte was taken.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Blocks for up to a minute. Returns false as well when the program cannot be started; the exit
// code is read last because it means something only after a normal exit.
bool ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One generated photo. Rating and position go into the file itself, while the flag is kept out of
// it and reaches the thumbnail database by path after the scan.
struct Photo
{
    const char *name;
    QSize size;
    // 0 writes no rating tag at all, which is not the same as a tag holding 0.
    int rating;
    // 0 for none, 1 for the first list of makeFolder(), 2 for the second.
    int flag;
    bool gps;
};

// The folder: photos with metadata in their Exif block, and the other kinds of file.
QString makeFolder(const QString &root, QStringList *flagged1, QStringList *flagged2)
{
    const QString dir = root + QStringLiteral("/Holiday 2024");
    QDir().mkpath(dir);
    const Photo photos[] = {
        {"IMG_0001.jpg", {640, 427}, 5, 1, true},   {"IMG_0002.jpg", {640, 427}, 3, 0, false},
        {"IMG_0003.jpg", {427, 640}, 0, 0, true},   {"IMG_0010.jpg", {640, 427}, 4, 2, false},
        {"IMG_0011.jpg", {640, 480}, 1, 0, false},  {"IMG_0012.jpg", {600, 600}, 2, 1, true},
        {"IMG_0020.jpg", {640, 360}, 0, 0, false},  {"Sunset over the bay, long exposure.jpg", {640, 400}, 5, 0, true},
        {"IMG_0101.jpg", {480, 640}, 3, 0, false},  {"IMG_0102.jpg", {640, 427}, 0, 2, false},
    };
    int variant = 0;
    for (const Photo &entry : photos) {
        MB::Tiff exif;
        exif.ascii(MB::Ifd0, 0x010F, "Lumix Works").ascii(MB::Ifd0, 0x0110, "Field One");
        if (entry.rating > 0)
            exif.shortValue(MB::Ifd0, 0x4746, quint16(entry.rating));
        // Degrees, minutes and seconds as fractions: 46/1, 30/1 and 1200/100 give 46° 30' 12"
        // north. The photos with a position all share this one.
        if (entry.gps) {
            exif.ascii(MB::GpsIfd, 1, "N")
                .rationals(MB::GpsIfd, 2, {{46, 1}, {30, 1}, {1200, 100}})
                .ascii(MB::GpsIfd, 3, "E")
                .rationals(MB::GpsIfd, 4, {{8, 1}, {10, 1}, {3000, 100}});
        }
        const QString path = dir + QLatin1Char('/') + QLatin1String(entry.name);
        // The picture is encoded first and the Exif segment put into the finished JPEG. The
        // counter advances once per photo, so neighbours in the table look different.
        writeBytes(path, MB::withSegments(encodeJpeg(photo(entry.size, variant++)), {MB::exifSegment(exif.bytes())}));
        if (entry.flag == 1)
            flagged1->append(path);
        else if (entry.flag == 2)
            flagged2->append(path);
    }
    // Clips made by ffmpeg: an animated GIF of two frames, a video and a tone.
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=2", "-frames:v", "2", dir + "/animation.gif"});
    // The source never ends by itself, so the time limit is what stops ffmpeg: one second at ten
    // frames a second.
    ffmpeg({"-f", "lavfi", "-i", "mandelbrot=size=320x240:rate=10", "-t", "1", "-pix_fmt", "yuv420p",
            dir + "/clip.mp4"});
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", dir + "/tone.wav"});
    QFile still(dir + "/still.gif");
    if (still.open(QIODevice::WriteOnly))
        IMG::Gif::write(photo(QSize(320, 240), 4), false, &still);
    // Files whose thumbnails cannot be made.
    writeBytes(dir + "/damaged.jpg", QByteArray("\xff\xd8\xff this is no picture", 24));
    // Only the suffix says video; the content is one repeated letter, so there is no frame to
    // decode.
    writeBytes(dir + "/damaged.mov", QByteArray(2048, 'x'));
    writeBytes(dir + "/damaged.mp3", QByteArray(64, '\0'));
    return dir;
}

// Waits until every row that can have a thumbnail has it in the cache.
bool waitForThumbnails(ImageFileModel &model, ImageListView &view)
{
    // Repaints and looks again about every 200 ms. The deadline is tested between rounds, so the
    // wait can run slightly over 30 seconds.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        view.viewport()->update();
        settle(200);
        bool all = true;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
            // A row with a thumbnail flag set is not waited for. Without this skip, a damaged
            // file, which never gets a picture, would use up the whole time.
            if (item.thumbnailFlag != 0)
                continue;
            if (index.data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull())
                all = false;
        }
        if (all)
            return true;
    }
    return false;
}

struct Style
{
    const char *name;
    StyleResource::IconStyle icons;
};

// Returns 0 for a saved screenshot and 1 for a failed one, so that the caller can add the results
// up. The view is built anew for each style, while the model is shared and outlives it.
int shoot(ImageFileModel &model, const QString &out, const QString &theme, const Style &style)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Thumbnail grid"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ImageListView(&window);
    layout->addWidget(view);
    Gallery::applyStyle(&window);

    StyleResource::BackgroundStyle background;
    background.restore(QStringLiteral("gridBackgroundStyle"), {});
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setIconStyle(style.icons);
    view->setBackgroundStyle(background);
    view->setItemMenuEnabled(true);
    view->setScale(70);
    view->setFileModel(&model);

    window.setGeometry(20, 20, 1120, 820);
    window.show();
    settle(300);
    // A timeout is reported but does not fail the shot: the picture is still saved and shows which
    // cells stayed empty.
    if (!waitForThumbnails(model, *view))
        std::fprintf(stderr, "%s: thumbnails missing for %s\n", kProgram, qPrintable(theme));

    // Rows 1 and 5 are selected and row 7 is hovered, so one picture has both states on different
    // cells. Select adds to the selection, so the second call keeps the first row.
    view->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(model.index(5, 0), QItemSelectionModel::Select);
    const QRect hovered = view->visualRect(model.index(7, 0));
    // The cell's rectangle is valid only now that the window is shown and laid out.
    QTest::mouseMove(view->viewport(), hovered.center());
    settle(500);

    const QString file = out + QStringLiteral("/explorer-grid-%1-%2.png").arg(QLatin1String(style.name), theme);
    return Gallery::shoot(&window, file, kProgram) ? 0 : 1;
}

// The details list of the same folder, its columns fitted to their values.
int shootDetails(ImageFileModel &model, const QString &out, const QString &theme)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Details list"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ImageTreeView(&window);
    layout->addWidget(view);
    Gallery::applyStyle(&window);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setFileModel(&model);
    window.setGeometry(20, 20, 1120, 520);
    window.show();
    settle(300);
    // Rows widens the selection from the one cell of column 0 to the full line.
    view->selectionModel()->select(model.index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    settle(200);
    const QString file = out + QStringLiteral("/explorer-details-%1.png").arg(theme);
    return Gallery::shoot(&window, file, kProgram) ? 0 : 1;
}

// The folder scanned once, its flags set, for every theme.
ImageFileModel *scannedModel()
{
    // Kept for the whole run: a second theme must not write the folder and scan it again.
    static ImageFileModel *model = nullptr;
    if (model)
        return model;
    QStringList picked;
    QStringList rejected;
    const QString dir = makeFolder(QDir::homePath(), &picked, &rejected);
    model = new ImageFileModel(qApp);
    QEventLoop loop;
    // Connected before loadFiles(), so that a scan ending early is not missed. Both connections
    // have the loop as receiver and end with it, so a late timeout cannot reach a destroyed loop.
    QObject::connect(model, &ImageFileModel::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    model->loadFiles(FS::PathInfo::fromPath(dir));
    loop.exec();
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    // The flags are stored by path and are set once the scan has ended or timed out.
    for (const QString &path : picked)
        database->setFlag(path, 1, true);
    for (const QString &path : rejected)
        database->setFlag(path, 2, true);
    settle(200);
    return model;
}

// Called once per theme. The first call makes and scans the folder; each call then takes the two
// grid styles and the details list.
int shootTheme(const QString &out, const QString &theme)
{
    ImageFileModel *model = scannedModel();
    // Ten photos, three clips from ffmpeg, the still GIF and three damaged files make 17. This
    // also catches a clip ffmpeg could not make and a scan cut off by its timeout, neither of
    // which is reported earlier. A file added to makeFolder() raises the number.
    if (model->rowCount() < 17) {
        std::fprintf(stderr, "%s: the folder listed %d files\n", kProgram, model->rowCount());
        return 1;
    }
    Style framed{"frames", {}};
    framed.icons.frame = true;
    framed.icons.numbering = false;
    Style named{"names", {}};
    named.icons.filename = true;
    named.icons.rotate = true;
    named.icons.gpsbadge = true;
    // The sum is the number of failed shots, 0 to 3. The order in which the three run is not fixed
    // by the language, so none may depend on another.
    return shoot(*model, out, theme, framed) + shoot(*model, out, theme, named) + shootDetails(*model, out, theme);
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

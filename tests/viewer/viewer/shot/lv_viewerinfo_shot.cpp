// Shows the viewer's information widgets on a real display (the test runs it under
// Xvfb), per theme: the information pane under a photo with its floating dialog
// beside the window, the rating filter and the custom filter dialogs over a made-up
// folder, and the GIF player over the window. Saves the screenshots into the folder
// given as argument. Also checks the dialog's placement, Escape and enable rules on
// the real window system.
#include "WidgetGallery.h"

#include "../InfoFixture.h"
#include "../ViewerActionsDoubles.h"
#include "FileItem.h"
#include "GifPlayerWidget.h"
#include "IMGGif.h"
#include "IMGInfoHolder.h"
#include "ImageFileModelFilter.h"
#include "ImageInfoDialog.h"
#include "ImageInfoView.h"
#include "ListCustomFilterDialog.h"
#include "ListRatingFrame.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>


namespace {

using Gallery::settle;

// Prefix of the messages this program prints to stderr; it is also handed to the gallery's
// shooting calls and to runThemeShots.
const char *const kProgram = "lv_viewerinfo_shot";

// A photo with camera fields, a rating, a comment and a thumbnail.
bool writePhoto(const QString &path)
{
    // The picture has to be on disk first: Exiv2 opens the finished JPEG below and adds the
    // metadata to it.
    if (!Gallery::landscape(QSize(1600, 1067)).save(path, "jpg", 90))
        return false;
    // Exiv2 reports failures by throwing, so whatever goes wrong while opening, filling or writing
    // becomes a plain false for the caller.
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        auto &data = image->exifData();
        InfoFixture::addCameraFields(data);
        data["Exif.Photo.DateTimeOriginal"] = "2021:03:14 17:42:05";
        data["Exif.Image.Software"] = "LumivandraX";
        // The rating goes into the XMP data, while the camera fields and the capture time are
        // Exif; the comment is the JPEG's own.
        image->xmpData()["Xmp.xmp.Rating"] = "4";
        image->setComment("Evening light over the hills, taken from the terrace before the storm came in "
                          "from the west.\nSecond roll of the day.");
        // The thumbnail is encoded in memory and handed over as bytes. At 160 x 107 it keeps the
        // photo's proportions of 1600 x 1067.
        QByteArray thumb;
        QBuffer buffer(&thumb);
        buffer.open(QIODevice::WriteOnly);
        Gallery::landscape(QSize(160, 107)).save(&buffer, "jpg", 80);
        Exiv2::ExifThumb(data).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
        // The fields, comment and thumbnail set so far exist only in memory; this call puts them
        // into the file, so it has to come last.
        image->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

// Builds a record in memory only; no file of that name is needed. The base name drops the last
// extension, so "IMG_0001.jpg" gives "IMG_0001".
FileItem item(const QString &name, int fileType, int formatType, QDate taken, const QString &make,
              const QString &model, int rating, const QStringList &keywords)
{
    FileItem file;
    file.fileName = name;
    file.baseName = name.section(QLatin1Char('.'), 0, -2);
    file.fileType = fileType;
    file.formatType = formatType;
    file.width = 4000;
    // Type 2, used for the clip, gets 4000 x 2250 (16:9); the others get 4000 x 3000 (4:3).
    file.height = fileType == 2 ? 2250 : 3000;
    // Noon UTC keeps the calendar day the same in local time from UTC-12 up to just short of
    // UTC+12; midnight would slip to the day before anywhere west of Greenwich.
    file.takenTime = QDateTime(taken, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    file.make = make;
    file.model = model;
    file.rating = rating;
    file.keywords = keywords;
    return file;
}

// The records differ on purpose: ratings 0, 1, 3, 4 and 5, two makes, an empty model, an empty
// make, a clip among pictures, and the keyword "hills" in two spellings.
QList<FileItem> folder()
{
    return {item("IMG_0001.jpg", 0, 1, QDate(2021, 3, 14), "Canon", "EOS R5", 4, {"Hills", "sunset"}),
            item("IMG_0002.jpg", 0, 1, QDate(2021, 3, 14), "Canon", "EOS R5", 5, {"hills"}),
            item("IMG_0003.png", 0, 2, QDate(2021, 5, 2), "Canon", "", 0, {}),
            item("DSC_0104.jpg", 0, 1, QDate(2022, 7, 9), "Sony", "ILCE-7M3", 3, {"Sea"}),
            item("clip1.mp4", 2, 0, QDate(2022, 7, 9), "Sony", "ZV-1", 0, {}),
            item("scan.tif", 0, 4, QDate(2020, 1, 5), "", "", 1, {})};
}

// Feeds the records one by one into a fresh filter and returns its totals, which both filter
// dialogs receive.
QMap<int, int> countersOf(const QList<FileItem> &files)
{
    ImageFileModelFilter filter;
    for (const FileItem &file : files)
        filter.updateCounters(file, true);
    return filter.counterMap();
}

// Returns the condition itself, so a caller can add !expect(...) to its count: 1 for a failed
// check, 0 for a passed one.
bool expect(bool condition, const char *what)
{
    if (!condition)
        std::fprintf(stderr, "%s: %s\n", kProgram, what);
    return condition;
}

// On a real X server: the first placement lies inside the available area, Escape
// hides the dialog, and the enable rules keep its visibility and its place.
int checkDialogOnScreen(ImageInfoView *pane, ImageInfoDialog *dialog)
{
    int failures = 0;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    failures += !expect(area.contains(dialog->frameGeometry()), "the dialog is placed off the available area");
    // Taken before the dialog is first hidden, as the reference for the place check after it has
    // been disabled and enabled again.
    const QPoint placed = dialog->pos();
    QTest::keyClick(dialog, Qt::Key_Escape);
    settle(200);
    failures += !expect(!dialog->isVisible(), "Escape does not hide the dialog");
    // Escape has just hidden the dialog; it must be visible again for the next step to test
    // disabling a visible one.
    pane->setDialogVisible(true);
    settle(200);
    pane->setDialogEnabled(false);
    settle(200);
    failures += !expect(!dialog->isVisible(), "a disabled dialog stays visible");
    pane->setDialogEnabled(true);
    settle(300);
    failures += !expect(dialog->isVisible(), "a dialog disabled while visible does not come back");
    failures += !expect(dialog->pos() == placed, "the dialog moved when it came back");
    // The opposite case: hidden first, then disabled and enabled, so enabling alone must not show
    // it.
    pane->setDialogVisible(false);
    pane->setDialogEnabled(false);
    pane->setDialogEnabled(true);
    settle(200);
    failures += !expect(!dialog->isVisible(), "a dialog disabled while hidden comes back");
    return failures;
}

int shootTheme(const QString &out, const QString &theme)
{
    // Static, so the photo and the GIF are written on the first call and reused for later themes;
    // the folder is removed when the program ends.
    static QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("IMG_2041.jpg"));
    const QString gif = dir.filePath(QStringLiteral("wave.gif"));
    if (!QFileInfo::exists(photo)) {
        QFile file(gif);
        if (!writePhoto(photo) || !file.open(QIODevice::WriteOnly)
            || !IMG::Gif::write(Gallery::landscape(QSize(320, 200)), false, &file)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
    }
    int failures = 0;
    // Declared before the window, so it is destroyed after it: the services stay registered as
    // long as the window and its child widgets live.
    ServiceDoubles services;

    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(30, 30, 760, 520);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *picture = new QLabel(&window);
    picture->setPixmap(QPixmap::fromImage(Gallery::landscape(QSize(560, 373))));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 1);
    auto *pane = new ImageInfoView(&window);
    layout->addWidget(pane);
    const IMG::Exif exif(photo);
    pane->setFile(IMG::InfoHolder(photo, QSize(1600, 1067), QPoint(72, 72), 0, exif));
    pane->setDialogNavigationEnabled(true);
    // The anchor is the window's top right corner, (760, 0) in its own coordinates, which puts the
    // dialog beside the window.
    pane->setDialogAlignment(&window, QPoint(window.width(), 0));
    pane->setDialogEnabled(true);
    window.show();
    settle(300);
    pane->setDialogVisible(true);
    settle(500);
    ImageInfoDialog *dialog = pane->dialog();
    // The dialog is a window of its own, so the shot covers the rectangle around both frames,
    // widened by 2 pixels on each side.
    if (!Gallery::shootArea(window.frameGeometry().united(dialog->frameGeometry()).adjusted(-2, -2, 2, 2),
                            QStringLiteral("%1/viewerinfo_pane_dialog_%2.png").arg(out, theme), kProgram))
        ++failures;
    // Runs after the shot because it ends with the dialog hidden.
    failures += checkDialogOnScreen(pane, dialog);

    // The GIF player half way through its zoom, then playing.
    auto *player = new GifPlayerWidget(&window);
    player->setGeometry(window.rect());
    player->setBoundingRect(window.rect());
    player->setAnimationDuration(400);
    // The spy must exist before startPlay, or a signal sent during that call would be missed.
    QSignalSpy started(player, &GifPlayerWidget::started);
    player->startPlay(gif, QSize(320, 200), QRect(40, 40, 96, 60));
    started.wait(3000);
    settle(200);
    if (!Gallery::shoot(&window, QStringLiteral("%1/viewerinfo_gifplayer_%2.png").arg(out, theme), kProgram))
        ++failures;
    player->stopPlay();
    // Waits longer than the 400 ms animation before the dialogs are opened.
    settle(500);

    const QList<FileItem> files = folder();
    const QMap<int, int> counters = countersOf(files);
    {
        ListRatingFilterDialog rating(&window);
        Gallery::applyStyle(&rating);
        rating.setCounterMap(counters);
        // One bit per rating: 16 + 32 = 48 selects 4 and 5, the ratings of the first two records
        // of folder().
        rating.setRatingMask((1 << 4) | (1 << 5));
        rating.show();
        settle(400);
        if (!Gallery::shoot(&rating, QStringLiteral("%1/viewerinfo_ratingfilter_%2.png").arg(out, theme), kProgram))
            ++failures;
    }
    {
        ListCustomFilterDialog custom(&window);
        Gallery::applyStyle(&custom);
        custom.setData(files, counters, QVariant());
        custom.prefixEdit()->setText(QStringLiteral("img"));
        custom.show();
        settle(400);
        if (!Gallery::shoot(&custom, QStringLiteral("%1/viewerinfo_customfilter_%2.png").arg(out, theme), kProgram))
            ++failures;
    }
    // The sum of four screenshots and six dialog checks, so between 0 and 10; 0 means that all of
    // them succeeded.
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

// Photos with chosen fields for the metadata dialogs' tests, written by the image
// tests' fixture writer (the metadata library itself, not the code under test).
#pragma once

#include "ExifFixture.h"
#include "IMGExifPrivate.h"
#include "LvTest.h"
#include "TestModal.h"

#include <QDateTime>
#include <QDir>
#include <functional>

namespace MetaFixture {

// Times as the dialogs show them, read as UTC.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

inline QDateTime utcTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, TimeFormat);
    time.setTimeSpec(Qt::UTC);
    return time;
}

struct Fields
{
    QString artist;
    QString rating;
    QString dateTimeOriginal; // Exif form, "2024:03:31 02:15:00"
    bool gps = false;
};

inline QByteArray jpeg(const Fields &fields)
{
    return ExifFixture::jpeg([&fields](Exiv2::Image &image) {
        Exiv2::ExifData &exif = image.exifData();
        if (!fields.artist.isEmpty())
            exif["Exif.Image.Artist"] = fields.artist.toStdString();
        if (!fields.dateTimeOriginal.isEmpty())
            exif["Exif.Photo.DateTimeOriginal"] = fields.dateTimeOriginal.toStdString();
        if (!fields.rating.isEmpty())
            image.xmpData()["Xmp.xmp.Rating"] = fields.rating.toStdString();
        if (fields.gps) {
            exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
            exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 296/10";
            exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
            exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 402/10";
        }
    });
}

// Writes the photos as 1.jpg, 2.jpg, ... into dir; empty when one cannot be written.
inline QList<QString> write(const QString &dir, const QList<Fields> &photos)
{
    QList<QString> paths;
    for (int i = 0; i < photos.size(); ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("%1.jpg").arg(i + 1));
        if (!LvTest::writeFile(path, jpeg(photos.at(i))))
            return {};
        paths << path;
    }
    return paths;
}

// What a run of a dialog gave: its result, and whether it had loaded when the
// test acted on it.
struct Run
{
    int result = -1;
    bool loaded = false;
};

// Runs the dialog on the files; act runs once it has loaded and must end it.
template<typename Dialog> Run runLoaded(Dialog *dialog, const QList<QString> &files, std::function<void(Dialog *)> act)
{
    Run run;
    whenModal<Dialog>([&run, act](Dialog *d) {
        run.loaded = LvTest::waitFor([d] { return !d->isLoading(); }, 10000);
        act(d);
    });
    run.result = dialog->exec(files);
    return run;
}

// Runs the dialog on the files while the worker's reads wait for the metadata lock
// (held here from the moment the dialog asks for the load, so that what the dialog
// reads itself before goes through): Escape, also on the focused overlay, and
// closing leave it open; once the lock is let go and the load is over, Escape
// rejects it.
template<typename Dialog> void checkHeldLoad(Dialog *dialog, const QList<QString> &files)
{
    bool loadingAtEscape = false, shownAfterEscape = false, shownAfterClose = false, loadedLater = false;
    QMutex &lock = IMG::ExifPrivate::metadataMutex();
    bool locked = false, wasLocked = false;
    // Direct: the lock is taken on this thread before the queued request reaches
    // the worker.
    const QMetaObject::Connection holding = QObject::connect(dialog, &Dialog::loadRequested, [&] {
        lock.lock();
        locked = wasLocked = true;
    });
    whenModal<Dialog>([&](Dialog *d) {
        QTest::qWait(100);
        loadingAtEscape = d->isLoading();
        QTest::keyClick(d, Qt::Key_Escape);
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClick(focus, Qt::Key_Escape);
        shownAfterEscape = d->isVisible();
        d->close();
        shownAfterClose = d->isVisible();
        if (locked) {
            lock.unlock();
            locked = false;
        }
        loadedLater = LvTest::waitFor([d] { return !d->isLoading(); }, 10000);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    const int result = dialog->exec(files);
    QObject::disconnect(holding);
    if (locked)
        lock.unlock();
    QVERIFY(wasLocked);
    QVERIFY(loadingAtEscape);
    QVERIFY(shownAfterEscape);
    QVERIFY(shownAfterClose);
    QVERIFY(loadedLater);
    QCOMPARE(result, 0);
}

} // namespace MetaFixture

// Deleting a camera photo's metadata or its GPS position from the viewer in the
// program's main window, through the photo's context menu: the step cannot be
// undone, so its question has No as the default and takes no letter typed on its
// own. Letters, Return and Escape leave the file as it was; Alt with Yes's letter
// deletes.
#include "LvTest.h"

#include "BatchModule.h"
#include "CoConfig.h"
#include "ExifFixture.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "MainWindow.h"
#include "TestCameraPhoto.h"
#include "TestModal.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

namespace metadatadelete {

// A 12-megapixel photo with an artist and a GPS position, written at path; its
// bytes, empty when it could not be written.
QByteArray writeGpsPhoto(const QString &path)
{
    if (!writeCameraPhoto(path, QSize(4000, 3000), 30))
        return QByteArray();
    const QByteArray photo = ExifFixture::withMetadata(LvTest::readFile(path), [](Exiv2::Image &image) {
        Exiv2::ExifData &exif = image.exifData();
        exif["Exif.Image.Artist"] = "Ada";
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 296/10";
        exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
        exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 402/10";
    });
    return LvTest::writeFile(path, photo) ? photo : QByteArray();
}

// The entry of the context menu's submenu that holds it, chosen with the keys:
// the submenu's entry made active and opened with Right, then the entry and
// Return.
void chooseInSubmenu(const QString &entry)
{
    auto poll = std::make_shared<QTimer>();
    poll->setInterval(10);
    QObject::connect(poll.get(), &QTimer::timeout, [poll, entry] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                poll->stop();
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
            QMenu *sub = action->menu();
            if (!sub)
                continue;
            for (QAction *inner : sub->actions()) {
                if (inner->text() == entry && !sub->isVisible()) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Right);
                    return;
                }
            }
        }
    });
    poll->start();
}

} // namespace metadatadelete

class TstMetadataDelete : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    void deletingAsksWithNoAsTheDefault_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // after the letters; 0: none, the box closed later
        QTest::addColumn<int>("modifier");
        QTest::addColumn<bool>("deleted");
        const QString gps = "Delete GPS Position";
        const QString all = "Delete All Metadata";
        QTest::newRow("GPS, letters alone") << gps << "yYnN" << 0 << 0 << false;
        QTest::newRow("GPS, letters, Return") << gps << "yYnN" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("GPS, letters, Escape") << gps << "yes" << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("GPS, Alt+Y") << gps << "y" << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
        QTest::newRow("all, letters, Return") << all << "Yy" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("all, Alt+Y") << all << "" << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
    }
    void deletingAsksWithNoAsTheDefault()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(bool, deleted);
        // A folder of the case's own.
        const QString dir = LvTest::newTempDir(mHolder) + QLatin1Char('/')
                            + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-zA-Z]+"), "-");
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/DSC_0042.jpg");
        const QByteArray photo = metadatadelete::writeGpsPhoto(path);
        QVERIFY(ExifFixture::read(photo).ok);
        startOnViewerGrid(dir);

        MainWindow window(false);
        ViewerWidget *viewer = shownViewer(window);
        QVERIFY(viewer);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 1; }, 20000));
        QAbstractItemView *grid = viewer->currentView();
        const QModelIndex cell = viewer->fileModel()->index(0, 0);
        // The thumbnail reader has found the photo's metadata (the menu offers the
        // deletes only then).
        QVERIFY(LvTest::waitFor(
            [&] { return cell.data(ImageFileModel::FileItemRole).value<FileItem>().hasGps != 0; }, 20000));
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(300);

        QString asked;
        bool stayedOpen = false;
        whenModalActive<QMessageBox>([&](QMessageBox *box) {
            asked = box->text();
            stayedOpen = typeAtQuestion(box, typed, key, Qt::KeyboardModifiers(modifier));
        }, 2000);
        metadatadelete::chooseInSubmenu(entry);
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);

        QVERIFY(LvTest::waitFor([&] { return !asked.isEmpty(); }, 10000));
        QVERIFY(stayedOpen);
        const bool gps = entry.contains(QLatin1String("GPS"));
        QCOMPARE(asked, gps ? QStringLiteral("Delete the GPS position of the selected files?")
                            : QStringLiteral("Delete all metadata of the selected files?"));
        auto readField = [&](const char *key) {
            return ExifFixture::exifText(ExifFixture::read(LvTest::readFile(path)).exif, key);
        };
        if (deleted)
            QVERIFY(LvTest::waitFor([&] { return readField("Exif.GPSInfo.GPSLatitude").isEmpty(); }, 20000));
        else
            QTest::qWait(500);
        QCOMPARE(readField("Exif.GPSInfo.GPSLatitude").isEmpty(), deleted);
        // The GPS delete keeps the rest of the metadata.
        QCOMPARE(readField("Exif.Image.Artist").isEmpty(), deleted && !gps);
        if (!deleted)
            QCOMPARE(LvTest::readFile(path), photo);
    }
};

LV_TEST_CLASS(TstMetadataDelete)
#include "tst_metadatadelete.moc"

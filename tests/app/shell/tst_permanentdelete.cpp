// A camera photo deleted from the viewer of the program's main window where its
// volume has no Trash (a system mount: the step would remove it for good). After
// the Trash question, the second question has No as the default and takes no
// letter typed on its own: letters, Return and Escape keep the file; Alt with
// Yes's letter deletes it.
#include "LvTest.h"

#include "BatchModule.h"
#include "MainWindow.h"
#include "TestCameraPhoto.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QMessageBox>
#include <QPointer>

class TstPermanentDelete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    void deletingForGoodTakesNoBareLetter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // after the letters; 0: none, the box closed later
        QTest::addColumn<int>("modifier");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("letters alone") << "yYy" << 0 << 0 << false;
        QTest::newRow("letters, Return") << "yY" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("letters, Escape") << "yes" << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("Alt+Y") << "y" << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
    }
    void deletingForGoodTakesNoBareLetter()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(bool, deleted);
        // The shared memory mount is a system mount, which has no Trash.
        QTemporaryDir holder(QStringLiteral("/dev/shm/lv-permanentdelete-XXXXXX"));
        QVERIFY(holder.isValid());
        const QString path = holder.path() + QStringLiteral("/DSC_0042.jpg");
        QVERIFY(writeCameraPhoto(path, QSize(4000, 3000), 30));
        const QByteArray photo = LvTest::readFile(path);
        startOnViewerGrid(holder.path());

        MainWindow window(false);
        ViewerWidget *viewer = shownViewer(window);
        QVERIFY(viewer);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 1; }, 20000));
        QAbstractItemView *grid = viewer->currentView();
        const QPoint at = grid->visualRect(viewer->fileModel()->index(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(300);

        // The questions as they come: the Trash one taken with Return (it may keep
        // Yes as its default), the one before deleting for good typed at.
        QStringList asked;
        bool stayedOpen = false;
        QTimer answering;
        answering.setInterval(10);
        QPointer<QWidget> acted;
        connect(&answering, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == acted || QApplication::activeWindow() != box)
                return;
            acted = box;
            asked << box->text();
            if (asked.size() == 1) {
                typeAtQuestion(box, QString(), Qt::Key_Return);
                return;
            }
            stayedOpen = typeAtQuestion(box, typed, key, Qt::KeyboardModifiers(modifier));
            // A letter or a shortcut clicks a moment later; a box still open then is
            // closed.
            QTimer::singleShot(1000, box, [box] { box->reject(); });
        });
        answering.start();
        QTest::keyClick(grid->viewport(), Qt::Key_Backspace, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return asked.size() == 2 && !QApplication::activeModalWidget(); }, 10000));
        answering.stop();

        QCOMPARE(asked, (QStringList{QStringLiteral("Move \"DSC_0042.jpg\" to the Trash?"),
                                     QStringLiteral("%1 lies on a volume without a Trash. Delete it permanently? "
                                                    "This cannot be undone.")
                                         .arg(path)}));
        QVERIFY(stayedOpen);
        if (deleted)
            QVERIFY(LvTest::waitFor([&] { return !QFileInfo::exists(path); }, 5000));
        else
            QCOMPARE(LvTest::readFile(path), photo);
    }
};

LV_TEST_CLASS(TstPermanentDelete)
#include "tst_permanentdelete.moc"

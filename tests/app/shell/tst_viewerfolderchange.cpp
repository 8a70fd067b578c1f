// The viewer's loupe in the program's window when the explorer, lent to the batch
// editor's tab meanwhile, was moved to another folder: back on the viewer, the
// loupe steps through that folder's list, so the photo it shows is one of it and
// its counter says where that photo stands.
#include "LvTest.h"

#include "BatchModule.h"
#include "CoIconButton.h"
#include "ExplorerWidget.h"
#include "ImageFileModel.h"
#include "LoupeView.h"
#include "MainWindow.h"
#include "TestCameraPhoto.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QItemSelectionModel>
#include <QLabel>

class TstViewerFolderChange : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mPictures;
    QString mCard;
    static constexpr int kCardPhotos = 40;

    // "n / count" of the loupe's counter, and the row of its photo in the list.
    static QString counter(LoupeView *loupe) { return loupe->findChild<QLabel *>(QStringLiteral("position"))->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        const QString root = LvTest::newTempDir(mHolder);
        mPictures = root + "/Pictures";
        mCard = root + "/Card";
        QVERIFY(QDir().mkpath(mPictures) && QDir().mkpath(mCard));
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeCameraPhoto(QStringLiteral("%1/IMG_%2.jpg").arg(mPictures).arg(100 + i), QSize(4000, 3000), i * 40));
        for (int i = 0; i < kCardPhotos; ++i)
            QVERIFY(writeCameraPhoto(QStringLiteral("%1/DSC_%2.jpg").arg(mCard).arg(5000 + i), QSize(600, 400), i * 9));
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    void loupeFollowsTheFolderPickedElsewhere()
    {
        startOnViewerGrid(mPictures);

        MainWindow window(false);
        ViewerWidget *viewer = shownViewer(window);
        QVERIFY(viewer);
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == 3; }, 20000));

        // The second photo of Pictures in the loupe.
        viewer->selectionModel()->setCurrentIndex(viewer->fileModel()->index(1, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::mouseClick(viewer->loupeButton(), Qt::LeftButton);
        LoupeView *loupe = viewer->loupeView();
        QVERIFY(loupe && loupe->isVisible());
        QCOMPARE(loupe->currentPath(), mPictures + "/IMG_101.jpg");
        QCOMPARE(counter(loupe), QStringLiteral("2 / 3"));

        // On the batch tab the explorer's folder tree picks the card.
        window.showTab(QStringLiteral("batch"));
        QCOMPARE(window.currentTab(), QStringLiteral("batch"));
        QVERIFY(!loupe->isVisible());
        window.explorerWidget()->setCurrentPath(FS::PathInfo::fromPath(mCard));
        QTest::qWait(300);

        // Back on the viewer: the card's list, the loupe on one of its photos and
        // counting it where it stands.
        window.showTab(QStringLiteral("viewer"));
        QVERIFY(LvTest::waitFor([&] { return viewer->fileModel()->rowCount() == kCardPhotos; }, 20000));
        QVERIFY(LvTest::waitFor([&] { return QFileInfo(loupe->currentPath()).absolutePath() == mCard; }, 5000));
        QVERIFY(loupe->isVisible());
        const QModelIndex shown = viewer->fileModel()->index(loupe->currentPath());
        QVERIFY(shown.isValid());
        QCOMPARE(counter(loupe), QStringLiteral("%1 / %2").arg(shown.row() + 1).arg(kCardPhotos));
        QCOMPARE(viewer->selectionModel()->currentIndex().row(), shown.row());

        // Stepping goes on through the card.
        loupe->forward(false);
        const QModelIndex next = viewer->fileModel()->index(loupe->currentPath());
        QCOMPARE(next.row(), (shown.row() + 1) % kCardPhotos);
        QCOMPARE(counter(loupe), QStringLiteral("%1 / %2").arg(next.row() + 1).arg(kCardPhotos));
    }
};

LV_TEST_CLASS(TstViewerFolderChange)
#include "tst_viewerfolderchange.moc"

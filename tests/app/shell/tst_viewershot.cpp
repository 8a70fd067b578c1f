// Pictures of the main window on the viewer tab over a generated folder, in both
// themes: the grid, full screen opened from it, the details list, a filter that
// hides every file, and the options popup; the program handed one photo of a
// larger folder, in the loupe and back in the grid. Under an X server (the xvfb entry of this folder) they are taken
// from the screen; on the offscreen platform the window renders itself. Kept in
// the build tree under "artifacts/".
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "ExplorerWidget.h"
#include "FullScreenAnimator.h"
#include "FullScreenView.h"
#include "TnListModel.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"
#include "MainWindow.h"
#include "TestScreens.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerStart.h"
#include "ViewerWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>

class TstViewerShot : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mFolder;
    QString mCoast;
    static constexpr int kCoastPhotos = 36;

    // The settings of a start on the viewer tab in theme, its grid in icons over mFolder.
    void startOnViewerTab(const QString &theme)
    {
        CoConfig::setValue(QStringLiteral("System/Theme"), theme);
        CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
        startOnViewerGrid(mFolder);
    }

    // The window's picture with the open popup drawn where it stands over it.
    static QImage withPopup(QWidget &window, QWidget *popup)
    {
        QImage shot = screenPicture(window);
        QPainter painter(&shot);
        const qreal scale = shot.width() / qreal(window.width());
        painter.scale(scale, scale);
        painter.drawImage(popup->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)),
                          popup->grab().toImage());
        return shot;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        QVERIFY(QDir().mkpath(LvTest::binaryDir() + "/artifacts"));
        mFolder = LvTest::newTempDir(mHolder) + "/Harbour";
        QVERIFY(QDir().mkpath(mFolder + "/Boats"));
        QVERIFY(QDir().mkpath(mFolder + "/Lighthouse"));
        const QList<QColor> colours{QColor(40, 110, 170), QColor(200, 120, 40), QColor(60, 150, 90),
                                    QColor(170, 60, 70),  QColor(120, 90, 160), QColor(220, 190, 60),
                                    QColor(30, 60, 90),   QColor(150, 150, 150)};
        for (int i = 0; i < colours.size(); ++i) {
            QImage image(320 + (i % 3) * 40, 220 + (i % 2) * 80, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, image.width(), image.height());
            gradient.setColorAt(0, colours.at(i).lighter(150));
            gradient.setColorAt(1, colours.at(i).darker(160));
            painter.fillRect(image.rect(), gradient);
            painter.setBrush(colours.at((i + 3) % colours.size()));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(image.width() / 3, image.height() / 2), 40, 40);
            painter.end();
            QVERIFY(image.save(QStringLiteral("%1/IMG_%2.jpg").arg(mFolder).arg(1000 + i), "JPEG", 85));
        }
        QImage chart(300, 300, QImage::Format_RGB32);
        chart.fill(QColor(240, 240, 230));
        QVERIFY(chart.save(mFolder + "/chart.png", "PNG"));
        // A folder of larger photos for the program opened on one of them.
        mCoast = LvTest::newTempDir(mHolder) + "/Coast";
        QVERIFY(QDir().mkpath(mCoast));
        for (int i = 0; i < kCoastPhotos; ++i) {
            QImage image(1500, 1000, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient sky(0, 0, 0, image.height());
            sky.setColorAt(0, QColor::fromHsv((i * 23) % 360, 90, 250));
            sky.setColorAt(0.6, QColor::fromHsv((i * 23 + 30) % 360, 160, 190));
            sky.setColorAt(1, QColor::fromHsv((i * 23 + 200) % 360, 200, 90));
            painter.fillRect(image.rect(), sky);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromHsv((i * 23 + 180) % 360, 180, 120));
            painter.drawEllipse(QPoint(300 + (i * 97) % 900, 650), 260, 180);
            painter.setBrush(QColor(250, 240, 200));
            painter.drawEllipse(QPoint(1200 - (i * 53) % 800, 220), 70, 70);
            painter.end();
            QVERIFY(image.save(QStringLiteral("%1/DSC_%2.jpg").arg(mCoast).arg(2100 + i), "JPEG", 88));
        }
        ViewerModule::registerModule();
    }
    void cleanupTestCase() { CommTabRegistry::unregisterTab(QStringLiteral("viewer")); }

    void viewerTab()
    {
        for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
            startOnViewerTab(theme);

            MainWindow window(false);
            window.resize(1400, 900);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(LvTest::waitFor([&] { return window.tabs().contains("viewer"); }, 10000));
            auto *tab = qobject_cast<ViewerWidget *>(window.tabs().value("viewer"));
            QVERIFY(tab);
            QCOMPARE(window.currentTab(), QString("viewer"));
            QVERIFY(LvTest::waitFor([&] { return tab->fileModel()->rowCount() == 9; }, 20000));
            QVERIFY(tab->isVisible());
            // Thumbnails and the first file's information.
            tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(1, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QTest::qWait(1500);
            const QImage grid = screenPicture(window);
            QVERIFY(grid.save(artifact("viewer-grid", theme)));

            // Return opens the folder full screen at the current file; with the
            // program's services every command of the control bar shows.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            tab->listView()->setFocus();
            QTest::keyClick(tab->listView(), Qt::Key_Return);
            FullScreenView *full = tab->fullScreenView();
            QVERIFY(full && full->isVisible());
            QVERIFY(LvTest::waitFor([&] { return full->listModel()->rowCount() == 9; }));
            QCOMPARE(full->currentRow(), 1);
            QTest::qWait(1200);
            full->sideAnimator()->setVisible(true, false);
            full->barAnimator()->setVisible(true, false);
            QTest::qWait(400);
            QVERIFY(screenPicture(*full).save(artifact("viewer-fullscreen", theme)));
            full->close();
            QVERIFY(!full->isVisible());

            tab->listModeButton()->click();
            QCOMPARE(tab->viewStack()->currentIndex(), 1);
            QTest::qWait(400);
            QVERIFY(screenPicture(window).save(artifact("viewer-list", theme)));
            tab->gridModeButton()->click();

            tab->filterBox()->setCurrentIndex(tab->filterBox()->findData(10)); // TIFF
            QCOMPARE(tab->fileModel()->rowCount(), 0);
            QVERIFY(tab->emptyMessageLabel()->isVisible());
            // The message stands in the middle of the list.
            const QRect stack(tab->viewStack()->mapTo(tab, QPoint(0, 0)), tab->viewStack()->size());
            QVERIFY(stack.contains(tab->emptyMessageLabel()->geometry()));
            QTest::qWait(300);
            QVERIFY(screenPicture(window).save(artifact("viewer-filtered", theme)));
            tab->filterBox()->setCurrentIndex(0);

            tab->optionButton()->click();
            QVERIFY(LvTest::waitFor([&] { return tab->optionPopup() && tab->optionPopup()->isVisible(); }));
            QTest::qWait(300);
            CoPopup *popup = tab->optionPopup();
            // Above the options button, inside the screen.
            const QRect button(tab->optionButton()->mapToGlobal(QPoint(0, 0)), tab->optionButton()->size());
            QVERIFY(popup->frameGeometry().bottom() <= button.top());
            QVERIFY(window.screen()->availableGeometry().contains(popup->frameGeometry()));
            QVERIFY(withPopup(window, popup).save(artifact("viewer-options", theme)));
            popup->close();
            window.close();
        }
    }

    // The program handed one photo of a folder it was not showing: the loupe shows
    // it, the scan brings the folder's thumbnails up to date behind it and the
    // photos beside it are decoded; back in the grid every cell has its thumbnail.
    void openedOnFile()
    {
        const QString theme = QStringLiteral("darkgray");
        startOnViewerTab(theme);

        MainWindow window(false);
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto path = [this](int i) { return QStringLiteral("%1/DSC_%2.jpg").arg(mCoast).arg(2100 + i); };
        window.processFileOpen(path(7));
        auto *tab = qobject_cast<ViewerWidget *>(window.tabs().value("viewer"));
        QVERIFY(tab);
        bool scanned = false;
        connect(tab->fileModel(), &ImageFileModel::finished, this,
                [&] { scanned = tab->fileModel()->rowCount() == kCoastPhotos; });
        QVERIFY(LvTest::waitFor([&] { return tab->loupeView() && tab->loupeView()->isVisible(); }, 20000));
        LoupeView *loupe = tab->loupeView();
        QCOMPARE(loupe->currentPath(), path(7));
        QVERIFY(LvTest::waitFor([&] { return scanned; }, 30000));
        ImageZoomViewLoader *loader = loupe->loader();
        QVERIFY(LvTest::waitFor([&] {
            return !loader->imageData(path(6)).image.isNull() && !loader->imageData(path(7)).image.isNull() &&
                   !loader->imageData(path(8)).image.isNull();
        }));
        QTest::qWait(600);
        QVERIFY(loupe->currentCell()->contentWidth() > 0);
        QVERIFY(screenPicture(window).save(artifact("viewer-openonfile-loupe", theme)));

        // The loupe's grid button: the list, scrolled to the photo, every cell drawn.
        loupe->topButton(QStringLiteral("viewer_grid_mode"))->click();
        QVERIFY(!loupe->isVisible());
        ImageListView *grid = tab->listView();
        QVERIFY(LvTest::waitFor([&] {
            int seen = 0;
            for (int row = 0; row < tab->fileModel()->rowCount(); ++row) {
                const QModelIndex index = tab->fileModel()->index(row, 0);
                if (!grid->viewport()->rect().intersects(grid->visualRect(index)))
                    continue;
                if (index.data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull())
                    return false;
                ++seen;
            }
            return seen > 0;
        }, 20000));
        QTest::qWait(400);
        QVERIFY(screenPicture(window).save(artifact("viewer-openonfile-grid", theme)));
        window.close();
    }
};

LV_TEST_CLASS(TstViewerShot)
#include "tst_viewershot.moc"

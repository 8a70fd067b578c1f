// Pictures of the main window in both themes, kept in the build tree under
// "artifacts/". Under an X server (the xvfb entry of this folder) they are taken
// from the screen; on the offscreen platform the window renders itself.
#include "LvTest.h"

#include "AboutDialog.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "ExplorerWidget.h"
#include "GpuinfoDialog.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "LangDialog.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "PreferencesDialog.h"
#include "TestModal.h"
#include "TestScreens.h"
#include "TestTabs.h"
#include "TestTools.h"
#include "ThemeDialog.h"

#include <QButtonGroup>
#include <QLinearGradient>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {
QImage picture(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QImage();
    // Let the style sheet settle before the picture is taken.
    QTest::qWait(200);
    return screenPicture(window);
}

// A window that is not new opens on the viewer, centred at its first size.
void opensOnTheViewer()
{
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
}

// A pictures folder of gradients in many hues with two subfolders.
QString makePicturesFolder(QTemporaryDir &holder)
{
    const QString root = LvTest::newTempDir(holder) + QStringLiteral("/Pictures");
    for (const char *sub : {"Holidays", "Garden"})
        QDir().mkpath(root + '/' + QLatin1String(sub));
    for (int i = 0; i < 14; ++i) {
        QImage image(i % 3 == 0 ? 300 : 400, i % 3 == 0 ? 400 : 260, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, QColor::fromHsv(i * 25 % 360, 200, 250));
        gradient.setColorAt(1, QColor::fromHsv((i * 25 + 140) % 360, 220, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(QColor(255, 240, 200));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(image.width() * 2 / 3, image.height() / 3), 30, 30);
        painter.end();
        if (!image.save(QStringLiteral("%1/photo_%2.jpg").arg(root).arg(i + 1, 2, 10, QLatin1Char('0'))))
            return QString();
    }
    return root;
}

} // namespace

class TstScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        QVERIFY(QDir().mkpath(LvTest::binaryDir() + "/artifacts"));
    }

    void bothThemes_data()
    {
        QTest::addColumn<bool>("withTabs");
        QTest::newRow("as built") << false;
        QTest::newRow("with stand-in tabs") << true;
    }
    void bothThemes()
    {
        QFETCH(bool, withTabs);
        std::unique_ptr<TestTabs> tabs;
        if (withTabs)
            tabs.reset(new TestTabs({"viewer", "editor", "batch", "collage", "print"}));
        opensOnTheViewer();

        QMap<QString, double> luminance;
        for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
            CoConfig::setValue(QStringLiteral("System/Theme"), theme);
            MainWindow window(false);
            const QImage image = picture(window);
            QVERIFY(!image.isNull());
            QVERIFY(image.width() >= 900 && image.height() >= 500);
            const QString name = QStringLiteral("%1/artifacts/mainwindow-%2%3-%4.png")
                                     .arg(LvTest::binaryDir(), withTabs ? "tabs-" : "", QGuiApplication::platformName(), theme);
            QVERIFY(image.save(name));
            // Without tabs the window opens on the start screen, whose tutorial pictures
            // are light in every theme: the tab row and the pane beside them tell.
            QImage themed = image;
            if (!withTabs) {
                const qreal scale = image.width() / qreal(window.width());
                themed = image.copy(QRect(QPoint(0, 0), QSize(window.width() / 3, window.height()) * scale));
            }
            luminance.insert(theme, meanLuminance(themed));
            window.close();
        }
        // The dark theme really is dark, and the light one light.
        QVERIFY2(luminance.value("darkgray") < 100, qPrintable(QString::number(luminance.value("darkgray"))));
        QVERIFY2(luminance.value("basic") > 180, qPrintable(QString::number(luminance.value("basic"))));
    }

    // The explorer beside a tab on a pictures folder: the tree, the grid of the
    // restored folder with its thumbnails and the bottom bar; then beside the
    // viewer, the preview pane of one photo.
    void explorerOnAPicturesFolder()
    {
        QTemporaryDir holder;
        const QString pictures = makePicturesFolder(holder);
        QVERIFY(!pictures.isEmpty());
        TestTabs tabs({"viewer", "editor", "batch", "collage", "print"});
        opensOnTheViewer();
        for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
            CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("editor"));
            PathHistory stored;
            stored.changePath(FS::PathInfo::fromPath(pictures));
            CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), stored.save());
            CoConfig::setValue(QStringLiteral("System/Theme"), theme);
            MainWindow window(false);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            ExplorerWidget *explorer = window.explorerWidget();
            ImageFileModel *model = explorer->fileModel();
            QVERIFY(LvTest::waitFor([&] { return model->rowCount() == 14; }, 10000));
            QVERIFY(LvTest::waitFor(
                [&] {
                    for (int row = 0; row < model->rowCount(); ++row) {
                        if (model->index(row, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull())
                            return false;
                    }
                    return true;
                },
                20000));
            QCOMPARE(explorer->currentPath(), FS::PathInfo::fromPath(pictures));
            const QImage grid = picture(window);
            QVERIFY(grid.save(artifact(QStringLiteral("mainwindow-explorer"), theme)));
            // The first cell shows its photo's warm colours, not the grid's background.
            const qreal scale = grid.width() / qreal(window.width());
            const QRect cell = explorer->imageListView()->visualRect(model->index(0, 0));
            const QPoint middle = explorer->imageListView()->viewport()->mapTo(&window, cell.center()) * scale;
            const QColor seen = grid.pixelColor(middle);
            QVERIFY2(seen.red() > seen.blue() + 40, qPrintable(seen.name()));

            // The options popup over the grid: sort orders, backgrounds and scale.
            explorer->optionButton()->click();
            CoPopup *options = explorer->optionPopup();
            QVERIFY(LvTest::waitFor([&] { return options->isVisible(); }));
            QTest::qWait(300);
            QImage withOptions = picture(window);
            {
                QPainter painter(&withOptions);
                painter.scale(scale, scale);
                painter.drawImage(options->pos() - window.mapToGlobal(QPoint(0, 0)), options->grab().toImage());
            }
            QVERIFY(withOptions.save(artifact(QStringLiteral("mainwindow-explorer-options"), theme)));
            options->hide();

            window.showTab(QStringLiteral("viewer"));
            QSignalSpy loaded(explorer, &ExplorerWidget::previewLoaded);
            explorer->setPreviewPath(pictures + QStringLiteral("/photo_05.jpg"));
            QVERIFY(loaded.wait(10000));
            QTest::qWait(400);
            QVERIFY(picture(window).save(artifact(QStringLiteral("mainwindow-explorer-preview"), theme)));
            window.close();
        }
    }

    // The menu bar with its help menu open, and the About box over the window.
    void menusAndAbout()
    {
        TestTabs tabs({"viewer", "editor", "batch", "collage", "print"});
        TestTools tools({"screencapture", "colorpicker", "rename"});
        // The web address of the About box, as the program sets it.
        QCoreApplication::setOrganizationDomain(QStringLiteral("lumivandra.org"));
        opensOnTheViewer();
        for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
            CoConfig::setValue(QStringLiteral("System/Theme"), theme);
            MainWindow window(false);
            QImage shot = picture(window);
            QVERIFY(!shot.isNull());

            auto *bar = qobject_cast<QMenuBar *>(window.menuWidget());
            QVERIFY(bar);
            bar->setActiveAction(window.helpMenu()->menuAction());
            QMenu *help = window.helpMenu();
            QVERIFY(LvTest::waitFor([&] { return help->isVisible(); }));
            QTest::qWait(200);
            // The open menu is a window of its own: drawn where it stands over the window.
            {
                QPainter painter(&shot);
                const QPoint origin = window.mapToGlobal(QPoint(0, 0));
                const qreal scale = shot.width() / qreal(window.width());
                painter.scale(scale, scale);
                painter.drawImage(help->pos() - origin, help->grab().toImage());
            }
            QVERIFY(shot.save(artifact(QStringLiteral("mainwindow-helpmenu"), theme)));
            help->close();

            AboutDialog about(&window);
            const QImage aboutShot = picture(about);
            QVERIFY(!aboutShot.isNull());
            QVERIFY(aboutShot.save(artifact(QStringLiteral("about"), theme)));
            // The logo is drawn: its middle is not the dialog's background.
            QLabel *logo = LvTest::child<QLabel>(&about, "logo");
            const qreal scale = aboutShot.width() / qreal(about.width());
            const QPoint middle = logo->mapTo(&about, logo->rect().center()) * scale;
            const QPoint corner = QPoint(2, 2) * scale;
            QVERIFY(aboutShot.pixel(middle) != aboutShot.pixel(corner));
            about.close();
            window.close();
        }
    }

    // The preferences and their theme, language and GPU information dialogs over the
    // window.
    void preferencesDialogs()
    {
        TestTabs tabs({"viewer", "editor", "batch", "collage", "print"});
        opensOnTheViewer();
        for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
            CoConfig::setValue(QStringLiteral("System/Theme"), theme);
            MainWindow window(false);
            QVERIFY(!picture(window).isNull());
            QMap<QString, double> luminance;
            auto shoot = [&](QDialog &dialog, const QString &name) {
                const QImage shot = picture(dialog);
                QVERIFY(shot.save(artifact(name, theme)));
                luminance.insert(name, meanLuminance(shot));
            };
            PreferencesDialog preferences(&window);
            shoot(preferences, QStringLiteral("preferences"));
            ThemeDialog themes(&window);
            shoot(themes, QStringLiteral("themedialog"));
            LangDialog languages(&window);
            languages.setExportEnabled(true);
            shoot(languages, QStringLiteral("langdialog"));
            // This machine's OpenCL devices.
            GpuinfoDialog gpus(&window);
            shoot(gpus, QStringLiteral("gpuinfo"));
            // The dialogs take the window's theme.
            for (auto it = luminance.constBegin(); it != luminance.constEnd(); ++it) {
                const bool dark = theme == QLatin1String("darkgray");
                QVERIFY2(dark ? it.value() < 110 : it.value() > 170, qPrintable(it.key() + QString::number(it.value())));
            }
            window.close();
        }
    }

    // A theme chosen in the preferences rebuilds the window in the new theme.
    void windowAfterThemeSwitch()
    {
        TestTabs tabs({"viewer", "editor", "batch", "collage", "print"});
        opensOnTheViewer();
        CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("basic"));
        MainApplicationPrivate app;
        app.onInit();
        QPointer<MainWindow> before = app.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(before));
        whenModal<PreferencesDialog>([](PreferencesDialog *dialog) {
            whenModal<ThemeDialog>([](ThemeDialog *theme) { theme->buttonGroup()->buttons().at(1)->click(); });
            dialog->findChild<QAbstractButton *>("themeButton")->click();
        });
        before->preferencesButton()->click();
        QVERIFY(LvTest::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return before.isNull();
        }));
        MainWindow *after = app.mainWindow();
        QVERIFY(after);
        QCOMPARE(CoResource::theme(), QStringLiteral("darkgray"));
        const QImage shot = picture(*after);
        QVERIFY(shot.save(artifact(QStringLiteral("mainwindow-afterswitch"), QStringLiteral("darkgray"))));
        QVERIFY(meanLuminance(shot) < 100);
        CoResource::setTheme(QStringLiteral("basic"));
    }
};

LV_TEST_CLASS(TstScreenshot)
#include "tst_screenshot.moc"

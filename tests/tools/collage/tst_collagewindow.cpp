// The Collage tab in the program's main window, beside the editor, with camera-sized
// photos: files given beyond its empty regions are named with the reason each was
// left out, and Ctrl+Q asks before a changed collage is lost, after the editor's own
// question when the editor has changes too.
#include "CollageTabFixture.h"

#include "CoLanguage.h"
#include "CoSlider.h"
#include "CoToast.h"
#include "CollageBottomFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageRegionControlFrame.h"
#include "CollageWidget.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorBrushMode.h"
#include "EditorObjectMode.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "TestModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace collagewindow {

// A 24-megapixel camera-like JPEG of one colour.
bool writeCameraPhoto(const QString &path, const QColor &colour)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPEG", 90);
}

// Whether a region shows colour (as far as JPEG keeps it) in the upper middle of
// its photo, where a photo cut short still has its pixels.
bool regionShows(CollageGraphicsItem *item, int region, const QColor &colour)
{
    const QImage image = item->regionImage(region);
    if (image.isNull())
        return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 5);
    return qAbs(c.red() - colour.red()) < 12 && qAbs(c.green() - colour.green()) < 12
           && qAbs(c.blue() - colour.blue()) < 12;
}

void mouseOn(QWidget *w, QEvent::Type type, const QPoint &pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The program's main window with the editor and the collage registered as the
// program registers them, showing the collage with the four-square layout.
struct Program
{
    Program()
    {
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("collage"));
        window = std::make_unique<MainWindow>(false);
        window->resize(1400, 900);
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
        window->showTab(QStringLiteral("collage"));
        collage = qobject_cast<CollageWidget *>(window->tabs().value(QStringLiteral("collage")));
        if (collage)
            collage->graphicsItem()->setTemplate(four.get(), false);
    }

    CollageGraphicsItem *item() const { return collage->graphicsItem(); }
    int photos() const
    {
        int n = 0;
        for (int i = 0; i < item()->regionCount(); ++i)
            n += item()->regionImage(i).isNull() ? 0 : 1;
        return n;
    }
    // Files dropped on the canvas beside the collage, where they fill the empty
    // regions from the first.
    void drop(const QStringList &paths)
    {
        QWidget *port = collage->graphicsView()->viewport();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at(3, 3);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &drop);
    }
    // Ctrl+Q on the active window; each question is answered in turn from answers
    // (its text kept in asked), a save dialog with savePath (cancelled when empty).
    // The answering ends with this object.
    void quit(QList<QMessageBox::StandardButton> answers, const QString &savePath = QString())
    {
        auto pending = std::make_shared<QList<QMessageBox::StandardButton>>(answers);
        std::weak_ptr<bool> live = alive;
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> next = poll;
        *poll = [this, pending, live, next, savePath] {
            whenShown([live]() -> QWidget * { return live.expired() ? nullptr : QApplication::activeModalWidget(); },
                      [this, pending, live, next, savePath](QWidget *modal) {
                          if (live.expired())
                              return;
                          if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                              asked << box->text();
                              const QMessageBox::StandardButton answer
                                  = pending->isEmpty() ? QMessageBox::Cancel : pending->takeFirst();
                              box->button(answer)->click();
                          } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                              if (savePath.isEmpty()) {
                                  files->reject();
                              } else {
                                  chooseFile(files, savePath);
                                  static_cast<QDialog *>(files)->accept();
                              }
                          } else {
                              return;
                          }
                          // The next question comes only once this one is answered.
                          if (auto again = next.lock())
                              QTimer::singleShot(0, [again] { (*again)(); });
                      },
                      3000);
        };
        polls << poll;
        (*poll)();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    }

    std::unique_ptr<CollageTemplate> four = CollageTabFixture::fourSquares();
    std::unique_ptr<MainWindow> window;
    CollageWidget *collage = nullptr;
    bool exposed = false;
    QStringList asked;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    QList<std::shared_ptr<std::function<void()>>> polls;
};

} // namespace collagewindow

class TstCollageWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    const QColor mRed{220, 40, 40};
    const QColor mGreen{40, 190, 60};
    const QColor mBlue{40, 70, 220};

    QString file(const QString &name) const { return mDir + QLatin1Char('/') + name; }

    // A collage project of one photo, saved once on the way out of the program.
    QString onePhotoProject()
    {
        const QString project = file("one-photo.lvqcol");
        if (!QFileInfo::exists(project)) {
            collagewindow::Program maker;
            maker.drop({file("first.jpg")});
            maker.quit({QMessageBox::Yes}, project);
        }
        return project;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CollageTabFixture::loadCollageBundle());
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        mDir = LvTest::newTempDir(mHolder);
        QVERIFY(LvTest::writeFile(file("empty.jpg"), QByteArray()));
        QVERIFY(LvTest::writeFile(file("notes.jpg"), "a shopping list, not a photo"));
        QVERIFY(collagewindow::writeCameraPhoto(file("cut.jpg"), mRed));
        const QByteArray whole = LvTest::readFile(file("cut.jpg"));
        QVERIFY(LvTest::writeFile(file("cut.jpg"), whole.left(whole.size() / 2)));
        QVERIFY(collagewindow::writeCameraPhoto(file("first.jpg"), mGreen));
        QVERIFY(collagewindow::writeCameraPhoto(file("second.jpg"), mBlue));
        EditorWidget::registerTab();
        EditorBasicMode::registerModule();
        EditorObjectMode::registerModule();
        EditorBrushMode::registerModule();
        CollageWidget::registerTab();
    }

    void init() { CollageTabFixture::resetCollageSettings(); }
    void cleanup() { QApplication::clipboard()->clear(); }

    // Files that give no photo, one cut short and good photos, more than there are
    // empty regions: what fits is placed in order, the refused files keep no region,
    // and one toast names every file not placed with its reason.
    void filesBeyondTheEmptyRegionsAreNamed_data()
    {
        QTest::addColumn<int>("empty");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("said");
        const QStringList refusedFirst{"empty.jpg", "notes.jpg", "cut.jpg", "first.jpg", "second.jpg"};
        // The damaged photo is placed: it is said before the count of the files left
        // out, which heads exactly the lines that name them.
        QTest::newRow("two empty regions")
            << 2 << refusedFirst
            << QStringList{"cut.jpg is damaged: its lower part is missing.", "3 files were left out:",
                           "empty.jpg: The file is empty.", "notes.jpg: The file is not an image.",
                           "second.jpg: No empty region left."};
        QTest::newRow("one empty region")
            << 1 << refusedFirst
            << QStringList{"cut.jpg is damaged: its lower part is missing.", "4 files were left out:",
                           "empty.jpg: The file is empty.", "notes.jpg: The file is not an image.",
                           "first.jpg: No empty region left.", "second.jpg: No empty region left."};
        // As the open dialog gives them, by name: the refused files come after the
        // regions are full and still say why they could not be placed.
        QTest::newRow("refused after the regions are full")
            << 2 << QStringList{"cut.jpg", "empty.jpg", "first.jpg", "notes.jpg", "second.jpg"}
            << QStringList{"cut.jpg is damaged: its lower part is missing.", "3 files were left out:",
                           "empty.jpg: The file is empty.", "notes.jpg: The file is not an image.",
                           "second.jpg: No empty region left."};
    }

    void filesBeyondTheEmptyRegionsAreNamed()
    {
        QFETCH(int, empty);
        QFETCH(QStringList, files);
        QFETCH(QStringList, said);
        collagewindow::Program p;
        QVERIFY(p.exposed && p.collage);
        for (int region = 0; region < 4 - empty; ++region)
            p.item()->loadRegionImage(region, CollageTabFixture::solidPhoto(QColor(250, 250, 250)));
        if (CoToastWidget *bubble = toast())
            bubble->hide();
        for (QString &name : files)
            name = file(name);
        p.drop(files);

        QCOMPARE(p.photos(), 4);
        QVERIFY(collagewindow::regionShows(p.item(), 4 - empty, mRed));
        if (empty == 2)
            QVERIFY(collagewindow::regionShows(p.item(), 3, mGreen));
        QVERIFY(LvTest::waitFor([] { return toast() && toast()->isVisible(); }, 5000));
        QCOMPARE(toast()->currentText().split('\n'), said);
        QCOMPARE(toast()->pendingCount(), 0);
        toast()->hide();
    }

    // A collage project typed into the photos' open dialog opens as the project.
    // Given among photos (a drop; the dialog lists no projects to pick beside
    // them), the photos are placed and the toast says why the project was not.
    void aProjectGivenForPhotos_data()
    {
        QTest::addColumn<bool>("alone");
        QTest::newRow("typed alone into the open dialog") << true;
        QTest::newRow("dropped among photos") << false;
    }

    void aProjectGivenForPhotos()
    {
        QFETCH(bool, alone);
        const QString project = onePhotoProject();
        collagewindow::Program p;
        QVERIFY(p.exposed && p.collage);
        if (CoToastWidget *bubble = toast())
            bubble->hide();
        if (!alone) {
            p.drop({file("second.jpg"), project});
            QVERIFY(LvTest::waitFor([] { return toast() && toast()->isVisible(); }, 5000));
            QCOMPARE(p.photos(), 1);
            QVERIFY(collagewindow::regionShows(p.item(), 0, mBlue));
            QCOMPARE(toast()->currentText().split('\n'),
                     (QStringList{"One file was left out:",
                                  "one-photo.lvqcol: A collage project opens on its own, not among photos."}));
            toast()->hide();
            return;
        }
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            chooseFile(dialog, project);
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(p.collage->bottomFrame()->openButton(), Qt::LeftButton);
        // The project's one photo, green, in its first region, and nothing said.
        QVERIFY(LvTest::waitFor([&] { return p.photos() == 1; }, 20000));
        QVERIFY(collagewindow::regionShows(p.item(), 0, mGreen));
        QTest::qWait(200);
        QVERIFY(!toast() || !toast()->isVisible());
    }

    void quitAsksAboutAChangedCollage_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chooseFile"); // the save dialog gets a name, else it is cancelled
        QTest::addColumn<bool>("quits");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("don't save") << int(QMessageBox::No) << false << true;
        QTest::newRow("save") << int(QMessageBox::Yes) << true << true;
        QTest::newRow("save, its dialog cancelled") << int(QMessageBox::Yes) << false << false;
    }

    void quitAsksAboutAChangedCollage()
    {
        QFETCH(int, answer);
        QFETCH(bool, chooseFile);
        QFETCH(bool, quits);
        const QString project = file(QStringLiteral("quit-%1.lvqcol").arg(QTest::currentDataTag()).replace(' ', '-'));
        collagewindow::Program p;
        QVERIFY(p.exposed && p.collage);
        p.drop({file("first.jpg"), file("second.jpg")});
        QCOMPARE(p.photos(), 2);

        p.quit({QMessageBox::StandardButton(answer)}, chooseFile ? project : QString());
        QCOMPARE(p.asked, QStringList{"The collage has changes that are not saved. Do you want to save them?"});
        QCOMPARE(p.window->isVisible(), !quits);
        QCOMPARE(QFileInfo::exists(project), chooseFile);
        if (!chooseFile)
            return;
        // The project written on the way out opens with both photos.
        CollageWidget reopened;
        reopened.created();
        reopened.loadProject(project);
        QVERIFY(LvTest::waitFor(
            [&] {
                return !reopened.graphicsItem()->regionImage(0).isNull()
                       && !reopened.graphicsItem()->regionImage(1).isNull();
            },
            20000));
    }

    void quitAsksNothingOfAnUnchangedCollage_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("started empty, layout changed") << "empty";
        QTest::newRow("project just opened") << "opened";
        QTest::newRow("just saved as a project") << "saved";
    }

    void quitAsksNothingOfAnUnchangedCollage()
    {
        QFETCH(QString, state);
        collagewindow::Program p;
        QVERIFY(p.exposed && p.collage);
        if (state == QLatin1String("empty")) {
            p.item()->setSpacing(10, QStringLiteral("px"));
            p.item()->rotateTemplate(1);
        } else if (state == QLatin1String("opened")) {
            p.drop({onePhotoProject()});
            QVERIFY(LvTest::waitFor([&] { return p.photos() == 1; }, 20000));
        } else {
            p.drop({file("first.jpg")});
            const QString saved = file("saved-now.lvqcol");
            whenModal<QFileDialog>([&](QFileDialog *files) {
                chooseFile(files, saved);
                static_cast<QDialog *>(files)->accept();
            });
            p.collage->bottomFrame()->saveProjectAction()->trigger();
            QVERIFY(LvTest::waitFor([&] { return QFileInfo(saved).size() > 0 && !p.collage->isWaiting(); }, 20000));
            QTest::qWait(100);
        }
        p.quit({QMessageBox::Cancel});
        QCOMPARE(p.asked, QStringList());
        QVERIFY(!p.window->isVisible());
    }

    // A project opened and then changed on the canvas is a changed collage.
    void aZoomedPhotoOfAnOpenedProjectAsks()
    {
        collagewindow::Program p;
        QVERIFY(p.exposed && p.collage);
        p.drop({onePhotoProject()});
        QVERIFY(LvTest::waitFor([&] { return p.photos() == 1; }, 20000));
        // A click on the photo's region brings its controls; the zoom slider dragged.
        GraphicsView *view = p.collage->graphicsView();
        const QPoint at = view->mapFromScene(p.item()->collageTemplate()->regionAt(0)->pathBoundingRect().center())
                          + QPoint(25, 25);
        QTest::mouseMove(view->viewport(), at);
        collagewindow::mouseOn(view->viewport(), QEvent::MouseButtonPress, at);
        collagewindow::mouseOn(view->viewport(), QEvent::MouseButtonRelease, at);
        CoSlider *zoom = p.collage->regionControlFrame()->zoomSlider();
        QVERIFY(zoom->isVisible());
        const int y = zoom->height() / 2;
        collagewindow::mouseOn(zoom, QEvent::MouseButtonPress, QPoint(zoom->width() / 2, y));
        collagewindow::mouseOn(zoom, QEvent::MouseMove, QPoint(zoom->width() * 9 / 10, y));
        collagewindow::mouseOn(zoom, QEvent::MouseButtonRelease, QPoint(zoom->width() * 9 / 10, y));
        QVERIFY(p.item()->regionZoom(0) > 100);

        p.quit({QMessageBox::Cancel});
        QCOMPARE(p.asked, QStringList{"The collage has changes that are not saved. Do you want to save them?"});
        QVERIFY(p.window->isVisible());
    }

    // The editor's question, then the collage's: each is about its own work, and
    // Cancel on the second still keeps the program open.
    void theEditorAsksAndThenTheCollage()
    {
        collagewindow::Program p;
        QVERIFY(p.exposed && p.collage);
        p.drop({file("first.jpg"), file("second.jpg")});
        // A picture pasted into the editor is in no file yet.
        QImage pasted(1200, 800, QImage::Format_RGB32);
        pasted.fill(mBlue);
        QApplication::clipboard()->setImage(pasted);
        p.window->showTab(QStringLiteral("editor"));
        auto *editor = qobject_cast<EditorWidget *>(p.window->tabs().value(QStringLiteral("editor")));
        QVERIFY(editor);
        editor->createImageFromClipboard();
        QVERIFY(!editor->editorArea()->qImage().isNull());

        const QString photoQuestion = "The photo has changes that are not saved. Do you want to save them?";
        const QString collageQuestion = "The collage has changes that are not saved. Do you want to save them?";
        p.quit({QMessageBox::No, QMessageBox::Cancel});
        QCOMPARE(p.asked.size(), 2);
        QVERIFY(p.asked.contains(photoQuestion));
        QVERIFY(p.asked.contains(collageQuestion));
        QVERIFY(p.window->isVisible());
        // Each question showed its own tab.
        QCOMPARE(p.window->currentTab(), p.asked.last() == collageQuestion ? QStringLiteral("collage")
                                                                            : QStringLiteral("editor"));
    }
};

LV_TEST_CLASS(TstCollageWindow)
#include "tst_collagewindow.moc"

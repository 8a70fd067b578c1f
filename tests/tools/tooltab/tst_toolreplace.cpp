// Other work opened over a tool tab's work in the program's main window, as a user
// does it: another photo opened, double-clicked in the explorer, dropped or pasted
// over a cut, the cut photo closed, a project opened over a collage, the strip's
// Remove All over frames, pictures or photos laid out. Changed work is asked about
// as the quit asks (Save where the tab can save, Don't save, Cancel; Discard or
// Cancel for the Print tab): Cancel keeps the work as it was, Don't save lets the
// other work in, Save writes the work first. Work unchanged since it was opened or
// saved goes without a word. A drag still under the mouse button on the collage
// when a project comes over it, or the program quits, is in the collage that is
// asked about.
#include "ToolTabProgram.h"

#include "../collage/CollageTabFixture.h"

#include "CoLanguage.h"
#include "CoResource.h"
#include "CollageBottomFrame.h"
#include "CollageRubberBand.h"
#include "CollageTemplate.h"
#include "CollageTemplateRegion.h"
#include "ExplorerWidget.h"
#include "FSPathInfo.h"
#include "HIconListView.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "PathHistory.h"
#include "ToolsModule.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace toolreplace {

const QColor kColours[] = {QColor(220, 40, 40), QColor(40, 190, 60), QColor(40, 70, 220), QColor(230, 200, 40)};
const QString kRemovePrintQuestion =
    "The photos laid out for printing are kept in no file. Do you want to discard them all?";

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

// Which of the photos the cutout shows (by its colour left of the bar), -1 for
// none.
int shownPhoto(const tooltab::Program &p)
{
    const QImage image = p.as<CutoutWidget>()->imageItem()->image();
    if (image.isNull())
        return -1;
    for (int i = 0; i < 4; ++i) {
        if (near(image.pixelColor(200, 400), kColours[i]))
            return i;
    }
    return -2;
}

// Data dropped on the tab's canvas, as from the file manager.
void dropOnCanvas(QWidget *port, const QMimeData &data)
{
    const QPoint at(port->width() / 2, port->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &drop);
}

// The strip's menu opened by a right-click on its empty part, right of the
// photos, and its Remove All chosen with the keys.
bool removeAll(HIconListView *strip)
{
    bool chosen = false;
    whenPopup([&chosen](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Remove All") && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
                return;
            }
        }
    });
    // Past the last photo, or where the photos fill the strip, in the last gap
    // between two of them.
    QPoint at;
    for (int x = strip->viewport()->width() - 2; x > 0 && at.isNull(); --x) {
        const QPoint p(x, strip->viewport()->height() / 2);
        if (!strip->indexAt(p).isValid())
            at = p;
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, strip->viewport()->mapToGlobal(at));
    QApplication::sendEvent(strip->viewport(), &event);
    return chosen;
}

// Which of the photos the collage's region shows (by its colour), -1 for none.
int photoIn(const CollageGraphicsItem *item, int region)
{
    const QImage image = item->regionImage(region);
    if (image.isNull())
        return -1;
    for (int i = 0; i < 4; ++i) {
        if (near(image.pixelColor(image.width() / 8, image.height() / 2), kColours[i]))
            return i;
    }
    return -2;
}

HIconListView *stripOf(const tooltab::Program &p)
{
    if (auto *gif = p.as<AniGifWidget>())
        return gif->listView();
    if (auto *combine = p.as<CombineWidget>())
        return combine->listView();
    return p.as<PrintWidget>()->listView();
}

} // namespace toolreplace

class TstToolReplace : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    QStringList mPhotos;
    std::unique_ptr<CollageTemplate> mFour;

    QString file(const QString &name) const { return mDir + QLatin1Char('/') + name; }


    // The question other work over the tab's asks: the quit's, but for the Print
    // tab, whose photos Remove All takes.
    static QString question(const QString &tab)
    {
        return tab == QLatin1String("print") ? toolreplace::kRemovePrintQuestion : tooltab::quitQuestion(tab);
    }

    // The tab's save as a user starts it, the file dialog answered with path.
    bool save(tooltab::Program &p, const QString &path)
    {
        if (auto *collage = p.as<CollageWidget>()) {
            tooltab::Answers answers(p.window.get(), {}, path);
            collage->bottomFrame()->saveProjectAction()->trigger();
            return LvTest::waitFor([&] { return QFileInfo(path).size() > 0 && !collage->isWaiting(); }, 20000);
        }
        p.save(path);
        return LvTest::waitFor([&] { return QFileInfo(path).size() > 0; }, 20000);
    }

    // A collage project of the first two photos, saved from a collage of its own.
    QString twoPhotoProject()
    {
        const QString project = file("two-photos.lvqcol");
        if (QFileInfo::exists(project))
            return project;
        tooltab::Program maker(QStringLiteral("collage"));
        maker.as<CollageWidget>()->graphicsItem()->setTemplate(mFour.get(), false);
        if (!maker.drop(mPhotos.mid(0, 2)) || !save(maker, project))
            return QString();
        return project;
    }

    // The tab's work as a user makes it: photos dropped on its tab button (the
    // cutout takes the first and cuts it with a click, the collage takes the last
    // two into its four regions).
    bool makeWork(tooltab::Program &p)
    {
        if (auto *collage = p.as<CollageWidget>()) {
            collage->graphicsItem()->setTemplate(mFour.get(), false);
            return p.drop(mPhotos.mid(2, 2));
        }
        if (!p.drop(mPhotos))
            return false;
        return !p.as<CutoutWidget>() || p.cut();
    }

    // Other work over the tab's, as a user brings it (how); the dialogs that come
    // are answered by the caller's Answers (an open dialog with the second photo or
    // the project).
    void replace(tooltab::Program &p, const QString &how)
    {
        // The keys reach the window that is active (a saved-file notice may have
        // just closed over it).
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        if (how == QLatin1String("open")) {
            QTest::mouseClick(p.as<CutoutWidget>()->bottomFrame()->openButton(), Qt::LeftButton);
        } else if (how == QLatin1String("double-click")) {
            ImageListView *grid = p.window->explorerWidget()->imageListView();
            const QModelIndex cell = p.window->explorerWidget()->fileModel()->index(mPhotos.at(1));
            // The first click of the two, then the second as the double-click.
            const QPoint at = grid->visualRect(cell).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else if (how == QLatin1String("drop")) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(mPhotos.at(1))});
            toolreplace::dropOnCanvas(p.as<CutoutWidget>()->graphicsView()->viewport(), data);
        } else if (how == QLatin1String("paste")) {
            QImage copied(2400, 1600, QImage::Format_RGB32);
            copied.fill(toolreplace::kColours[1]);
            QApplication::clipboard()->setImage(copied);
            GraphicsView *view = p.as<CutoutWidget>()->graphicsView();
            view->setFocus();
            QTest::keyClick(view->viewport(), Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("close")) {
            GraphicsView *view = p.as<CutoutWidget>()->graphicsView();
            view->setFocus();
            QTest::keyClick(view->viewport(), Qt::Key_W, Qt::ControlModifier);
        } else if (how == QLatin1String("open project")) {
            p.as<CollageWidget>()->bottomFrame()->loadProjectAction()->trigger();
        } else if (how.startsWith(QLatin1String("delete"))) {
            // Every row selected with the keys, or the first one clicked, then Delete.
            HIconListView *strip = toolreplace::stripOf(p);
            strip->setFocus();
            if (how == QLatin1String("delete all"))
                QTest::keyClick(strip, Qt::Key_A, Qt::ControlModifier);
            else
                QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  strip->visualRect(strip->model()->index(0, 0)).center());
            QTest::keyClick(strip, Qt::Key_Delete);
        } else {
            QVERIFY(toolreplace::removeAll(toolreplace::stripOf(p)));
        }
    }

    // What the tab holds after other work came in, or not: for the cutout the photo
    // shown (by its number, -1 none) and whether it has a cut; for the collage its
    // photos; else the rows of its strip.
    QString state(const tooltab::Program &p) const
    {
        if (p.as<CutoutWidget>())
            return QStringLiteral("photo %1, cut %2").arg(toolreplace::shownPhoto(p)).arg(p.work());
        return QStringLiteral("%1 photos").arg(p.work());
    }

    // Waits for the other work to have come in (the cutout decodes, the collage
    // reads its project off the window's thread) or, when it does not come, for
    // its chance to.
    void settle(tooltab::Program &p, const QString &expected)
    {
        LvTest::waitFor([&] { return state(p) == expected && !p.widget->isWaiting(); }, 20000);
        QTest::qWait(50);
    }

    // Until the explorer's grid beside the tab shows the second photo (the window
    // opens on the photos' folder), for the double-click.
    bool showFolder(tooltab::Program &p)
    {
        ExplorerWidget *explorer = p.window->explorerWidget();
        if (!explorer)
            return false;
        ImageListView *grid = explorer->imageListView();
        return LvTest::waitFor(
            [&] {
                const QModelIndex cell = explorer->fileModel()->index(mPhotos.at(1));
                if (!cell.isValid() || !grid->isVisible())
                    return false;
                grid->scrollTo(cell);
                return grid->viewport()->rect().contains(grid->visualRect(cell).center());
            },
            60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tooltab::loadProgram());
        mDir = LvTest::newTempDir(mHolder);
        QVERIFY(QDir().mkpath(file(QStringLiteral("photos"))));
        for (int i = 0; i < 4; ++i) {
            mPhotos << file(QStringLiteral("photos/photo%1.jpg").arg(i));
            QVERIFY(tooltab::writePhoto(mPhotos.last(), toolreplace::kColours[i]));
        }
        mFour = CollageTabFixture::fourSquares();
        QVERIFY(mFour);
    }

    void init()
    {
        for (const char *category : {"Combine", "AniGif", "Print", "Cutout", "Collage"})
            CoConfig::deleteCategory(QLatin1String(category));
        CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
        // The explorer beside the tab opens on the photos, apart from what the cases
        // save.
        PathHistory location;
        location.changePath(FS::PathInfo::fromPath(QFileInfo(mPhotos.first()).absolutePath()));
        CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());
    }
    void cleanup() { QApplication::clipboard()->clear(); }

    void replacingChangedWorkAsks_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("after");
        // The cut of photo 0 pending; photo 1 (green) comes.
        for (const char *how : {"open", "double-click", "drop", "paste"}) {
            QTest::addRow("cutout, %s, cancel", how) << "cutout" << how << int(QMessageBox::Cancel)
                                                     << "photo 0, cut 1";
            QTest::addRow("cutout, %s, don't save", how) << "cutout" << how << int(QMessageBox::No)
                                                         << "photo 1, cut 0";
        }
        QTest::newRow("cutout, drop, save") << "cutout" << "drop" << int(QMessageBox::Yes) << "photo 1, cut 0";
        QTest::newRow("cutout, close, cancel") << "cutout" << "close" << int(QMessageBox::Cancel) << "photo 0, cut 1";
        QTest::newRow("cutout, close, don't save") << "cutout" << "close" << int(QMessageBox::No)
                                                   << "photo -1, cut 0";
        // Photos 2 and 3 in a collage, a project of photos 0 and 1 opened.
        QTest::newRow("collage, open project, cancel") << "collage" << "open project" << int(QMessageBox::Cancel)
                                                       << "2 photos";
        QTest::newRow("collage, open project, don't save") << "collage" << "open project" << int(QMessageBox::No)
                                                           << "2 photos";
        QTest::newRow("collage, open project, save") << "collage" << "open project" << int(QMessageBox::Yes)
                                                     << "2 photos";
        for (const char *tab : {"anigif", "combine"}) {
            QTest::addRow("%s, remove all, cancel", tab) << tab << "remove all" << int(QMessageBox::Cancel)
                                                         << "4 photos";
            QTest::addRow("%s, remove all, don't save", tab) << tab << "remove all" << int(QMessageBox::No)
                                                             << "0 photos";
        }
        QTest::newRow("combine, remove all, save") << "combine" << "remove all" << int(QMessageBox::Yes)
                                                   << "0 photos";
        QTest::newRow("print, remove all, cancel") << "print" << "remove all" << int(QMessageBox::Cancel)
                                                   << "4 photos";
        QTest::newRow("print, remove all, discard") << "print" << "remove all" << int(QMessageBox::Discard)
                                                    << "0 photos";
        // A Delete with every row selected empties the strip as Remove All does; of
        // one row it removes that row unasked.
        for (const char *tab : {"anigif", "combine", "print"}) {
            const bool print = QLatin1String(tab) == QLatin1String("print");
            QTest::addRow("%s, delete all, cancel", tab) << tab << "delete all" << int(QMessageBox::Cancel)
                                                         << "4 photos";
            QTest::addRow("%s, delete all, %s", tab, print ? "discard" : "don't save")
                << tab << "delete all" << int(print ? QMessageBox::Discard : QMessageBox::No) << "0 photos";
            QTest::addRow("%s, delete one", tab) << tab << "delete one" << int(QMessageBox::No) << "3 photos";
        }
    }
    void replacingChangedWorkAsks()
    {
        QFETCH(QString, tab);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QString, after);
        const QString project = tab == QLatin1String("collage") ? twoPhotoProject() : QString();
        if (tab == QLatin1String("collage"))
            QVERIFY(!project.isEmpty());
        tooltab::Program p(tab);
        QVERIFY(p.exposed && p.widget);
        QVERIFY(makeWork(p));
        if (how == QLatin1String("double-click"))
            QVERIFY(showFolder(p));
        const QString before = state(p);
        const bool cancelled = answer == QMessageBox::Cancel;
        // The collage's photos are the project's after a load, its own when cancelled.
        const QColor shownFirst = toolreplace::kColours[cancelled ? 2 : 0];
        const QString saved = tooltab::caseFile(mDir, tab == QLatin1String("collage") ? ".lvqcol" : ".png");

        {
            tooltab::Answers answers(p.window.get(), {QMessageBox::StandardButton(answer)},
                                     answer == QMessageBox::Yes ? saved : QString(),
                                     project.isEmpty() ? mPhotos.at(1) : project);
            replace(p, how);
            settle(p, after);
            QCOMPARE(answers.asked, how == QLatin1String("delete one") ? QStringList() : QStringList{question(tab)});
        }
        QCOMPARE(state(p), after);
        if (cancelled)
            QCOMPARE(state(p), before);
        // Save wrote the work as it was before the other work came.
        QCOMPARE(QFileInfo::exists(saved), answer == QMessageBox::Yes);
        if (answer == QMessageBox::Yes && !tab.endsWith(QLatin1String("collage"))) {
            const QImage written(saved);
            QVERIFY(!written.isNull());
            if (tab == QLatin1String("cutout")) // the cut left of the bar is gone
                QVERIFY(qAbs(written.width() - 1300) <= 4);
            else // the four pictures one below another
                QVERIFY(written.height() > 2 * written.width());
        }
        if (auto *collage = p.as<CollageWidget>()) {
            const QImage first = collage->graphicsItem()->regionImage(0);
            QVERIFY(!first.isNull());
            QVERIFY(toolreplace::near(first.pixelColor(first.width() / 8, first.height() / 2), shownFirst));
        }
        // After a photo came, its cut starts afresh and the quit asks nothing.
        if (p.as<CutoutWidget>() && !cancelled) {
            p.quit({QMessageBox::Cancel});
            QCOMPARE(p.asked, QStringList());
        }
    }

    void replacingUnchangedWorkAsksNothing_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("savedFirst"); // the work saved from the tab before, else only opened
        QTest::addColumn<QString>("after");
        QTest::newRow("cutout, photo just opened, another dropped") << "cutout" << "drop" << false << "photo 1, cut 0";
        QTest::newRow("cutout, cut just saved, another opened") << "cutout" << "open" << true << "photo 1, cut 0";
        QTest::newRow("cutout, cut just saved, closed") << "cutout" << "close" << true << "photo -1, cut 0";
        QTest::newRow("collage, just saved, a project opened") << "collage" << "open project" << true << "2 photos";
        QTest::newRow("anigif, GIF just saved, all removed") << "anigif" << "remove all" << true << "0 photos";
        QTest::newRow("combine, picture just saved, all removed") << "combine" << "remove all" << true << "0 photos";
    }
    void replacingUnchangedWorkAsksNothing()
    {
        QFETCH(QString, tab);
        QFETCH(QString, how);
        QFETCH(bool, savedFirst);
        QFETCH(QString, after);
        const QString project = tab == QLatin1String("collage") ? twoPhotoProject() : QString();
        tooltab::Program p(tab);
        QVERIFY(p.exposed && p.widget);
        if (savedFirst) {
            QVERIFY(makeWork(p));
            const QString saved = tooltab::caseFile(mDir, tab == QLatin1String("collage")  ? ".lvqcol"
                                         : tab == QLatin1String("anigif") ? ".gif"
                                                                          : ".png");
            QVERIFY(save(p, saved));
        } else {
            QVERIFY(p.drop(mPhotos.mid(0, 1)));
        }
        {
            tooltab::Answers answers(p.window.get(), {QMessageBox::Cancel}, QString(),
                                     project.isEmpty() ? mPhotos.at(1) : project);
            replace(p, how);
            settle(p, after);
            QCOMPARE(answers.asked, QStringList());
        }
        QCOMPARE(state(p), after);
    }

    // A drag still under the mouse button on a collage just saved when a project
    // comes over it by the paste keys, or the program quits: of the divider between
    // the upper and the lower photos (its move counts once it is let go), or of the
    // first photo onto the second's region (the two change places, animated, once it
    // is let go). The question comes with the drag's change in the collage; Cancel
    // keeps it, and the button let go afterwards changes nothing more; Don't save
    // lets the project in, or the program end.
    void aHeldDragOnTheCollageIsAskedAbout_data()
    {
        QTest::addColumn<QString>("drag");
        QTest::addColumn<QString>("how");
        for (const char *drag : {"divider", "photo"})
            for (const char *how : {"paste project", "Ctrl+Q"})
                QTest::addRow("%s held, %s", drag, how) << drag << how;
    }
    void aHeldDragOnTheCollageIsAskedAbout()
    {
        QFETCH(QString, drag);
        QFETCH(QString, how);
        const QString project = twoPhotoProject();
        QVERIFY(!project.isEmpty());
        tooltab::Program p(QStringLiteral("collage"));
        QVERIFY(p.exposed && p.widget);
        QVERIFY(makeWork(p));
        QVERIFY(save(p, tooltab::caseFile(mDir, ".lvqcol")));
        auto *collage = p.as<CollageWidget>();
        CollageGraphicsItem *item = collage->graphicsItem();
        CollageTemplate *layout = item->collageTemplate();
        GraphicsView *view = collage->graphicsView();
        auto mouse = [view](QEvent::Type type, const QPointF &scene, Qt::MouseButtons buttons) {
            QWidget *port = view->viewport();
            const QPoint at = view->mapFromScene(scene);
            QMouseEvent event(type, at, port->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(port, &event);
        };
        QCOMPARE(toolreplace::photoIn(item, 0), 2);
        QCOMPARE(toolreplace::photoIn(item, 1), 3);
        const QRectF bounds = layout->boundingRect();
        const double height = layout->regionAt(0)->pathBoundingRect().height();
        QPointF from;
        QPointF to;
        if (drag == QLatin1String("divider")) {
            from = QPointF(bounds.left() + bounds.width() * 3 / 4, layout->regionAt(0)->pathBoundingRect().bottom());
            to = from + QPointF(0, bounds.height() / 8);
            mouse(QEvent::MouseMove, from, Qt::NoButton);
            QVERIFY(collage->rubberBand()->lineIndex() != -1);
        } else {
            mouse(QEvent::MouseMove, layout->regionAt(0)->pathBoundingRect().center(), Qt::NoButton);
            QVERIFY(collage->rubberBand()->swapHandle()->isVisible());
            from = collage->rubberBand()->swapHandle()->pos();
            to = layout->regionAt(1)->pathBoundingRect().center();
            mouse(QEvent::MouseMove, from, Qt::NoButton);
        }
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        // The drag's change: the divider lower by what it was dragged, or the photos
        // changed places.
        auto dragIn = [&] {
            if (drag == QLatin1String("divider"))
                return layout->regionAt(0)->pathBoundingRect().height() > height + bounds.height() / 16;
            return toolreplace::photoIn(item, 0) == 3 && toolreplace::photoIn(item, 1) == 2;
        };
        auto bring = [&] {
            p.window->activateWindow();
            if (!QTest::qWaitForWindowActive(p.window.get()))
                qWarning("the main window did not become active");
            if (how == QLatin1String("Ctrl+Q")) {
                QTest::keyClick(p.window.get(), Qt::Key_Q, Qt::ControlModifier);
                return;
            }
            auto *data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(project)});
            QApplication::clipboard()->setMimeData(data);
            view->setFocus();
            QTest::keyClick(view->viewport(), Qt::Key_V, Qt::ControlModifier);
        };
        // Whether the drag's change was in when the question came.
        QuestionAnswers questions;
        auto changeIn = [&] { return dragIn() ? 1 : 0; };
        questions.answerNext(QMessageBox::Cancel, changeIn, 20000);
        bring();
        // Asked and answered, or gone unasked (the project's first photo in).
        QVERIFY(LvTest::waitFor(
            [&] {
                return (!questions.asked.isEmpty() && !QApplication::activeModalWidget()) || !p.window->isVisible()
                       || toolreplace::photoIn(item, 0) == 0;
            },
            20000));
        QCOMPARE(questions.asked, QStringList{tooltab::kCollageQuestion});
        QCOMPARE(questions.stateAsked, 1);
        // Cancelled: the collage stays as the drag made it.
        QVERIFY(p.window->isVisible());
        QVERIFY(!item->isAnimating());
        QVERIFY(dragIn());
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QTest::qWait(100);
        QVERIFY(!item->isAnimating());
        QVERIFY(dragIn());

        questions.answerNext(QMessageBox::No, changeIn, 20000);
        bring();
        if (how == QLatin1String("Ctrl+Q")) {
            QVERIFY(LvTest::waitFor([&] { return !p.window->isVisible(); }, 20000));
        } else {
            // The project's photos, 0 and 1.
            QVERIFY(LvTest::waitFor([&] { return toolreplace::photoIn(item, 0) == 0 && !collage->isWaiting(); },
                                    20000));
            QCOMPARE(toolreplace::photoIn(item, 1), 1);
        }
        QCOMPARE(questions.asked, QStringList{tooltab::kCollageQuestion});
    }
};

LV_TEST_CLASS(TstToolReplace)
#include "tst_toolreplace.moc"

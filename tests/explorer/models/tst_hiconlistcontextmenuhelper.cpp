// The strip context menu: its entries for the batch editor's strip and for strips
// with an edited-image role, with and without a command runner; what each entry
// does; image commands run one item at a time through a test runner, with rows
// removed while they run; and the menu of the empty part of the strip.
#include "LvTest.h"

#include "HIconListContextMenuHelper.h"
#include "HIconListItemDelegate.h"
#include "HIconListView.h"
#include "StripCommandRunner.h"
#include "StripTestModel.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Answers each start after the event loop turns, with progress 0, 50 and 100 and
// the picture turned or inverted; or keeps the answers until release() when held.
class TestRunner : public StripCommandRunner
{
public:
    using StripCommandRunner::StripCommandRunner;

    struct Request
    {
        QString command;
        QImage image;
    };
    QList<Request> requests;
    bool held = false;
    bool failing = false;
    int owed = 0;

    bool start(const QString &command, const QImage &image) override
    {
        if (!commands().contains(command))
            return false;
        requests << Request{command, image};
        ++owed;
        if (!held)
            QTimer::singleShot(0, this, [this] { release(); });
        return true;
    }

    void release()
    {
        if (owed == 0)
            return;
        --owed;
        const Request &request = requests.at(requests.size() - 1 - owed);
        for (int value : {0, 50, 100})
            emit progressChanged(value);
        if (failing) {
            emit finished(QImage());
            return;
        }
        QImage result = request.command.startsWith(QLatin1String("rotate"))
                            ? request.image.transformed(QTransform().rotate(90))
                            : request.image;
        if (request.command == QLatin1String("negative"))
            result.invertPixels();
        emit finished(result);
    }
};

TestRunner *gRunner = nullptr;

void registerRunner()
{
    StripCommandRunner::setFactory([](QObject *parent) {
        gRunner = new TestRunner(parent);
        return gRunner;
    });
}

// What a shown menu held: "_cmd" ids, the texts of other actions, "-" for
// separators and ">" + title for submenus; the disabled ids; where it opened.
struct MenuShot
{
    QStringList entries;
    QStringList disabled;
    QPoint pos;
    bool shown = false;
};

// Runs show(), which opens a menu, and chooses the entry with the "_cmd" id or
// text choose (nothing: the menu is dismissed). Returns what the menu held.
MenuShot runMenu(const std::function<void()> &show, const QString &choose)
{
    MenuShot shot;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer.stop();
        shot.shown = true;
        shot.pos = menu->pos();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            QString id = action->property("_cmd").toString();
            if (action->isSeparator())
                id = QStringLiteral("-");
            else if (action->menu())
                id = QStringLiteral(">") + action->text();
            else if (id.isEmpty())
                id = action->text();
            shot.entries << id;
            if (!action->isEnabled())
                shot.disabled << id;
            if (id == choose)
                chosen = action;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    timer.start();
    show();
    return shot;
}

const QStringList kCommands{"rotate90", "rotate270", "grayscale", "sepia",   "bandicoot",
                            "bw",       "negative",  "brighten",  "darken", "deepen"};

struct Fixture
{
    QWidget window;
    HIconListView *strip;
    StripTestModel *model;
    HIconListContextMenuHelper *helper;

    Fixture(int rows, int editedRole, int sourceRole, bool imageFilesOnly)
    {
        auto *layout = new QVBoxLayout(&window);
        strip = new HIconListView(&window);
        layout->addWidget(strip);
        strip->setSpacing(8);
        strip->setSelectionMode(QAbstractItemView::ExtendedSelection);
        strip->setContextMenuPolicy(Qt::CustomContextMenu);
        strip->setListItemDelegate(new HIconListItemDelegate(strip));
        strip->setCellSize(50, 40);
        model = new StripTestModel(rows, strip);
        strip->setListModel(model);
        helper = new HIconListContextMenuHelper(strip, editedRole, sourceRole, imageFilesOnly);
        window.resize(900, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        strip->doItemsLayout();
    }

    void select(std::initializer_list<int> rows)
    {
        strip->selectionModel()->clearSelection();
        for (int row : rows)
            strip->selectionModel()->select(model->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QPoint cellPoint(int row) const { return strip->visualRect(model->index(row, 0)).center(); }

    // The strip asks for its context menu at p (viewport coordinates).
    void request(const QPoint &p)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, strip->viewport()->mapToGlobal(p));
        QApplication::sendEvent(strip->viewport(), &event);
    }

    MenuShot menuAt(int row, const QString &choose = QString())
    {
        return runMenu([&] { request(cellPoint(row)); }, choose);
    }
};

class TstHIconListContextMenuHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        StripCommandRunner::setFactory(nullptr);
        gRunner = nullptr;
    }

    void selectionMenus()
    {
        // The batch editor's strip: no edited-image role.
        {
            Fixture f(4, -1, -1, true);
            QVERIFY(!f.helper->runner());
            f.select({1});
            MenuShot shot = f.menuAt(1);
            QCOMPARE(shot.entries, (QStringList{"remove", "clipboard"}));
            QVERIFY(shot.disabled.isEmpty());
            f.select({1, 2});
            shot = f.menuAt(1);
            QCOMPARE(shot.disabled, QStringList{"clipboard"});
        }
        // A tab's strip with an edited-image role, without a command runner.
        {
            Fixture f(4, StripTestModel::EditedRole, StripTestModel::SourceRole, false);
            f.select({2});
            MenuShot shot = f.menuAt(2);
            QCOMPARE(shot.entries, (QStringList{"remove", "duplicate", "clipboard", "-", "restore"}));
            QCOMPARE(shot.disabled, QStringList{"restore"});
            // Restore as soon as one selected item has an edited picture.
            f.model->items[3].edited = StripTestModel::picture(9);
            f.select({2, 3});
            shot = f.menuAt(2);
            QCOMPARE(shot.disabled, QStringList{"clipboard"});
        }
        // With a runner: the ten image commands, and the caller's entries around.
        {
            registerRunner();
            Fixture f(4, StripTestModel::EditedRole, StripTestModel::SourceRole, false);
            QVERIFY(f.helper->runner());
            QAction info(QStringLiteral("Information"));
            QMenu more(QStringLiteral("More"));
            more.addAction(QStringLiteral("Inside"));
            f.helper->addCustomAction(&info, true);
            f.helper->addCustomSeparator(true);
            f.helper->addCustomMenu(&more, false);
            f.select({0});
            const MenuShot shot = f.menuAt(0);
            QCOMPARE(shot.entries,
                     QStringList({"Information", "-", "remove", "duplicate", "clipboard", "-", "restore"}) + kCommands
                         + QStringList{">More"});
        }
    }

    void entriesActOnTheSelection()
    {
        Fixture f(6, StripTestModel::EditedRole, StripTestModel::SourceRole, false);
        QSignalSpy started(f.helper, &HIconListContextMenuHelper::filterStarted);
        QSignalSpy finished(f.helper, &HIconListContextMenuHelper::filterFinished);

        // Duplicate rows 4 and 1 (selected in that order): after row 1, selected.
        f.select({4, 1});
        QVERIFY(f.menuAt(1, "duplicate").shown);
        QCOMPARE(f.model->names(), (QStringList{"0", "1", "4", "1", "2", "3", "4", "5"}));
        const QModelIndexList selected = f.strip->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 2);
        QCOMPARE(f.strip->currentIndex().row(), 2);

        // Remove goes through the strip.
        f.select({2, 3});
        f.menuAt(2, "remove");
        QCOMPARE(f.model->names(), (QStringList{"0", "1", "2", "3", "4", "5"}));

        // Copy: a file as its URL, a picture without a file as image data.
        f.select({3});
        f.menuAt(3, "clipboard");
        QCOMPARE(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile("/strip/3")});
        f.model->dragImages = true;
        f.menuAt(3, "clipboard");
        QCOMPARE(QApplication::clipboard()->image().size(), StripTestModel::picture(3).size());

        // Restore clears the edited pictures of the selection, as one step.
        f.model->items[1].edited = StripTestModel::picture(1);
        f.model->items[2].edited = StripTestModel::picture(2);
        f.select({1, 2});
        f.menuAt(1, "restore");
        QVERIFY(f.model->items[1].edited.isNull());
        QVERIFY(f.model->items[2].edited.isNull());
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
    }

    void commandsRunOneItemAtATime()
    {
        registerRunner();
        Fixture f(6, StripTestModel::EditedRole, StripTestModel::SourceRole, false);
        QSignalSpy started(f.helper, &HIconListContextMenuHelper::filterStarted);
        QSignalSpy finished(f.helper, &HIconListContextMenuHelper::filterFinished);
        QSignalSpy progress(f.helper, &HIconListContextMenuHelper::filterProgressChanged);
        f.select({4, 1, 2});
        f.menuAt(1, "rotate90");
        QCOMPARE(started.count(), 1);
        QVERIFY(LvTest::waitFor([&] { return finished.count() == 1; }));
        QTest::qWait(20);
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(gRunner->requests.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(gRunner->requests.at(i).command, QStringLiteral("rotate90"));
            QCOMPARE(gRunner->requests.at(i).image, StripTestModel::picture(QList<int>{4, 1, 2}.at(i)));
        }
        // Each result went into its own item, in selection order.
        QCOMPARE(f.model->stored.size(), 3);
        QCOMPARE(f.model->stored.at(0).first, QStringLiteral("4"));
        QCOMPARE(f.model->items[4].edited.size(), StripTestModel::picture(4).size().transposed());
        QCOMPARE(f.model->items[1].edited.size(), StripTestModel::picture(1).size().transposed());
        // Progress rises once from 0 to 100.
        QList<int> values;
        for (const QList<QVariant> &args : qAsConst(progress))
            values << args.at(0).toInt();
        QCOMPARE(values.first(), 0);
        QCOMPARE(values.last(), 100);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(values.contains(50 / 3));
    }

    void itemsRemovedOrMovedWhileRunning()
    {
        registerRunner();
        Fixture f(6, StripTestModel::EditedRole, StripTestModel::SourceRole, false);
        QSignalSpy finished(f.helper, &HIconListContextMenuHelper::filterFinished);
        gRunner->held = true;
        f.select({1, 2, 3});
        f.menuAt(1, "negative");
        QCOMPARE(gRunner->requests.size(), 1);

        // Item 1 is in work when row 0 goes and item 2 is moved to the end; item 3
        // goes too.
        f.model->removeRows(0, 1);
        f.model->moveRows(1, 1, 5);
        QCOMPARE(f.model->names(), (QStringList{"1", "3", "4", "5", "2"}));
        f.model->removeRows(1, 1);
        gRunner->release();
        QVERIFY(LvTest::waitFor([&] { return gRunner->owed == 1; }));
        QCOMPARE(gRunner->requests.last().image, StripTestModel::picture(2));
        gRunner->release();
        QVERIFY(LvTest::waitFor([&] { return finished.count() == 1; }));
        QCOMPARE(gRunner->requests.size(), 2);
        QCOMPARE(f.model->stored.size(), 2);
        QCOMPARE(f.model->stored.at(0).first, QStringLiteral("1"));
        QCOMPARE(f.model->stored.at(1).first, QStringLiteral("2"));
        QImage negative = StripTestModel::picture(2);
        negative.invertPixels();
        QCOMPARE(f.model->items.last().edited, negative);

        // A command that fails leaves the item's picture as it was.
        gRunner->held = false;
        gRunner->failing = true;
        f.select({3});
        f.menuAt(3, "grayscale");
        QVERIFY(LvTest::waitFor([&] { return finished.count() == 2; }));
        QCOMPARE(f.model->items.last().edited, negative);
    }

    // A command chosen while an item is in work: that item keeps its own command's
    // result and the new command follows it, all within one busy period.
    void aNewCommandWaitsForTheItemInWork()
    {
        registerRunner();
        Fixture f(4, StripTestModel::EditedRole, StripTestModel::SourceRole, false);
        QSignalSpy started(f.helper, &HIconListContextMenuHelper::filterStarted);
        QSignalSpy finished(f.helper, &HIconListContextMenuHelper::filterFinished);
        gRunner->held = true;
        f.select({1, 3});
        f.menuAt(1, "rotate90");
        f.select({2});
        f.menuAt(2, "negative");
        QCOMPARE(gRunner->requests.size(), 1);
        gRunner->release();
        QVERIFY(LvTest::waitFor([&] { return gRunner->requests.size() == 2; }));
        QCOMPARE(gRunner->requests.last().command, QStringLiteral("negative"));
        gRunner->release();
        QVERIFY(LvTest::waitFor([&] { return finished.count() == 1; }));
        QCOMPARE(started.count(), 1);
        QCOMPARE(gRunner->requests.size(), 2);
        QCOMPARE(f.model->items[1].edited.size(), StripTestModel::picture(1).size().transposed());
        QImage negative = StripTestModel::picture(2);
        negative.invertPixels();
        QCOMPARE(f.model->items[2].edited, negative);
        QVERIFY(f.model->items[3].edited.isNull());
    }

    void emptyStripMenu()
    {
        Fixture f(3, -1, -1, true);
        QSignalSpy requested(f.helper, &HIconListContextMenuHelper::menuRequested);
        const QPoint empty(f.cellPoint(2).x() + 200, f.cellPoint(2).y());
        f.strip->setCurrentIndex(f.model->index(1, 0));

        // Only image data on the clipboard: the files-only paste is disabled.
        QApplication::clipboard()->setImage(StripTestModel::picture(1));
        bool clearedWhileOpen = false;
        const MenuShot shot = runMenu(
            [&] {
                QTimer::singleShot(0, [&] {
                    clearedWhileOpen = !f.strip->selectionModel()->hasSelection()
                                       && !f.strip->currentIndex().isValid();
                });
                f.request(empty);
            },
            QString());
        QCOMPARE(shot.entries, (QStringList{"removeall", "open", "paste"}));
        QCOMPARE(shot.disabled, QStringList{"paste"});
        QVERIFY(clearedWhileOpen);
        // Dismissed: the former item is current and selected again.
        QCOMPARE(f.strip->currentIndex().row(), 1);
        QVERIFY(f.strip->selectionModel()->isRowSelected(1, QModelIndex()));

        runMenu([&] { f.request(empty); }, "open");
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("open"));
        QVERIFY(!f.strip->currentIndex().isValid());

        runMenu([&] { f.request(empty); }, "removeall");
        QCOMPARE(f.model->rowCount(), 0);
        const MenuShot none = runMenu([&] { f.request(empty); }, QString());
        QCOMPARE(none.disabled, (QStringList{"removeall", "paste"}));

        // A strip that takes pictures as well as files may paste image data.
        Fixture any(0, 5, 6, false);
        const MenuShot pictures = runMenu([&] { any.request(QPoint(20, 20)); }, QString());
        QCOMPARE(pictures.disabled, QStringList{"removeall"});
    }

    void customActionsReportWhereTheMenuWasAsked()
    {
        Fixture f(3, 5, 6, false);
        QAction info(QStringLiteral("Information"));
        f.helper->addCustomAction(&info, true);
        qRegisterMetaType<QAction *>();
        QSignalSpy triggered(f.helper, &HIconListContextMenuHelper::customActionTriggered);
        f.select({0});
        const QPoint p = f.cellPoint(0);
        const MenuShot shot = f.menuAt(0, "Information");
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(triggered.at(0).at(0).value<QAction *>(), &info);
        QCOMPARE(triggered.at(0).at(1).toPoint(), f.strip->viewport()->mapToGlobal(p));
        QCOMPARE(shot.pos, f.strip->viewport()->mapToGlobal(p) + QPoint(4, 0));
    }
};

} // namespace

LV_TEST_CLASS(TstHIconListContextMenuHelper)
#include "tst_hiconlistcontextmenuhelper.moc"

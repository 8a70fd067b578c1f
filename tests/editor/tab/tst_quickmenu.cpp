// The quick menu: the groups the basic mode makes from its workers' presets, the
// frame that lays them out, the popup that places and reports them, and what a
// choice records.
#include "BasicModeDoubles.h"

#include "CoIconButton.h"
#include "FilterWorkerPreset.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>

using namespace BasicTest;

namespace {

// An AddWorker with preset levels 1, 2 and 3 (a separator before 3; level 2 disabled
// when asked).
class PresetWorker : public AddWorker
{
public:
    // The argument of setLevelEnabled() is a position, not a level: position 1 is the entry "+2".
    // With disableSecond set, "+1" and "+3" stay selectable.
    explicit PresetWorker(bool disableSecond = false)
    {
        auto *preset = new FilterWorkerPreset;
        preset->addLevel(1, QStringLiteral("+1"));
        preset->addLevel(2, QStringLiteral("+2"));
        preset->addSeparator();
        preset->addLevel(3, QStringLiteral("+3"));
        preset->setLevelEnabled(1, !disableSecond);
        setPreset(preset);
    }
    // The action name is left empty, yet the menu tests read the worker's name back from every
    // menu action, so it has to be filled in after this returns. The delta is whatever value the
    // preset holds at the moment of the call, so the preset must already stand on the level an
    // action is made for.
    ActionProperty presetActionProperty() const override
    {
        return ActionProperty(QString(), {{QStringLiteral("delta"), preset()->value()}});
    }
};

// The default of -1 matches no index, so without the last two arguments every action is a plain,
// enabled one. The texts count all actions, separators included: actions(&owner, 5, 2, 3) gives
// a0, a1, a separator, a disabled a3 and a4. The parent owns the actions and must outlive the
// frame or popup that shows them.
QList<QAction *> actions(QObject *parent, int count, int separatorAt = -1, int disabledAt = -1)
{
    QList<QAction *> list;
    for (int i = 0; i < count; ++i) {
        auto *action = new QAction(QStringLiteral("a%1").arg(i), parent);
        if (i == separatorAt)
            action->setSeparator(true);
        action->setEnabled(i != disabledAt);
        list << action;
    }
    return list;
}

// Titles are numbered from 0, so "Group 8" is the ninth group. The column count here means buttons
// per row inside a group, not the columns of groups in the frame.
QList<EditorQuickMenuList> groups(QObject *parent, int count, int columns = 3, int actionCount = 3)
{
    QList<EditorQuickMenuList> list;
    for (int i = 0; i < count; ++i)
        list << EditorQuickMenuList{QStringLiteral("Group %1").arg(i), columns, actions(parent, actionCount)};
    return list;
}

// The search goes through all nested widgets and follows the order of the children, so the indexes
// used in the tests rely on the frame adding its buttons in menu order.
QList<CoIconButton *> buttonsOf(QWidget *frame)
{
    return frame->findChildren<CoIconButton *>();
}

} // namespace

class TstQuickMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected titles are built with tr(), so the texts have to be loaded first. If this
    // fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(loadTexts()); }

    // Registers a PresetWorker under each of the twenty names, so that every group has presets to
    // show, then compares the list with the table row by row. Title, order and buttons per row are
    // therefore all fixed here: a change to the menu needs the same change in the table.
    void twentyGroupsFromTheWorkersPresets()
    {
        // The groups in menu order: worker, title, buttons per row.
        const struct
        {
            const char *worker;
            QString title;
            int columns;
        } expected[] = {
            {"Resize", tr("resize/title") + " - " + tr("resize/reducelongeredge") + " (px)", 6},
            {"ResizeRatio", tr("resize/title") + " - " + tr("ratio"), 6},
            {"Crop", tr("crop/title"), 4},
            {"AutoLevel", tr("filter/autolevel"), 3},
            {"AutoContrast", tr("filter/autocontrast"), 3},
            {"Vibrance", tr("filter/vibrance") + " (%)", 10},
            {"Clarity", tr("filter/clarity") + " (%)", 10},
            {"Decolor", tr("filter/decolor"), 10},
            {"Brighten", tr("filter/brighten"), 3},
            {"Darken", tr("filter/darken"), 3},
            {"Deepen", tr("filter/deepen"), 3},
            {"Highlight", tr("highlights/darkenhighlights") + " (%)", 6},
            {"Shadow", tr("highlights/lightenshadows") + " (%)", 6},
            {"Sharpen", tr("filter/sharpen"), 7},
            {"Blur", tr("filter/blur"), 7},
            {"LensBlur", tr("filter/lensblur"), 7},
            {"SmartBlur", tr("filter/smartblur"), 7},
            {"Bloom", tr("filter/bloom"), 3},
            {"Vignette", tr("filter/vignette"), 3},
            {"FilmGrain", tr("filter/filmgrain") + " (%)", 5},
        };
        Basic b;
        for (const auto &e : expected)
            b.mode()->workerSet()->addWorker(QString::fromLatin1(e.worker), new PresetWorker);
        const QList<EditorQuickMenuList> list = b.mode()->quickMenuList();
        // A wrong size ends the test here, before the loop indexes the list and the table up to
        // 19.
        QCOMPARE(list.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(list.at(i).title, expected[i].title);
            QCOMPARE(list.at(i).columnCount, expected[i].columns);
            // Three levels and one separator make four entries: +1 and +2 at 0 and 1, the
            // separator at 2, and +3 at 3. The last one must carry delta 3, which shows that each
            // action keeps its own level and not the value the preset ended on.
            const QList<QAction *> &presets = list.at(i).actionList;
            QCOMPARE(presets.size(), 4);
            QVERIFY(presets.at(2)->isSeparator());
            const ActionProperty property = FilterWorker::presetActionPropertyFromQAction(presets.at(3));
            QCOMPARE(property.action(), QString::fromLatin1(expected[i].worker));
            QCOMPARE(property.value(QStringLiteral("delta")).toInt(), 3);
        }
        // The history shows the title without its suffix.
        QCOMPARE(FilterWorker::presetActionPropertyFromQAction(list.first().actionList.first()).actionName(),
                 tr("resize/title"));
    }

    // Adds no doubles, so the list comes from the workers the mode has by itself.
    void groupsWithoutAWorkerAreLeftOut()
    {
        Basic b;
        FilterWorkerSet *set = b.mode()->workerSet();
        const QList<EditorQuickMenuList> list = b.mode()->quickMenuList();
        QStringList titles;
        for (const EditorQuickMenuList &group : list)
            titles << group.title;
        // Workers this build always has offer their group.
        QVERIFY(titles.contains(tr("filter/sharpen")));
        QVERIFY(titles.contains(tr("filter/brighten")));
        QVERIFY(titles.contains(tr("highlights/darkenhighlights") + " (%)"));
        QVERIFY(titles.contains(tr("highlights/lightenshadows") + " (%)"));
        // Whether this worker exists can differ, so the test asks the set and expects the group
        // exactly when the worker is there.
        const bool smartBlur = set->worker(QStringLiteral("SmartBlur"));
        QCOMPARE(titles.contains(tr("filter/smartblur")), smartBlur);
        // Reads as an implication: a full list of twenty is accepted only if the FilmGrain worker
        // exists. Without it at least one group has to be left out.
        QVERIFY(list.size() < 20 || set->worker(QStringLiteral("FilmGrain")));
    }

    void theFrameFillsRowsOfColumnCount()
    {
        // Declared before the frame and so destroyed after it, which keeps the actions alive as
        // long as the buttons that refer to them.
        QObject owner;
        EditorQuickMenuFrame frame;
        // Five actions, the third a separator and the fourth disabled, two to a row.
        frame.setMenuList({EditorQuickMenuList{QStringLiteral("One"), 2, actions(&owner, 5, 2, 3)}});
        const QList<CoIconButton *> buttons = buttonsOf(&frame);
        // Five actions less the separator, which gets no button.
        QCOMPARE(buttons.size(), 4);
        QList<QPoint> cells;
        for (CoIconButton *button : buttons) {
            // The position is read from the grid layout found below the button's own parent, since
            // each group lays out its buttons itself.
            auto *grid = qobject_cast<QGridLayout *>(button->parentWidget()->findChildren<QGridLayout *>().first());
            int row = 0, column = 0, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rs, &cs);
            // QPoint takes x first, so the column comes before the row, the reverse of
            // getItemPosition().
            cells << QPoint(column, row);
        }
        // Button n sits at column n % 2 and row n / 2. The separator takes no cell, so a3 is
        // button 2 and starts the second row at (0, 1), with a4 beside it at (1, 1).
        QCOMPARE(cells, QList<QPoint>({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
        QCOMPARE(buttons.at(2)->text(), QStringLiteral("a3"));
        QVERIFY(!buttons.at(2)->isEnabled());
        QVERIFY(buttons.at(1)->isEnabled());

        // The signal has to carry the action itself, because the receiver reads the worker and its
        // values from it.
        QSignalSpy clicked(&frame, &EditorQuickMenuFrame::clicked);
        buttons.at(1)->click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().value<QAction *>()->text(), QStringLiteral("a1"));
    }

    // Eight is the last count that fits one column and nine the first that does not. Twenty shows
    // that the second column takes all the rest, 12 groups, instead of a third being started after
    // sixteen.
    void aSecondColumnAfterEightGroups_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::newRow("eight") << 8 << 1;
        QTest::newRow("nine") << 9 << 2;
        QTest::newRow("twenty") << 20 << 2;
    }
    void aSecondColumnAfterEightGroups()
    {
        QFETCH(int, count);
        QFETCH(int, columns);
        QObject owner;
        EditorQuickMenuFrame frame;
        frame.setMenuList(groups(&owner, count));
        const QList<QFrame *> content = frame.findChildren<QFrame *>(QStringLiteral("content"));
        QCOMPARE(content.size(), columns);
        // Separators stand only between columns: none for one column, one for two.
        QCOMPARE(frame.findChildren<QFrame *>(QStringLiteral("separator")).size(), columns - 1);
        QList<QLabel *> titles = frame.findChildren<QLabel *>(QStringLiteral("title"));
        QCOMPARE(titles.size(), count);
        // The "_top" property marks the title that heads a column. With nine or twenty groups
        // these are Group 0 and Group 8, so the split falls after eight groups and not in the
        // middle of the list.
        QStringList tops;
        for (QLabel *title : titles)
            if (title->property("_top").toBool())
                tops << title->text();
        QCOMPARE(tops, columns == 1 ? QStringList({"Group 0"}) : QStringList({"Group 0", "Group 8"}));
    }

    void thePopupStaysOnTheScreen()
    {
        QObject owner;
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        QWidget anchor;
        // The anchor begins 30 pixels before the right and bottom edges and is 60 wide and high,
        // so it reaches past both. A popup placed beside it has to be pushed back onto the screen.
        anchor.setGeometry(available.right() - 30, available.bottom() - 30, 60, 60);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));

        // WA_DeleteOnClose deletes the popup on close, so it must be on the heap and must not be
        // touched after close().
        auto *popup = new EditorQuickMenuPopup;
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->show(groups(&owner, 2), &anchor);
        const QSize hint = popup->sizeHint();
        // Pushed back in both directions. If the area's right() is 1919 and the hint is 200 wide,
        // x becomes 1719.
        QCOMPARE(popup->pos(), QPoint(available.right() - hint.width(), available.bottom() - hint.height()));
        // A second show keeps the place.
        popup->move(available.topLeft() + QPoint(5, 5));
        // The popup is still visible here. Showing it again swaps the menu list but must not move
        // it back to the anchor.
        popup->show(groups(&owner, 1), &anchor);
        QCOMPARE(popup->pos(), available.topLeft() + QPoint(5, 5));
        QCOMPARE(popup->menuFrame()->menuList().size(), 1);
        popup->close();

        // Larger than the area: its left and top edges.
        auto *wide = new EditorQuickMenuPopup;
        wide->setAttribute(Qt::WA_DeleteOnClose);
        // Nine groups give two columns, each 80 buttons wide. The next check makes sure that this
        // really exceeds the screen; otherwise the position would prove nothing. Aligning to the
        // right edge would then put the left part off the screen, so the left edge wins.
        wide->show(groups(&owner, 9, 80, 80), &anchor);
        QVERIFY(wide->sizeHint().width() > available.width());
        QCOMPARE(wide->pos().x(), available.left());
        wide->close();
    }

    // Goes the whole way a user does: open a picture, click the quick menu button, click a preset,
    // then look at the popup, the history and the pixels.
    void aChoiceClosesThePopupAndAddsOneEntry()
    {
        Basic b;
        auto *worker = new PresetWorker(true);
        b.mode()->workerSet()->addWorker(QStringLiteral("Brighten"), worker);
        b.open(picture(10));
        b.side()->quickMenuButton()->click();
        // The popup is a top-level window, so it is looked up among the application's windows.
        // Only a visible one is taken, which passes over any hidden popup.
        EditorQuickMenuPopup *popup = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<EditorQuickMenuPopup *>(w))
                popup = p->isVisible() ? p : popup;
        QVERIFY(popup);
        // Becomes null when the popup is deleted. The raw pointer and the buttons must not be used
        // after the click below.
        QPointer<EditorQuickMenuPopup> guard(popup);
        CoIconButton *chosen = nullptr;
        for (CoIconButton *button : buttonsOf(popup->menuFrame())) {
            // The text alone is not enough to find the button, since other groups may have a "+3"
            // too. The action stored on the button tells which worker it belongs to.
            auto *action = button->property("_action").value<QAction *>();
            const ActionProperty property = FilterWorker::presetActionPropertyFromQAction(action);
            if (property.action() == QLatin1String("Brighten")) {
                if (button->text() == QLatin1String("+2"))
                    QVERIFY(!button->isEnabled());
                if (button->text() == QLatin1String("+3"))
                    chosen = button;
            }
        }
        QVERIFY(chosen);
        chosen->click();
        QVERIFY(deleted(guard));
        // Entry 0 is the opened picture and entry 1 the choice.
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == 2; }));
        QVERIFY(b.settle());
        // Gives a second, unwanted entry time to turn up before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(b.history()->entryCount(), 2);
        QCOMPARE(b.history()->entry(1).property.action(), QStringLiteral("Brighten"));
        QCOMPARE(b.history()->entry(1).property.actionName(), tr("filter/brighten"));
        // The picture opened with red 10 and the chosen level adds 3.
        QCOMPARE(red(b.area()->qImage()), 13);
        // A null choice does nothing.
        Q_EMIT b.side()->quickMenuSelected(nullptr);
        // Still the one run of the choice above, so the null action started no worker.
        QCOMPARE(worker->runs.load(), 1);
    }
};

LV_TEST_CLASS(TstQuickMenu)
#include "tst_quickmenu.moc"

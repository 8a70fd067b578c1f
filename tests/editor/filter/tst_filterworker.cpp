/*
 * Drives filter workers, their presets, the worker set and the batch parameters directly, with no
 * image processing taking place. Requests are filled in by hand and handed to the thread
 * splitters, and the bands written back into them are compared. A stub worker exposes its current
 * preset value through its action property, which lets the menu test see which level was selected
 * while an action was built. The last two tests cover how batch parameters restore, save and
 * report changes, and who deletes grouped ones.
 */
#include "LvTest.h"

#include "FilterBatchParameter.h"
#include "FilterWorker.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerSet.h"

#include <QAction>

namespace {

// A worker whose presets carry their value under "v".
class PresetWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return image; }
    ActionProperty presetActionProperty() const override
    {
        // Reads the preset at the moment of the call, so the result depends on the level selected
        // then; -1 stands for having no preset.
        return ActionProperty(QString(), {{"v", preset() ? preset()->value() : -1}});
    }
    // Keeps each argument so a test can check both the number of resets and what was passed.
    void reset(const QVariant &value) override { resets.append(value); }
    QList<QVariant> resets;
};

// Levels 0 to 5 hold the values 10 to 60 and the short names "1" to "6". Level 1 has an empty long
// name, and the default level 2 has the value 30. The caller receives a raw pointer and must hand
// it on or delete it.
FilterWorkerPreset *sixLevels()
{
    auto *p = new FilterWorkerPreset;
    for (int i = 1; i <= 6; ++i)
        p->addLevel(i * 10, QString::number(i), i == 2 ? QString() : QStringLiteral("long %1").arg(i));
    p->setDefaultLevel(2);
    return p;
}

// Rises and falls with each CountedCheck, so a return to 0 shows that none leaked.
int liveParameters = 0;
class CountedCheck : public FilterBatchCheckParameter
{
public:
    CountedCheck(const QString &name) : FilterBatchCheckParameter(name, name, false, -1) { ++liveParameters; }
    ~CountedCheck() override { --liveParameters; }
};

} // namespace

class TstFilterWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splittersWithoutController_data()
    {
        QTest::addColumn<QString>("splitter");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("startKey");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("end");
        // Width and height differ so that mixing up the axes would change the expected end.
        QTest::newRow("rows") << "Y" << 5 << 7 << "startY" << 1 << 7;
        QTest::newRow("columns") << "X" << 5 << 7 << "startX" << 1 << 5;
        // The end 9 comes from the count passed to the call, not from the 5 by 7 size.
        QTest::newRow("items") << "N" << 5 << 7 << "startN" << 1 << 9;
        QTest::newRow("no rows") << "Y" << 5 << 0 << "startY" << 0 << 0;
    }
    void splittersWithoutController()
    {
        QFETCH(QString, splitter);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, startKey);
        QFETCH(int, bands);
        QFETCH(int, end);
        PresetWorker worker;
        FilterThreadWorkerReq req;
        req.srcWidth = req.dstWidth = width;
        req.srcHeight = req.dstHeight = height;
        // A leftover band, which the splitter has to replace rather than append to.
        req.bands = {QVariantMap{{"old", 1}}};
        // The first two keys clash with ones the splitter writes itself. Its own 0 must win over 9
        // and 99, while "k" has to reach the band untouched.
        const QVariantMap common{{"threadIndex", 9}, {startKey, 99}, {"k", "v"}};
        if (splitter == "Y")
            worker.runThreadWorkerY(&req, common, true, 3, 4);
        else if (splitter == "X")
            worker.runThreadWorkerX(&req, common, false, 3, 4);
        else
            worker.runThreadWorkerN(&req, common, 9, 3, 4);
        QCOMPARE(worker.threadCount(), 1);
        QCOMPARE(req.bandCount, bands);
        QCOMPARE(req.bands.size(), bands);
        QCOMPARE(req.progressStart, 3);
        QCOMPARE(req.progressEnd, 4);
        // With height 0 there is no band, and at(0) on an empty list would be out of bounds.
        if (bands) {
            const QVariantMap b = req.bands.at(0);
            QCOMPARE(b.value("threadIndex"), QVariant(0));
            QCOMPARE(b.value(startKey), QVariant(0));
            QCOMPARE(b.value(QString(startKey).replace("start", "end")), QVariant(end));
            QCOMPARE(b.value("k"), QVariant("v"));
            QVERIFY(!b.contains("pass"));
        }
    }

    void twoPassSplitterHalvesTheProgress()
    {
        PresetWorker worker;
        FilterThreadWorkerReq req;
        req.srcWidth = 5;
        req.srcHeight = 0;
        req.dstWidth = 8;
        worker.runThreadWorkerYX(&req, {}, true, 0, 99);
        // Height 0: only the column pass has a band.
        QCOMPARE(req.bandCount, 1);
        // The column pass gets the second half of 0..99, starting at (0 + 99) / 2 = 49 in whole
        // numbers.
        QCOMPARE(req.progressStart, 49);
        QCOMPARE(req.progressEnd, 99);
        const QVariantMap b = req.bands.at(0);
        QCOMPARE(b.value("pass"), QVariant(2));
        // The end follows the source width 5, not the destination width 8.
        QCOMPARE(b.value("endX"), QVariant(5));
        QVERIFY(!b.contains("startY"));
    }

    void presetLevels()
    {
        FilterWorkerPreset p;
        QCOMPARE(p.level(), 0);
        QCOMPARE(p.value(), 0);
        std::unique_ptr<FilterWorkerPreset> six(sixLevels());
        QCOMPARE(six->level(), 2);
        // Past the end, level() reports the last level, 5, yet value() gives 0 instead of that
        // level's 60 and the name is empty. The same split shows below for -1.
        six->setLevel(10);
        QCOMPARE(six->level(), 5);
        QCOMPARE(six->value(), 0);
        QCOMPARE(six->name(false), QString());
        six->setLevel(-1);
        QCOMPARE(six->level(), 0);
        QCOMPARE(six->value(), 0);
        six->reset();
        QCOMPARE(six->value(), 30);
        // An empty long name falls back to the short one; level 0 has its own and keeps it.
        QCOMPARE(six->levelName(1, true), QString("2"));
        QCOMPARE(six->levelName(0, true), QString("long 1"));
        QCOMPARE(six->levelName(6, false), QString());
        six->setLevelEnabled(9, false);
        QVERIFY(!six->levelEnabled(9));
        six->setLevelValue(0, 7);
        QCOMPARE(six->levelValue(0), 7);
    }

    void presetMenu()
    {
        PresetWorker worker;
        auto *p = new FilterWorkerPreset;
        // Covers separators at the start, doubled and at the end. The expected menu keeps the
        // first, merges the pair and drops the last.
        p->addSeparator();
        p->addLevel(1, "a", "long a");
        p->addSeparator();
        p->addSeparator();
        p->addLevel(2, "b");
        p->addLevel(3, "c");
        p->addSeparator();
        p->setDefaultLevel(1);
        // Level numbers skip separators, so 2 is "c", whose action sits at index 4 of the list.
        p->setLevelEnabled(2, false);
        worker.setPreset(p);
        QObject parent;
        const QList<QAction *> actions = worker.createPresetQActionList(&parent, "act", "Name", 1);
        QStringList shape;
        for (QAction *a : actions)
            shape.append(a->isSeparator() ? QString("|") : a->text());
        QCOMPARE(shape, (QStringList{"|", "long a", "|", "b", "c"}));
        QVERIFY(!actions.at(0)->isEnabled());
        QAction *disabled = actions.at(4);
        QVERIFY(!disabled->isEnabled());
        QCOMPARE(disabled->property("_level"), QVariant(2));
        const ActionProperty carried = FilterWorker::presetActionPropertyFromQAction(disabled);
        QCOMPARE(carried.action(), QString("act"));
        QCOMPARE(carried.actionName(), QString("Name"));
        // Level 2 has the value 3. The stub reads the current level, so that level had to be
        // selected while its action was being built.
        QCOMPARE(carried.value("v"), QVariant(3));
        QCOMPARE(disabled->parent(), &parent);
        // Left at the last level until reset.
        QCOMPARE(p->level(), 2);
        worker.resetPreset();
        QCOMPARE(p->level(), 1);
        QVERIFY(FilterWorker::presetActionPropertyFromQAction(nullptr).isNull());
        // An action carrying unrelated data, here an int, must yield a null property just as a
        // null pointer does.
        QAction plain("x");
        plain.setData(5);
        QVERIFY(FilterWorker::presetActionPropertyFromQAction(&plain).isNull());
    }

    void workerSetPassesSizesAndResets()
    {
        FilterWorkerSet set;
        auto *a = new PresetWorker;
        a->setPreset(sixLevels());
        auto *b = new PresetWorker;
        set.addWorker("A", a);
        set.addWorker("B", b);
        QCOMPARE(set.count(), 2);
        QCOMPARE(set.worker("A"), a);
        QCOMPARE(set.worker("C"), nullptr);
        set.setImageSize(QSize(30, 20));
        QCOMPARE(a->presetImageSize(), QSize(30, 20));
        // A worker without a preset keeps the size 0 by 0.
        QCOMPARE(b->presetImageSize(), QSize(0, 0));
        set.resetFilters();
        QCOMPARE(a->resets.size(), 1);
        // The set resets its workers with an invalid QVariant, not with a value.
        QVERIFY(!a->resets.at(0).isValid());
        set.clear();
        QCOMPARE(set.count(), 0);
    }

    void batchKinds()
    {
        FilterBatchCheckParameter check("c", "C", true, 0);
        QCOMPARE(check.type(), 1);
        QVERIFY(!check.value());
        // A map without the key "c" brings back the default, true, in place of the current false.
        check.restoreValue({});
        QVERIFY(check.value());

        FilterBatchSliderParameter slider("s", "S", 0, 0, 100, 50);
        // The centre equals the minimum 0, so none is listed; 6500 between 3000 and 15000 is
        // listed below.
        QVERIFY(slider.centerValues().isEmpty());
        slider.restoreValue({{"s", 99999}});
        QCOMPARE(slider.value(), 100);
        // Text that is no number converts to 0, not to the 50 given at construction.
        slider.restoreValue({{"s", "abc"}});
        QCOMPARE(slider.value(), 0);
        QVariantMap saved;
        slider.saveValue(saved);
        QCOMPARE(saved.value("s").userType(), int(QMetaType::Int));
        FilterBatchSliderParameter temperature("t", "T", 3000, 6500, 15000, 6500);
        QCOMPARE(temperature.centerValues(), QVector<int>{6500});

        FilterBatchComboParameter combo("m", "M", {{"", 0}, {"", QVariant()}, {"one", 1}, {"two", 2}});
        combo.restoreValue({{"m", 2}});
        QCOMPARE(combo.index(), 3);
        combo.restoreValue({{"m", 0}});
        QCOMPARE(combo.index(), 0);
        combo.restoreValue({{"m", 42}});
        QCOMPARE(combo.index(), 0);
        // An invalid value selects the entry that holds one, index 1. Saving then writes nothing,
        // so the older 7 stays in the map.
        combo.setValue(QVariant());
        QCOMPARE(combo.index(), 1);
        QVariantMap older{{"m", 7}};
        combo.saveValue(older);
        QCOMPARE(older.value("m"), QVariant(7));

        FilterBatchSeparatorParameter separator;
        QVariantMap untouched{{"x", 1}};
        separator.saveValue(untouched);
        QCOMPARE(untouched, (QVariantMap{{"x", 1}}));
        QVERIFY(!separator.isChanged());
        QCOMPARE(separator.type(), 5);
        QVERIFY(separator.name().isNull());
    }

    void groupGovernsItsMembersWithoutOwningThem()
    {
        {
            auto *member = new CountedCheck("m");
            auto *group = new FilterBatchGroupParameter("g", "G", {member});
            QList<FilterBatchParameter *> list{group, member};
            QCOMPARE(group->type(), 4);
            QCOMPARE(member->groupParameter(), group);
            // The member now differs from its default of false, but reports a change only once its
            // group is switched on.
            member->setValue(true);
            QVERIFY(!member->isChanged());
            group->setValue(true);
            QVERIFY(group->isChanged());
            QVERIFY(member->isChanged());
            QCOMPARE(liveParameters, 1);
            // Deletes the group first and the member after it. If the group also deleted its
            // members, the member would be destroyed twice.
            qDeleteAll(list);
        }
        QCOMPARE(liveParameters, 0);
    }
};

LV_TEST_CLASS(TstFilterWorker)
#include "tst_filterworker.moc"

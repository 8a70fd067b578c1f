// The film curve tab as the panel and the user drive it: the entries of the
// content folders with their groups, titles, order and colours, the thumbnail
// chain and the preview after it, the strength slider and restored strengths, the
// actions of both variants, and a strength change while the chain runs.
#include "FilmFixture.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmCurveWidget.h"
#include "FilterProcessor.h"

namespace FilmCurveTabTest {

struct Job
{
    QString action;
    QString title;
    QString mode;
    double strength;
};

// A shown tab of one variant with a grey working image, recording its jobs.
struct Tab
{
    explicit Tab(bool duotone)
        : tab(nullptr, duotone)
    {
        tab.resize(380, 600);
        tab.show();
        exposed = QTest::qWaitForWindowExposed(&tab);
        tab.setImage(FilmFixture::filled(60, 40, qRgb(128, 128, 128)), FilmFixture::filled(30, 20, qRgb(128, 128, 128)));
        QObject::connect(tab.filterProcessor(), &FilterProcessor::processFinished,
                         [this](const QImage &, const ActionProperty &a, int) {
                             jobs.append({a.action(), a.value("title").toString(), a.value("mode").toString(),
                                          a.value("strength").toDouble()});
                         });
    }
    bool idle() const { return !tab.isTaskRunning() && !tab.isTaskPending(); }
    bool settle(int jobCount)
    {
        return LvTest::waitFor([&] { return jobs.size() >= jobCount && idle(); }, 20000) && jobs.size() == jobCount;
    }
    int indexOf(const QString &name) const
    {
        const QList<EditorFilmCurveInfo> curves = tab.curves();
        for (int i = 0; i < curves.size(); ++i)
            if (curves.at(i).name == name)
                return i;
        return -1;
    }
    void click(int index)
    {
        CoImageListWidgetPrivate::ListWidget *list = tab.list()->listWidget();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(index).hitRect.center());
    }

    EditorFilmCurveWidget tab;
    QList<Job> jobs;
    bool exposed = false;
};

ActionProperty restored(const QString &mode, const QString &path, double strength)
{
    return ActionProperty(QStringLiteral("Film"), {{"mode", mode}, {"path", path}, {"strength", strength}});
}

} // namespace FilmCurveTabTest

using namespace FilmCurveTabTest;

class TstFilmCurveTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    // "none", then the eight built-in looks.
    static constexpr int kFirstFolderEntry = 9;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        const QString free = mRoot.path() + "/res/curves/free/";
        // Written out of order; "a-Low" sorts after the capitals in text order.
        QVERIFY(LvTest::writeFile(free + "Warm-Sunset.acv", FilmFixture::liftCurve()));
        QVERIFY(LvTest::writeFile(free + "a-Low.acv", FilmFixture::acv({{0, 0}, {128, 64}, {255, 255}})));
        QVERIFY(LvTest::writeFile(free + "Plain.acv", FilmFixture::liftCurve()));
        QVERIFY(LvTest::writeFile(free + "B-W.acv", FilmFixture::liftCurve()));
        QVERIFY(LvTest::writeFile(free + "Warm-Amber.acv", FilmFixture::liftCurve()));
        QVERIFY(LvTest::writeFile(free + "notes.txt", "not a curve"));
        QVERIFY(LvTest::writeFile(mRoot.path() + "/res/curves/pro/Cool-Night.acv", FilmFixture::liftCurve()));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase()
    {
        CoResource::setResourcePath(QString());
    }

    // Folder entries: group and title from "Group-Title", sorted by name, each
    // change of group the next title colour ("none" 0, the built-in looks 1).
    void entriesGroupsAndColours()
    {
        EditorFilmCurveWidget tab(nullptr, false);
        tab.enter(ActionProperty(), true);
        const QList<EditorFilmCurveInfo> curves = tab.curves();
        QCOMPARE(curves.size(), kFirstFolderEntry + 6);
        QVERIFY(curves.at(0).path.isEmpty());
        QCOMPARE(curves.at(1).path, QStringLiteral("@Cinema"));
        QCOMPARE(curves.at(2).path, CoResource::path(":/res/curves/basic") + "/crossprocess.acv");
        QCOMPARE(curves.at(8).title, QStringLiteral("Primavera"));
        struct Expected
        {
            const char *name;
            const char *group;
            const char *title;
            QRgb color;
        };
        const Expected expected[] = {
            {"B-W", "B", "BW", 0x397e3e},
            {"Plain", "Plain", "Plain", 0xe26a3c},
            {"Warm-Amber", "Warm", "Amber", 0x1e69a2},
            {"Warm-Sunset", "Warm", "Sunset", 0x1e69a2},
            {"a-Low", "a", "aLow", 0xffcc33},
            {"Cool-Night", "Cool", "Night", 0xb3cbe8},
        };
        for (int i = 0; i < 6; ++i) {
            const EditorFilmCurveInfo &info = curves.at(kFirstFolderEntry + i);
            QCOMPARE(info.name, QString::fromLatin1(expected[i].name));
            QCOMPARE(info.group, QString::fromLatin1(expected[i].group));
            QCOMPARE(info.title, QString::fromLatin1(expected[i].title));
            QCOMPARE(info.color, QColor(expected[i].color));
            QVERIFY(info.path.endsWith(QString::fromLatin1(expected[i].name) + ".acv"));
        }
        QCOMPARE(curves.at(0).color, QColor(0xa5acb2));
        for (int i = 1; i < kFirstFolderEntry; ++i) {
            QCOMPARE(curves.at(i).group, QStringLiteral("_main"));
            QCOMPARE(curves.at(i).color, QColor(0xaa3326));
        }
    }

    // A first entering renders every thumbnail in list order, then the preview of
    // the selection ("none" after a reset).
    void firstEnteringRendersThumbnailsThenPreview()
    {
        Tab t(false);
        t.tab.enter(ActionProperty(), true);
        const QList<EditorFilmCurveInfo> curves = t.tab.curves();
        QVERIFY(t.settle(curves.size() + 1));
        for (int i = 0; i < curves.size(); ++i) {
            QCOMPARE(t.jobs.at(i).action, QStringLiteral("Thumbnail"));
            QCOMPARE(t.jobs.at(i).title, curves.at(i).title);
        }
        QCOMPARE(t.jobs.last().action, QStringLiteral("Film"));
        QCOMPARE(t.jobs.last().title, curves.at(0).title);
        const QList<EditorFilmCurveInfo> drawn = t.tab.curves();
        QCOMPARE(drawn.at(t.indexOf("Warm-Sunset")).thumbnail.pixel(5, 5), qRgb(192, 192, 192));
        QCOMPARE(drawn.at(t.indexOf("a-Low")).thumbnail.pixel(5, 5), qRgb(64, 64, 64));
        QCOMPARE(drawn.at(0).thumbnail.pixel(5, 5), qRgb(128, 128, 128));
        QCOMPARE(drawn.at(0).thumbnail.size(), QSize(30, 20));
    }

    // A strength change while the chain runs renders every thumbnail again, at the
    // new strength, once the running preview has come back.
    void strengthChangeDuringChainRendersAgain()
    {
        Tab t(false);
        // Moved when the third thumbnail has come back.
        QObject::connect(t.tab.filterProcessor(), &FilterProcessor::processFinished, &t.tab, [&t] {
            if (t.jobs.size() == 3)
                t.tab.strengthSlider()->setValue(120);
        });
        t.tab.enter(ActionProperty(), true);
        const int n = t.tab.curves().size();
        QVERIFY(t.settle(2 * (n + 1)));
        QCOMPARE(t.jobs.at(n).action, QStringLiteral("Film"));
        for (int i = n + 1; i < 2 * n + 1; ++i) {
            QCOMPARE(t.jobs.at(i).action, QStringLiteral("Thumbnail"));
            QCOMPARE(t.jobs.at(i).strength, 1.2);
        }
        QCOMPARE(t.tab.curves().at(t.indexOf("Warm-Sunset")).thumbnail.pixel(1, 1),
                 qRgb(128 + 77, 128 + 77, 128 + 77)); // 128 + 64 x 1.2, rounded
    }

    // Restored strengths land on the slider, clamped; the slider's 100 is 1.0; an
    // unknown path selects "none", which gives no action.
    void strengthAndSelectionRestore_data()
    {
        QTest::addColumn<double>("strength");
        QTest::addColumn<int>("slider");
        QTest::newRow("above") << 2.0 << 150;
        QTest::newRow("below") << 0.3 << 50;
        QTest::newRow("inside") << 1.25 << 125;
    }

    void strengthAndSelectionRestore()
    {
        QFETCH(double, strength);
        QFETCH(int, slider);
        Tab t(false);
        t.tab.enter(ActionProperty(), true);
        const QString path = t.tab.curves().at(t.indexOf("Warm-Sunset")).path;
        t.tab.enter(restored("Film", path, strength), true);
        QCOMPARE(int(t.tab.strengthSlider()->value()), slider);
        QCOMPARE(t.tab.list()->selectedFilePath(), path);
        QCOMPARE(t.tab.actionProperty().value("path").toString(), path);

        t.tab.strengthSlider()->setValue(100);
        QCOMPARE(t.tab.actionProperty().value("strength"), QVariant(1.0));

        t.tab.enter(restored("Film", mRoot.path() + "/gone.acv", 1.0), false);
        QCOMPARE(t.tab.list()->selectedIndex(), 0);
        QVERIFY(t.tab.actionProperty().isNull());
    }

    // The duotone variant: "Film" for "none", "Duotone" for every other entry, in
    // its previews and its action; the film variant "Film" throughout.
    void variantModes_data()
    {
        QTest::addColumn<bool>("duotone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mode");
        QTest::newRow("duotone, a curve") << true << "Warm-Sunset" << "Duotone";
        QTest::newRow("duotone, cinema") << true << "@Cinema" << "Duotone";
        QTest::newRow("film, a curve") << false << "Warm-Sunset" << "Film";
    }

    void variantModes()
    {
        QFETCH(bool, duotone);
        QFETCH(QString, name);
        QFETCH(QString, mode);
        Tab t(duotone);
        t.tab.enter(ActionProperty(), true);
        const int n = t.tab.curves().size();
        QVERIFY(t.settle(n + 1));
        QCOMPARE(t.jobs.at(0).mode, QStringLiteral("Film")); // "none"
        QCOMPARE(t.jobs.last().mode, QStringLiteral("Film"));
        for (int i = 1; i < n; ++i)
            QCOMPARE(t.jobs.at(i).mode, mode);
        t.click(t.indexOf(name));
        QVERIFY(t.settle(n + 2));
        QCOMPARE(t.jobs.last().action, QStringLiteral("Film"));
        QCOMPARE(t.jobs.last().mode, mode);
        QCOMPARE(t.tab.actionProperty().value("mode").toString(), mode);
        QVERIFY(t.tab.canHandle(t.tab.actionProperty()));
        QVERIFY(!t.tab.canHandle(restored(duotone ? "Film" : "Duotone", QString(), 1.0)));
        // A double click confirms.
        QSignalSpy accepted(&t.tab, &EditorFilmWidget::accepted);
        CoImageListWidgetPrivate::ListWidget *list = t.tab.list()->listWidget();
        QTest::mouseDClick(list, Qt::LeftButton, {}, list->cells.at(t.indexOf(name)).hitRect.center());
        QCOMPARE(accepted.size(), 1);
    }
};

LV_TEST_CLASS(TstFilmCurveTab)
#include "tst_filmcurvetab.moc"

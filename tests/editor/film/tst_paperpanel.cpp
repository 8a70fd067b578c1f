// The paper tool opened by its id in an editor tab: the paper list, the base level
// following the chosen paper, a fresh start on every entering, apply and cancel;
// and its worker's arithmetic and guards.
#include "EditorTabDoubles.h"
#include "FilmFixture.h"
#include "WorkerHarness.h"

#include "CoResource.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyPaper.h"
#include "FilterPaperWorker.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

using namespace EditorTest;

namespace {

QImage paperResult(const QImage &photo, const QVariantMap &parameters)
{
    FilterWorkerControllerHolder holder(3);
    FilterPaperWorker worker;
    return WorkerHarness::process(holder, &worker, photo, parameters).image;
}

QVariantMap paperSent(EditorPropertyWidget *panel)
{
    QVariantMap p = panel->lastActionProperty().parameters();
    for (const QString &key : p.keys())
        if (key.startsWith(QLatin1Char('_')))
            p.remove(key);
    return p;
}

void clickPaperSlider(CoSliderBox *box, double x)
{
    CoSlider *slider = box->sliderWidget();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(slider->width() * x), slider->height() / 2));
}

} // namespace

class TstPaperPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QString mPapers;
    QString mOutside;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        QVERIFY(mRoot.isValid());
        mPapers = mRoot.path() + "/res/overlay/paper";
        QVERIFY(QDir().mkpath(mPapers));
        const struct
        {
            const char *name;
            int red;
        } files[] = {{"canvas-96.png", 96}, {"Canvas-200.jpg", 200}, {"kraft.png", 192}, {"level-128.png", 128},
                     {"odd-x.png", 0}};
        for (const auto &f : files)
            QVERIFY(FilmFixture::filled(30, 20, qRgb(f.red, 7, 250)).save(mPapers + '/' + f.name));
        QVERIFY(LvTest::writeFile(mPapers + "/notes.txt", "not a paper"));
        QVERIFY(QDir().mkpath(mPapers + "/sub"));
        QVERIFY(FilmFixture::filled(30, 20, qRgb(1, 1, 1)).save(mPapers + "/sub/deep-5.png"));
        mOutside = mRoot.path() + "/elsewhere-192.png";
        QVERIFY(FilmFixture::filled(30, 20, qRgb(192, 0, 0)).save(mOutside));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    // Names in lower case sorted, the base from the number after the last "-" (128
    // without one, 0 when it is no number); only JPEG and PNG files of the folder itself.
    void papersOfTheFolder()
    {
        const QVector<ResourceImageEntry> papers = EditorPropertyPaper::listPapers(mPapers);
        QStringList names;
        QList<int> bases;
        for (const ResourceImageEntry &p : papers) {
            names << p.name;
            bases << p.base;
            QVERIFY(QFileInfo(p.path).isFile());
        }
        QCOMPARE(names, (QStringList{"canvas-200", "canvas-96", "kraft", "level-128", "odd-x"}));
        QCOMPARE(bases, (QList<int>{200, 96, 128, 128, 0}));
    }

    // Grey 100 on a paper of red 192 at base 128, amount 20: 100 + 64 / 128 x 100.
    // A paper level equal to the base keeps the pixel exactly; a base of 0 acts as 1;
    // amounts from outside are held to 1 ... 100; papers outside the paper folder or
    // missing give the photo back.
    void workerResults_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("expected"); // grey of the result; -1: the photo itself
        QTest::newRow("lighter") << "kraft.png" << 20 << 128 << 150;
        QTest::newRow("darker") << "canvas-96.png" << 20 << 128 << 75;
        QTest::newRow("at the base") << "kraft.png" << 20 << 192 << -1;
        QTest::newRow("amount held to 1") << "kraft.png" << -50 << 64 << 110;
        QTest::newRow("outside the folder") << "../../../elsewhere-192.png" << 20 << 128 << -1;
        QTest::newRow("missing") << "none.png" << 20 << 128 << -1;
    }
    void workerResults()
    {
        QFETCH(QString, paper);
        QFETCH(int, amount);
        QFETCH(int, base);
        QFETCH(int, expected);
        QImage photo = FilmFixture::filled(60, 40, qRgb(100, 100, 100));
        photo.setPixel(3, 4, qRgb(10, 200, 60));
        const QImage result =
            paperResult(photo, {{"path", mPapers + '/' + paper}, {"amount", amount}, {"base", base}});
        QCOMPARE(result.size(), photo.size());
        if (expected < 0) {
            QCOMPARE(result.convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
            return;
        }
        QCOMPARE(result.pixel(10, 10), qRgb(expected, expected, expected));
        QCOMPARE(qAlpha(result.pixel(3, 4)), 255);
    }

    void baseZeroActsAsOne()
    {
        const QImage photo = FilmFixture::filled(40, 30, qRgb(100, 100, 100));
        const QImage zero = paperResult(photo, {{"path", mPapers + "/odd-x.png"}, {"amount", 20}, {"base", 0}});
        const QImage one = paperResult(photo, {{"path", mPapers + "/odd-x.png"}, {"amount", 20}, {"base", 1}});
        QVERIFY(!zero.isNull());
        QCOMPARE(zero, one);
        QVERIFY(zero != photo);
    }

    // Opened by id: amount 20, the first paper with its base; choosing a paper takes
    // its base, moving the base slider then wins; entering again starts afresh;
    // cancel applies nothing and apply commits the last preview.
    void panelOpenedById()
    {
        Window window(QSize(1200, 800));
        const QImage photo = FilmFixture::filled(90, 60, qRgb(100, 100, 100));
        window.open(photo);
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget("Paper");
        auto *panel = qobject_cast<EditorPropertyPaper *>(box->currentWidget());
        QVERIFY(panel);
        QCOMPARE(panel->title(), QString("Paper"));
        const auto finishedWith = [&](const QVariantMap &expected) {
            return LvTest::waitFor([&] { return paperSent(panel) == expected && !panel->currentImage().isNull(); });
        };
        QVERIFY(finishedWith({{"path", mPapers + "/Canvas-200.jpg"}, {"amount", 20.0}, {"base", 200.0}}));
        QCOMPARE(panel->paperBox()->count(), 5);
        QCOMPARE(panel->paperBox()->currentText(), QString("canvas-200"));

        panel->paperBox()->setFocus();
        QTest::keyClick(panel->paperBox(), Qt::Key_Down);
        QTest::keyClick(panel->paperBox(), Qt::Key_Down);
        QCOMPARE(panel->paperBox()->currentText(), QString("kraft"));
        QCOMPARE(panel->baseSlider()->value(), 128.0);
        QVERIFY(finishedWith({{"path", mPapers + "/kraft.png"}, {"amount", 20.0}, {"base", 128.0}}));
        QCOMPARE(panel->currentImage().pixel(5, 5), qRgb(150, 150, 150));

        clickPaperSlider(panel->baseSlider(), 0.9);
        const double base = panel->baseSlider()->value();
        QVERIFY(base > 200);
        clickPaperSlider(panel->amountSlider(), 0.5);
        const double amount = panel->amountSlider()->value();
        QVERIFY(amount > 30 && amount < 70);
        QVERIFY(finishedWith({{"path", mPapers + "/kraft.png"}, {"amount", amount}, {"base", base}}));

        const int steps = window.area()->historyManager()->undoCount();
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(window.area()->historyManager()->undoCount(), steps);
        QCOMPARE(window.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);

        box->showPropertyWidget("Paper");
        QCOMPARE(box->currentWidget(), panel);
        QVERIFY(finishedWith({{"path", mPapers + "/Canvas-200.jpg"}, {"amount", 20.0}, {"base", 200.0}}));
        QCOMPARE(panel->paperBox()->count(), 5);
        QTest::keyClick(panel->paperBox(), Qt::Key_Down);
        QVERIFY(finishedWith({{"path", mPapers + "/canvas-96.png"}, {"amount", 20.0}, {"base", 96.0}}));
        const QImage preview = panel->currentImage();
        QCOMPARE(preview.pixel(5, 5), qRgb(100, 100, 100));
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        QCOMPARE(window.area()->historyManager()->undoCount(), steps + 1);
        QCOMPARE(window.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);
    }
};

LV_TEST_CLASS(TstPaperPanel)
#include "tst_paperpanel.moc"

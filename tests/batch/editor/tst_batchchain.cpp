// The batch editor's processing chain: the recipe's crop and size rules as the
// panel gives them, the geometry steps a photo goes through, turning, and the
// chain's handling of changes that arrive while it runs, of photos that cannot be
// decoded and of steps that fail.
#include "BatchEditorFixture.h"

#include "BatchBottomFrame.h"
#include "BatchControlFrame.h"
#include "CoIconButton.h"
#include "FilterWorkerSet.h"
#include "HIconListModel.h"
#include "HIconListView.h"
#include "TnListModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

using namespace BatchEditorFixture;

class TstBatchChain : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

    static void setMargins(BatchControlFrame *panel, int left, int top, int right, int bottom)
    {
        LvTest::child<QSpinBox>(panel, "marginLeft")->setValue(left);
        LvTest::child<QSpinBox>(panel, "marginTop")->setValue(top);
        LvTest::child<QSpinBox>(panel, "marginRight")->setValue(right);
        LvTest::child<QSpinBox>(panel, "marginBottom")->setValue(bottom);
    }

    // Checks a size rule as the user does and puts text into its field.
    static void chooseRule(BatchControlFrame *panel, const char *radio, const char *combo, const QString &text)
    {
        LvTest::child<QRadioButton>(panel, radio)->click();
        if (combo)
            LvTest::child<QComboBox>(panel, combo)->lineEdit()->setText(text);
    }

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }

    void cropRectRules_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<int>>("margins");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("switched off") << false << QList<int>{10, 10, 10, 10} << QRect(0, 0, 100, 50)
                                      << QRect(0, 0, 100, 50);
        QTest::newRow("margins 10") << true << QList<int>{10, 10, 10, 10} << QRect(0, 0, 100, 50)
                                    << QRect(10, 10, 80, 30);
        QTest::newRow("left and right meet") << true << QList<int>{60, 0, 60, 0} << QRect(0, 0, 100, 50)
                                             << QRect(60, 0, 1, 50);
        QTest::newRow("moved rectangle") << true << QList<int>{1, 2, 3, 4} << QRect(5, 5, 20, 20)
                                         << QRect(6, 7, 16, 14);
    }

    void cropRectRules()
    {
        QFETCH(bool, on);
        QFETCH(QList<int>, margins);
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        BatchControlFrame panel(nullptr, nullptr);
        setMargins(&panel, margins[0], margins[1], margins[2], margins[3]);
        auto *crop = LvTest::child<CoIconButton>(&panel, "cropSwitch");
        if (!on)
            crop->click();
        QCOMPARE(crop->isChecked(), on);
        QCOMPARE(panel.cropRect(rect), expected);
    }

    void sizeRules_data()
    {
        QTest::addColumn<QByteArray>("radio");
        QTest::addColumn<QByteArray>("combo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QString>("scaleMode");
        QTest::newRow("original") << QByteArray("originalRadio") << QByteArray() << QString() << QSize(640, 480)
                                  << QSize(640, 480) << "stretch";
        QTest::newRow("ratio above 100") << QByteArray("ratioRadio") << QByteArray("ratioCombo") << "250"
                                         << QSize(400, 200) << QSize(400, 200) << "stretch";
        QTest::newRow("ratio 50") << QByteArray("ratioRadio") << QByteArray("ratioCombo") << "50" << QSize(400, 200)
                                  << QSize(200, 100) << "stretch";
        QTest::newRow("empty width") << QByteArray("widthRadio") << QByteArray("widthCombo") << QString()
                                     << QSize(400, 200) << QSize(1, 1) << "stretch";
        QTest::newRow("longer 1600") << QByteArray("longerRadio") << QByteArray("longerCombo") << "1600"
                                     << QSize(6000, 4000) << QSize(1600, 1066) << "stretch";
        QTest::newRow("shorter 300") << QByteArray("shorterRadio") << QByteArray("shorterCombo") << "300"
                                     << QSize(600, 400) << QSize(450, 300) << "stretch";
        QTest::newRow("fixed box") << QByteArray("sizeRadio") << QByteArray("boxWidthCombo") << "300"
                                   << QSize(2000, 2000) << QSize(300, 1280) << "fill";
    }

    void sizeRules()
    {
        QFETCH(QByteArray, radio);
        QFETCH(QByteArray, combo);
        QFETCH(QString, text);
        QFETCH(QSize, source);
        QFETCH(QSize, expected);
        QFETCH(QString, scaleMode);
        BatchControlFrame panel(nullptr, nullptr);
        chooseRule(&panel, radio.constData(), combo.isEmpty() ? nullptr : combo.constData(), text);
        QVariantMap parameters;
        QCOMPARE(panel.calculateSize(source, parameters), expected);
        // Only the interpolation and the scale mode reach the caller.
        QCOMPARE(parameters.keys(), (QStringList{"interpolation", "scaleMode"}));
        QCOMPARE(parameters.value("scaleMode").toString(), scaleMode);
        QCOMPARE(parameters.value("interpolation").toString(), QString());
    }

    void interpolationAndEnlargement()
    {
        BatchControlFrame panel(nullptr, nullptr);
        chooseRule(&panel, "widthRadio", "widthCombo", "800");
        LvTest::child<QComboBox>(&panel, "interpolationCombo")->setCurrentIndex(2);
        QVariantMap parameters;
        QCOMPARE(panel.calculateSize(QSize(400, 200), parameters), QSize(800, 400));
        QCOMPARE(parameters.value("interpolation").toString(), QString("fast"));
        LvTest::child<QAbstractButton>(&panel, "noEnlargementCheck")->click();
        QCOMPARE(panel.calculateSize(QSize(400, 200), parameters), QSize(400, 200));
    }

    // With nothing set, no step runs and the decoded photo shows as it is.
    void emptyRecipeShowsThePhoto()
    {
        BatchWidget tab;
        const QString path = writePhoto(mDir, "plain.png", QSize(120, 80));
        QVERIFY(loadAndWait(&tab, {path}));
        QVERIFY(tab.processing()->geometryActions().isEmpty());
        QVERIFY(samePixels(tab.previewImage(), QImage(path)));
        QVERIFY(samePixels(tab.processing()->geometryImage(), QImage(path)));
    }

    // A 3000 x 2000 crop of a 4000 x 3000 photo, brought to a box of 4000 x 3000
    // with enlargement allowed, is resized to the box.
    void cropThenResizeToBox()
    {
        BatchWidget tab;
        BatchControlFrame *panel = tab.controlFrame();
        panel->setRefreshInterval(0);
        // The panel takes edits once there is a photo.
        QVERIFY(loadAndWait(&tab, {writePhoto(mDir, "big.jpg", QSize(4000, 3000))}));
        setMargins(panel, 500, 500, 500, 500);
        chooseRule(panel, "sizeRadio", "boxWidthCombo", "4000");
        LvTest::child<QComboBox>(panel, "boxHeightCombo")->lineEdit()->setText("3000");
        QVERIFY(LvTest::waitFor([&] { return isIdle(&tab) && tab.processing()->geometryActions().size() == 2; },
                                60000));
        const QList<ActionProperty> steps = tab.processing()->geometryActions();
        QCOMPARE(steps[0].actionName(), QString("Crop"));
        QCOMPARE(steps[0].parameters().value("rect").toRect(), QRect(500, 500, 3000, 2000));
        QCOMPARE(steps[1].actionName(), QString("Resize"));
        QCOMPARE(steps[1].parameters().value("size").toSize(), QSize(4000, 3000));
        QCOMPARE(steps[1].parameters().value("scaleMode").toString(), QString("fill"));
        QVERIFY(LvTest::waitFor([&] { return isIdle(&tab) && tab.previewImage().size() == QSize(4000, 3000); }, 60000));
    }

    // Right then left stores 360: a turn step runs and the photo shows unturned.
    void rightThenLeftStores360()
    {
        BatchWidget tab;
        const QString path = writePhoto(mDir, "turn.png", QSize(60, 40));
        QVERIFY(loadAndWait(&tab, {path}));
        auto *right = LvTest::child<CoIconButton>(tab.bottomFrame(), "rotateRightButton");
        auto *left = LvTest::child<CoIconButton>(tab.bottomFrame(), "rotateLeftButton");
        right->click();
        QVERIFY(waitIdle(&tab));
        QCOMPARE(tab.previewImage().size(), QSize(40, 60));
        left->click();
        QVERIFY(waitIdle(&tab));
        QCOMPARE(tab.listModel()->index(0, 0).data(HIconListModel::StripUserDataRole).toInt(), 360);
        const QList<ActionProperty> steps = tab.processing()->geometryActions();
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps[0].parameters().value("angle").toInt(), 360);
        QVERIFY(samePixels(tab.previewImage(), QImage(path)));
    }

    // A row picked while a step runs is loaded once the chain is idle.
    void rowChangeWhileRunningWaits()
    {
        BatchWidget tab;
        const QString first = writePhoto(mDir, "first.png", QSize(50, 30));
        const QString second = writePhoto(mDir, "second.png", QSize(30, 50));
        QVERIFY(loadAndWait(&tab, {first, second}));
        QCOMPARE(tab.processing()->sourcePath(), first);

        auto *gate = new GateWorker;
        tab.processing()->workerSet()->addWorker("Rotate", gate);
        tab.rotateImage(180);
        QVERIFY(LvTest::waitFor([&] { return gate->entered > 0; }));
        tab.listView()->selectionModel()->setCurrentIndex(tab.listModel()->index(1, 0),
                                                          QItemSelectionModel::ClearAndSelect);
        QTest::qWait(50);
        QCOMPARE(tab.processing()->sourcePath(), first);
        QVERIFY(!isIdle(&tab));

        gate->open = true;
        QVERIFY(LvTest::waitFor([&] { return tab.processing()->sourcePath() == second && isIdle(&tab); }, 30000));
        QCOMPARE(tab.previewImage().size(), QSize(30, 50));
    }

    // A recipe change while a step runs restarts the chain once it is idle.
    void recipeChangeWhileRunningWaits()
    {
        BatchWidget tab;
        BatchControlFrame *panel = tab.controlFrame();
        panel->setRefreshInterval(0);
        QVERIFY(loadAndWait(&tab, {writePhoto(mDir, "recipe.png", QSize(80, 60))}));
        auto *gate = new GateWorker;
        tab.processing()->workerSet()->addWorker("Rotate", gate);
        tab.rotateImage(180);
        QVERIFY(LvTest::waitFor([&] { return gate->entered > 0; }));
        setMargins(panel, 10, 0, 0, 0);
        QTest::qWait(50);
        gate->open = true;
        QVERIFY(LvTest::waitFor([&] { return isIdle(&tab) && tab.previewImage().size() == QSize(70, 60); }, 30000));
        QCOMPARE(gate->entered.load(), 2);
    }

    // A photo that cannot be decoded clears what the previous one left, and a
    // restart then shows nothing.
    void brokenPhotoClearsStages()
    {
        BatchWidget tab;
        const QString good = writePhoto(mDir, "good.png", QSize(40, 40));
        const QString broken = mDir + "/broken.jpg";
        QVERIFY(LvTest::writeFile(broken, QByteArray("this is not a picture")));
        QVERIFY(loadAndWait(&tab, {good, broken}));
        QVERIFY(!tab.processing()->geometryImage().isNull());

        tab.listView()->selectionModel()->setCurrentIndex(tab.listModel()->index(1, 0),
                                                          QItemSelectionModel::ClearAndSelect);
        QVERIFY(LvTest::waitFor([&] { return isIdle(&tab) && tab.processing()->sourcePath() == broken; }));
        QVERIFY(tab.previewImage().isNull());
        QVERIFY(tab.processing()->geometryImage().isNull());
        QVERIFY(tab.processing()->curveSourceImage().isNull());
        QVERIFY(tab.processing()->filmSourceImage().isNull());
        QVERIFY(tab.processing()->lightSourceImage().isNull());

        tab.controlFrame()->runBatch();
        QTest::qWait(100);
        QVERIFY(isIdle(&tab));
        QVERIFY(tab.previewImage().isNull());
    }

    // A step that returns no image ends the run; the last good preview stays.
    void failedStepKeepsLastPreview()
    {
        BatchWidget tab;
        const QString path = writePhoto(mDir, "fail.png", QSize(64, 48));
        QVERIFY(loadAndWait(&tab, {path}));
        const QImage good = tab.previewImage();
        auto *failing = new NullWorker;
        tab.processing()->workerSet()->addWorker("Rotate", failing);
        tab.rotateImage(90);
        QVERIFY(LvTest::waitFor([&] { return failing->calls > 0 && isIdle(&tab); }));
        QTest::qWait(50);
        QVERIFY(isIdle(&tab));
        QVERIFY(samePixels(tab.previewImage(), good));
    }
};

LV_TEST_CLASS(TstBatchChain)
#include "tst_batchchain.moc"

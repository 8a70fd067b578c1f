// The Cutout control panel's lasso and brush parts, driven by clicks and keys: the
// size buttons that follow the size slider, the bracket keys by tool, the stroke-mode
// keys and buttons shared by lasso and brush, and the option groups by tool.
#include "CutoutFixture.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"

#include <QCheckBox>

using namespace CutoutFixture;

namespace {

struct PanelTab : CutoutTab
{
    PanelTab() { paste(barPhoto(QSize(160, 120), 100, 10)); }
    // The radius of the one checked size button; -1 when none or several are.
    int checkedRadius()
    {
        int radius = -1;
        int checked = 0;
        for (CoIconButton *button : panel()->brushRadiusButtons())
            if (button->isChecked()) {
                radius = button->property("radius").toInt();
                ++checked;
            }
        return checked == 1 ? radius : -1;
    }
    bool shown(const char *name)
    {
        QWidget *widget = panel()->findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isVisibleTo(panel());
    }
};

} // namespace

class TstCutoutPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadCutoutBundle()); }

    void sizeButtonsFollowTheSlider_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("radius");
        const int table[][2] = {{0, 0},   {7, 0},   {8, 15},  {22, 15}, {23, 30}, {37, 30},
                                {38, 45}, {52, 45}, {53, 60}, {60, 60}};
        for (const auto &row : table)
            QTest::newRow(qPrintable(QString::number(row[0]))) << row[0] << row[1];
    }
    void sizeButtonsFollowTheSlider()
    {
        QFETCH(int, value);
        QFETCH(int, radius);
        PanelTab t;
        t.chooseTool(QStringLiteral("brush"));
        t.panel()->brushSizeSlider()->setValue(value);
        QCOMPARE(t.brush()->brushRadius(), value);
        QCOMPARE(t.checkedRadius(), radius);
    }

    // A size button sets the slider, and so the brush, to its radius.
    void sizeButtonsSetTheRadius()
    {
        PanelTab t;
        t.chooseTool(QStringLiteral("brush"));
        QCOMPARE(t.checkedRadius(), 30);
        CoIconButton *button = t.panel()->brushRadiusButtons().at(3);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(t.brush()->brushRadius(), 45);
        QCOMPARE(int(t.panel()->brushSizeSlider()->value()), 45);
        QCOMPARE(t.checkedRadius(), 45);
    }

    // "[" and "]" move the brush size by 2 within 0 to 60, and do nothing with the
    // lasso.
    void bracketKeysByTool()
    {
        PanelTab t;
        t.chooseTool(QStringLiteral("brush"));
        QTest::keyClick(&t.tab, Qt::Key_BracketLeft);
        QCOMPARE(t.brush()->brushRadius(), 28);
        QTest::keyClick(&t.tab, Qt::Key_BracketRight);
        QTest::keyClick(&t.tab, Qt::Key_BracketRight);
        QCOMPARE(t.brush()->brushRadius(), 32);
        t.panel()->brushSizeSlider()->setValue(59);
        QTest::keyClick(&t.tab, Qt::Key_BracketRight);
        QCOMPARE(t.brush()->brushRadius(), 60);
        t.panel()->brushSizeSlider()->setValue(1);
        QTest::keyClick(&t.tab, Qt::Key_BracketLeft);
        QCOMPARE(t.brush()->brushRadius(), 0);

        t.chooseTool(QStringLiteral("lasso"));
        const int tolerance = t.eraser()->tolerance();
        QTest::keyClick(&t.tab, Qt::Key_BracketRight);
        QTest::keyClick(&t.tab, Qt::Key_BracketLeft);
        QTest::keyClick(&t.tab, Qt::Key_BracketLeft);
        QCOMPARE(t.brush()->brushRadius(), 0);
        QCOMPARE(t.eraser()->tolerance(), tolerance);
    }

    void strokeModeKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mode");
        QTest::newRow("-") << int(Qt::Key_Minus) << 1;
        QTest::newRow("_") << int(Qt::Key_Underscore) << 1;
        QTest::newRow("+") << int(Qt::Key_Plus) << 0;
        QTest::newRow("=") << int(Qt::Key_Equal) << 0;
    }
    // "+" and "=" click erase, "-" and "_" restore; the mode goes to both tools.
    void strokeModeKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mode);
        PanelTab t;
        t.chooseTool(QStringLiteral("lasso"));
        // Start from the other mode.
        QAbstractButton *other = t.panel()->strokeModeButton(1 - mode);
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        QCOMPARE(t.lasso()->strokeMode(), 1 - mode);
        QCOMPARE(t.brush()->strokeMode(), 1 - mode);
        QTest::keyClick(&t.tab, Qt::Key(key));
        QCOMPARE(t.lasso()->strokeMode(), mode);
        QCOMPARE(t.brush()->strokeMode(), mode);
        QVERIFY(t.panel()->strokeModeButton(mode)->isChecked());
        QVERIFY(!t.panel()->strokeModeButton(1 - mode)->isChecked());
    }

    // The stroke-mode row shows the active tool's mode when switching tools.
    void strokeModeButtonShowsTheActiveTool()
    {
        PanelTab t;
        t.lasso()->setStrokeMode(1);
        t.brush()->setStrokeMode(0);
        t.chooseTool(QStringLiteral("lasso"));
        QVERIFY(t.panel()->strokeModeButton(1)->isChecked());
        t.chooseTool(QStringLiteral("brush"));
        QVERIFY(t.panel()->strokeModeButton(0)->isChecked());
        t.chooseTool(QStringLiteral("lasso"));
        QVERIFY(t.panel()->strokeModeButton(1)->isChecked());
    }

    void optionGroupsByTool_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("strokeRow");
        QTest::addColumn<bool>("lasso");
        QTest::addColumn<bool>("eraser");
        QTest::addColumn<bool>("brush");
        QTest::newRow("lasso") << QStringLiteral("lasso") << true << true << false << false;
        QTest::newRow("magic eraser") << QStringLiteral("floodfill") << false << false << true << false;
        QTest::newRow("brush") << QStringLiteral("brush") << true << false << false << true;
    }
    void optionGroupsByTool()
    {
        QFETCH(QString, tool);
        QFETCH(bool, strokeRow);
        QFETCH(bool, lasso);
        QFETCH(bool, eraser);
        QFETCH(bool, brush);
        PanelTab t;
        // From another tool, so the tab click changes the tool.
        t.chooseTool(tool == QLatin1String("lasso") ? QStringLiteral("brush") : QStringLiteral("lasso"));
        t.chooseTool(tool);
        QCOMPARE(t.item()->filterItem()->id(), tool);
        QCOMPARE(t.shown("strokeModeRow"), strokeRow);
        QCOMPARE(t.shown("lassoOptions"), lasso);
        QCOMPARE(t.shown("magicEraserOptions"), eraser);
        QCOMPARE(t.shown("brushOptions"), brush);
    }

    // The tools are registered in the panel's order and the magic eraser is active
    // at start with only its options.
    void startState()
    {
        PanelTab t;
        QCOMPARE(t.item()->filterItem()->id(), QStringLiteral("floodfill"));
        QVERIFY(t.item()->filterItem(QStringLiteral("lasso")) == t.lasso());
        QVERIFY(t.item()->filterItem(QStringLiteral("brush")) == t.brush());
        QVERIFY(t.shown("magicEraserOptions"));
        QVERIFY(!t.shown("brushOptions"));
        QVERIFY(!t.shown("strokeModeRow"));
        auto *check = t.panel()->findChild<QCheckBox *>(QStringLiteral("closePathCheck"));
        QVERIFY(check && check->isChecked());
        QVERIFY(t.panel()->strokeModeButton(0)->isChecked());
    }
};

LV_TEST_CLASS(TstCutoutPanel)
#include "tst_cutoutpanel.moc"

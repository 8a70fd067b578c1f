#include "LvTest.h"

#include "MainProxyStyle.h"

#include <QComboBox>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

class TstMainProxyStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void popupRect_data()
    {
        QTest::addColumn<QRect>("base");
        QTest::addColumn<int>("needed");
        QTest::addColumn<QRect>("expected");
        const QRect o(10, 20, 100, 24);
        QTest::newRow("wider list grows to both sides") << QRect(0, 0, 100, 300) << 160 << QRect(-16, 21, 160, 24);
        QTest::newRow("odd difference truncates toward zero") << QRect(0, 0, 100, 300) << 103 << QRect(13, 21, 103, 24);
        QTest::newRow("everything fits") << QRect(0, 0, 100, 300) << 80 << QRect(14, 21, 100, 24);
        QTest::newRow("not a combo box") << QRect(0, 0, 100, 300) << 0 << QRect(14, 21, 100, 24);
    }
    void popupRect()
    {
        QFETCH(QRect, base);
        QFETCH(int, needed);
        QFETCH(QRect, expected);
        QCOMPARE(MainProxyStyle::popupRect(base, QRect(10, 20, 100, 24), needed, 24), expected);
    }

    void popupOfARealComboBoxFitsItsWidestItem()
    {
        MainProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QComboBox combo;
        combo.setStyle(&style);
        combo.resize(60, 24);
        combo.addItems({"a", QString(40, QLatin1Char('W'))});
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        const QRect popup = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo);
        QVERIFY(popup.width() > combo.fontMetrics().horizontalAdvance(QString(40, QLatin1Char('W'))));
        QCOMPARE(popup.top(), option.rect.top() + 1);
        QCOMPARE(popup.height(), 24);
        // Other parts of a combo box keep the base style's rectangles.
        QCOMPARE(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo),
                 style.baseStyle()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo));
    }

    void metricsAndHints()
    {
        MainProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(style.pixelMetric(QStyle::PM_TextCursorWidth), 2);
        QCOMPARE(style.styleHint(QStyle::SH_ComboBox_Popup), 0);
        QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
        QCOMPARE(style.styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 0);
        QCOMPARE(style.pixelMetric(QStyle::PM_ButtonMargin), style.baseStyle()->pixelMetric(QStyle::PM_ButtonMargin));
    }
};

LV_TEST_CLASS(TstMainProxyStyle)
#include "tst_mainproxystyle.moc"

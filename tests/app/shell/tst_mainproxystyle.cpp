/*
 * Checks MainProxyStyle over Fusion, first its popup arithmetic on plain rectangles and then what
 * real widgets show: combo lists, tool tips, the text cursor and button sizes. QWidget::setStyle()
 * does not take ownership, so each test that sets the style declares it before the widgets that
 * use it, and they are destroyed first.
 */
#include "LvTest.h"

#include "MainProxyStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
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
        // The list starts 4 right of the box and 1 below its top, so x is 10 + 4 = 14 and y is 20
        // + 1 = 21. Needing 160 against 100 moves it left by half the 60 extra: 14 - 30 = -16.
        QTest::newRow("wider list grows to both sides") << QRect(0, 0, 100, 300) << 160 << QRect(-16, 21, 160, 24);
        // Half of -3 is -1 in C++, giving 14 - 1 = 13; rounding down would give 12.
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
        // The option has no list of items, so the needed width can only come from the combo passed
        // along with it.
        option.initFrom(&combo);
        const QRect popup = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo);
        QVERIFY(popup.width() > combo.fontMetrics().horizontalAdvance(QString(40, QLatin1Char('W'))));
        QCOMPARE(popup.top(), option.rect.top() + 1);
        QCOMPARE(popup.height(), 24);
        // Other parts of a combo box keep the base style's rectangles.
        QCOMPARE(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo),
                 style.baseStyle()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo));
    }

    // The list of a combo box drops below it rather than opening over the box.
    void comboListDropsBelowTheBox()
    {
        MainProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QWidget window;
        window.resize(300, 300);
        auto *combo = new QComboBox(&window);
        combo->setStyle(&style);
        combo->setGeometry(20, 40, 120, 24);
        combo->addItems({"one", "two", "three"});
        // With the last item current, a list laid over the box to match that item would start well
        // above it, so the position check can tell the two apart.
        combo->setCurrentIndex(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QWidget *popup = combo->view()->window();
        QVERIFY(LvTest::waitFor([popup] { return popup->isVisible(); }));
        QVERIFY2(popup->geometry().top() >= combo->mapToGlobal(QPoint(0, combo->height())).y() - 1,
                 qPrintable(QString("%1 %2").arg(popup->geometry().top()).arg(combo->mapToGlobal(QPoint(0, 0)).y())));
        combo->hidePopup();
    }

    // Tool tips come up as soon as the pointer rests on a widget.
    void toolTipsComeAtOnce()
    {
        MainProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QWidget window;
        window.resize(200, 100);
        auto *label = new QLabel(QStringLiteral("hover"), &window);
        label->setStyle(&style);
        label->setGeometry(10, 10, 100, 30);
        label->setToolTip(QStringLiteral("at once"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseMove(label, QPoint(5, 5));
        // The base style waits 700 ms before it shows one.
        QVERIFY(LvTest::waitFor([] { return QToolTip::isVisible(); }, 300));
        QCOMPARE(QToolTip::text(), QStringLiteral("at once"));
        // The tip belongs to the whole application and could otherwise still be up in the next
        // test.
        QToolTip::hideText();
    }

    // The text cursor is two pixels wide; buttons keep the base style's size.
    void textCursorAndButtons()
    {
        MainProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QWidget window;
        auto *edit = new QLineEdit(&window);
        edit->setStyle(&style);
        edit->setGeometry(0, 0, 120, 28);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The field draws its cursor only while it has focus, which in turn needs an active
        // window.
        window.activateWindow();
        edit->setFocus();
        QVERIFY(LvTest::waitFor([edit] { return edit->hasFocus(); }));
        QImage image(edit->size(), QImage::Format_RGB32);
        edit->render(&image);
        // An empty field: inside its frame, the only ink is the cursor.
        const QRgb base = image.pixel(image.width() - 10, image.height() / 2);
        int columns = 0;
        for (int x = 2; x < image.width() - 2; ++x) {
            const QRgb p = image.pixel(x, image.height() / 2);
            // Asking for more than 100 grey levels of difference leaves out slight shading of the
            // background.
            if (qGray(p) < qGray(base) - 100)
                ++columns;
        }
        QCOMPARE(columns, 2);

        QPushButton proxied(QStringLiteral("Button"));
        proxied.setStyle(&style);
        QPushButton plain(QStringLiteral("Button"));
        // Both buttons have the same text, so a difference in size could only come from the style.
        plain.setStyle(style.baseStyle());
        QCOMPARE(proxied.sizeHint(), plain.sizeHint());
    }
};

LV_TEST_CLASS(TstMainProxyStyle)
#include "tst_mainproxystyle.moc"

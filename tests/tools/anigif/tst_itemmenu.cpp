// The time and effect menu of the frames: times shown in hundredths and given back
// rounded to the millisecond, one signal per change, the effect boxes set silently
// or clicked, the apply buttons, and the groups each mode shows.
#include "LvTest.h"

#include "AniGifListItemMenuWidget.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSignalSpy>

class TstItemMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void times_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("given");
        QTest::newRow("half a second") << 500 << "0.50" << 500;
        QTest::newRow("hundredths round, not truncate") << 2010 << "2.01" << 2010;
        QTest::newRow("more hundredths") << 4570 << "4.57" << 4570;
        QTest::newRow("thousandths drop") << 1234 << "1.23" << 1230;
        QTest::newRow("lowest") << 1 << "0.01" << 10;
        QTest::newRow("highest") << 60000 << "30.00" << 30000;
    }

    void times()
    {
        QFETCH(int, set);
        QFETCH(QString, shown);
        QFETCH(int, given);
        AniGifListItemMenuWidget menu(AniGifListItemMenuWidget::CellMode);
        // From a time the rows do not hold.
        menu.setTime(7770);
        QSignalSpy changes(&menu, &AniGifListItemMenuWidget::timeChanged);
        menu.setTime(set);
        auto *spin = qobject_cast<QDoubleSpinBox *>(menu.timeBox()->spinBoxWidget());
        QVERIFY(spin);
        QCOMPARE(spin->text(), shown);
        QCOMPARE(menu.time(), given);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toInt(), given);
        // The same time again changes nothing.
        menu.setTime(set);
        QCOMPARE(changes.count(), 1);
    }

    // Typing a time gives it rounded to the millisecond.
    void typedTime()
    {
        AniGifListItemMenuWidget menu(AniGifListItemMenuWidget::TimeMode);
        menu.show();
        QSignalSpy changes(&menu, &AniGifListItemMenuWidget::timeChanged);
        QAbstractSpinBox *spin = menu.timeBox()->spinBoxWidget();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("2.01"));
        QTest::keyClick(spin, Qt::Key_Return);
        QVERIFY(LvTest::waitFor([&] { return !changes.isEmpty() && changes.last().first().toInt() == 2010; }, 3000));
        QCOMPARE(menu.time(), 2010);
    }

    void effectModeButtons()
    {
        AniGifListItemMenuWidget menu(AniGifListItemMenuWidget::EffectMode);
        menu.show();
        QSignalSpy effects(&menu, &AniGifListItemMenuWidget::effectChanged);
        QSignalSpy applies(&menu, &AniGifListItemMenuWidget::applyButtonClicked);
        menu.setEffect(AniGifListItem::Effect(-1));
        QCOMPARE(menu.effect(), AniGifListItem::Effect(-1));
        for (QAbstractButton *box : menu.effectButtons()->buttons())
            QVERIFY(!box->isChecked());
        QVERIFY(!menu.applyToSelectedButton()->isEnabled());
        QVERIFY(!menu.applyToAllButton()->isEnabled());

        LvTest::clickCheckBox(LvTest::child<QCheckBox>(&menu, "effect5"));
        QCOMPARE(effects.count(), 1);
        QCOMPARE(effects.first().first().value<AniGifListItem::Effect>(), AniGifListItem::Fade);
        QCOMPARE(menu.effect(), AniGifListItem::Fade);
        QVERIFY(menu.applyToSelectedButton()->isEnabled());
        QVERIFY(menu.applyToAllButton()->isEnabled());
        // Clicking the checked box again reports it again.
        LvTest::clickCheckBox(LvTest::child<QCheckBox>(&menu, "effect5"));
        QCOMPARE(effects.count(), 2);

        QTest::mouseClick(menu.applyToAllButton(), Qt::LeftButton);
        QTest::mouseClick(menu.applyToSelectedButton(), Qt::LeftButton);
        QCOMPARE(applies.count(), 2);
        QCOMPARE(applies.at(0).first().toBool(), true);
        QCOMPARE(applies.at(1).first().toBool(), false);

        menu.setSelectedCount(0);
        QVERIFY(!menu.applyToSelectedButton()->isEnabled());
        QVERIFY(menu.applyToAllButton()->isEnabled());
        menu.setSelectedCount(2);
        QVERIFY(menu.applyToSelectedButton()->isEnabled());
    }

    void setEffectIsSilent()
    {
        AniGifListItemMenuWidget menu(AniGifListItemMenuWidget::CellMode);
        QSignalSpy effects(&menu, &AniGifListItemMenuWidget::effectChanged);
        menu.setEffect(AniGifListItem::SlideLeft);
        QCOMPARE(effects.count(), 0);
        QList<QString> checked;
        for (QAbstractButton *box : menu.effectButtons()->buttons())
            if (box->isChecked())
                checked << box->objectName();
        QCOMPARE(checked, QList<QString>{QStringLiteral("effect3")});
        QCOMPARE(LvTest::child<QCheckBox>(&menu, "effect3")->text(),
                 QCoreApplication::translate("QObject", "transitioneffect/slideleft"));
        // Another value moves the one check.
        menu.setEffect(AniGifListItem::Zoom);
        QVERIFY(!LvTest::child<QCheckBox>(&menu, "effect3")->isChecked());
        QVERIFY(LvTest::child<QCheckBox>(&menu, "effect6")->isChecked());
    }

    void deleteButton()
    {
        AniGifListItemMenuWidget menu(AniGifListItemMenuWidget::CellMode);
        menu.show();
        QSignalSpy deletes(&menu, &AniGifListItemMenuWidget::deleteButtonClicked);
        QTest::mouseClick(menu.deleteButton(), Qt::LeftButton);
        QCOMPARE(deletes.count(), 1);
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("effect");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("apply");
        QTest::newRow("cell") << 0 << true << true << true << false;
        QTest::newRow("time") << 1 << true << false << false << true;
        QTest::newRow("effect") << 2 << false << true << false << true;
    }

    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, time);
        QFETCH(bool, effect);
        QFETCH(bool, remove);
        QFETCH(bool, apply);
        AniGifListItemMenuWidget menu{AniGifListItemMenuWidget::Mode(mode)};
        menu.show();
        QCOMPARE(menu.timeGroup()->isVisible(), time);
        QCOMPARE(menu.effectGroup()->isVisible(), effect);
        QCOMPARE(menu.deleteButton()->isVisible(), remove);
        QCOMPARE(menu.applyRow()->isVisible(), apply);
        QCOMPARE(menu.effectButtons()->buttons().size(), 7);
    }
};

LV_TEST_CLASS(TstItemMenu)
#include "tst_itemmenu.moc"

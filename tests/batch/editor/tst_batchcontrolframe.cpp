// The recipe panel as the user meets it: its first state, the size rules enabling
// their fields, the crop group's mark, and edits gathered into one geometry change.
#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "CoIconButton.h"
#include "LvTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

class TstBatchControlFrame : public QObject
{
    Q_OBJECT

    static QStringList sizeFields()
    {
        return {"widthCombo", "heightCombo", "ratioCombo", "longerCombo", "shorterCombo", "boxWidthCombo",
                "boxHeightCombo"};
    }

private Q_SLOTS:
    void freshPanel()
    {
        BatchControlFrame panel(nullptr, nullptr);
        QVERIFY(LvTest::child<CoIconButton>(&panel, "cropSwitch")->isChecked());
        for (const char *name : {"marginLeft", "marginTop", "marginRight", "marginBottom"})
            QCOMPARE(LvTest::child<QSpinBox>(&panel, name)->value(), 0);
        QVERIFY(!panel.cropGroup()->isModified());
        QVERIFY(!panel.resizeGroup()->isModified());
        QVERIFY(LvTest::child<QRadioButton>(&panel, "originalRadio")->isChecked());
        QVERIFY(!LvTest::child<QCheckBox>(&panel, "noEnlargementCheck")->isEnabled());
        QVERIFY(!LvTest::child<QLabel>(&panel, "resampleLabel")->isEnabled());
        QVERIFY(!LvTest::child<QComboBox>(&panel, "interpolationCombo")->isEnabled());
        for (const QString &name : sizeFields())
            QVERIFY2(!panel.findChild<QComboBox *>(name)->isEnabled(), qPrintable(name));
        QVERIFY(!panel.isModified());
        QVERIFY(panel.filmPropertyList().isEmpty());
        QVERIFY(panel.lightPropertyList().isEmpty());
        QVERIFY(panel.curveList().isEmpty());
        QVERIFY(panel.filterList(0).isEmpty());
    }

    void widthEnablesItsFieldOnly()
    {
        BatchControlFrame panel(nullptr, nullptr);
        panel.show();
        auto *width = LvTest::child<QRadioButton>(&panel, "widthRadio");
        QTest::mouseClick(width, Qt::LeftButton, {}, QPoint(4, width->height() / 2));
        QVERIFY(width->isChecked());
        for (const QString &name : sizeFields())
            QCOMPARE(panel.findChild<QComboBox *>(name)->isEnabled(), name == "widthCombo");
        QVERIFY(LvTest::child<QCheckBox>(&panel, "noEnlargementCheck")->isEnabled());
        QVERIFY(LvTest::child<QLabel>(&panel, "resampleLabel")->isEnabled());
        QVERIFY(LvTest::child<QComboBox>(&panel, "interpolationCombo")->isEnabled());
        QVERIFY(panel.resizeGroup()->isModified());
    }

    void cropMarkFollowsTheSwitch()
    {
        BatchControlFrame panel(nullptr, nullptr);
        auto *crop = LvTest::child<CoIconButton>(&panel, "cropSwitch");
        crop->click();
        QVERIFY(!crop->isChecked());
        QVERIFY(!LvTest::child<QSpinBox>(&panel, "marginLeft")->isEnabled());
        // Programmatic while off: the value stays, the mark does not light up.
        auto *left = LvTest::child<QSpinBox>(&panel, "marginLeft");
        left->setValue(1);
        QVERIFY(!panel.cropGroup()->isModified());
        crop->click();
        QVERIFY(left->isEnabled());
        QCOMPARE(left->value(), 1);
        QVERIFY(panel.cropGroup()->isModified());
    }

    // Typing 120 gives one change one interval after the last key; "0" gives none.
    void typingGivesOneChange()
    {
        BatchControlFrame panel(nullptr, nullptr);
        const int interval = 150;
        panel.setRefreshInterval(interval);
        panel.show();
        QSignalSpy changes(&panel, &BatchControlFrame::geometryChanged);
        LvTest::child<QRadioButton>(&panel, "longerRadio")->click();
        QVERIFY(changes.wait(interval * 10));
        changes.clear();

        QLineEdit *edit = LvTest::child<QComboBox>(&panel, "longerCombo")->lineEdit();
        edit->selectAll();
        QElapsedTimer clock;
        clock.start();
        for (const char *key : {"1", "2", "0"}) {
            QTest::keyClicks(edit, QLatin1String(key));
            QTest::qWait(interval / 3);
        }
        const qint64 lastKey = clock.elapsed() - interval / 3;
        QCOMPARE(edit->text(), QString("120"));
        QCOMPARE(changes.count(), 0);
        QVERIFY(changes.wait(interval * 10));
        QVERIFY2(clock.elapsed() - lastKey >= interval - 20, qPrintable(QString::number(clock.elapsed() - lastKey)));
        QTest::qWait(interval * 2);
        QCOMPARE(changes.count(), 1);
        QVERIFY(panel.isModified());

        changes.clear();
        edit->selectAll();
        QTest::keyClicks(edit, "0");
        QTest::qWait(interval * 3);
        QCOMPARE(changes.count(), 0);
    }

    void clearModifiedResetsTheFlag()
    {
        BatchControlFrame panel(nullptr, nullptr);
        panel.setRefreshInterval(0);
        QSignalSpy changes(&panel, &BatchControlFrame::geometryChanged);
        LvTest::child<QSpinBox>(&panel, "marginTop")->setValue(3);
        QVERIFY(changes.wait(2000));
        QVERIFY(panel.isModified());
        panel.clearModified();
        QVERIFY(!panel.isModified());
        panel.runBatch();
        QCOMPARE(changes.count(), 2);
        QVERIFY(!panel.isModified());
    }
};

LV_TEST_CLASS(TstBatchControlFrame)
#include "tst_batchcontrolframe.moc"

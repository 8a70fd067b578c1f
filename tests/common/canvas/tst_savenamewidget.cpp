/*
 * Operates SaveNameWidget through its child controls, found by object name, and checks the example
 * line, the state of the controls and the SaveNameConfig that config() returns. A panel is usually
 * filled by initConfig() from a stored setting, then edited by clicks, typing or choose(). The
 * text comparisons need the English texts that initTestCase() loads. Tests that check the keyboard
 * focus place the panel in a window made active by showActive(), and refusal() answers the message
 * that a rejected input can bring up.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "SaveNameWidget.h"
#include "TestModal.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QWheelEvent>

namespace {

// Compared in full with the text of the message box, so it has to match the English resource word
// for word.
const QString kOverwriteText = QStringLiteral("In the photos' own folder the names must change, or the photos "
                                              "would be written over. Complete the name rule, or choose another "
                                              "folder.");

} // namespace

// The file naming panel, driven as a user drives it.
class TstSaveNameWidget : public QObject
{
    Q_OBJECT

    int mKeyCount = 0;

    // The prefix differs from the one in TstSaveName, so the two classes cannot meet in the same
    // stored setting.
    QString freshKey() { return QStringLiteral("NameWidget%1/Save").arg(++mKeyCount); }

    // The separator button with the caption.
    static QAbstractButton *separatorButton(QWidget *panel, const QString &caption)
    {
        // The buttons are told apart by their caption alone, so for the one without a separator
        // the caller passes the translated word.
        for (QAbstractButton *button : LvTest::child<QWidget>(panel, "separatorRow")->findChildren<QAbstractButton *>())
            if (button->text() == caption)
                return button;
        qFatal("no separator button %s", qPrintable(caption));
        return nullptr;
    }

    // Selects an entry by its data, not its caption. If it is missing, QVERIFY2 records the
    // failure but leaves only this helper, so the calling test goes on.
    static void choose(QWidget *panel, const char *combo, const QVariant &value)
    {
        auto *box = LvTest::child<QComboBox>(panel, combo);
        const int index = box->findData(value);
        QVERIFY2(index >= 0, combo);
        box->setCurrentIndex(index);
    }

    static QString example(QWidget *panel) { return LvTest::child<QLabel>(panel, "exampleLabel")->text(); }

    // Builds the whole expected line, label and arrow included. Not being a slot, this overload is
    // not run as a test, unlike the one without arguments.
    static QString exampleLine(const QString &result)
    {
        return QObject::tr("savename/example") + QString::fromUtf8(": example.jpg \u2794 ") + result;
    }

    // The check of the input, refused; what the message before the refusal said
    // (empty: none came).
    static QString refusal(SaveNameWidget *panel)
    {
        // Shared with the callback, so the text still exists if the callback outlives this call.
        auto told = std::make_shared<QString>();
        // Must be arranged before checkInput(), because a modal message keeps that call from
        // returning until its button is clicked.
        whenModal<QMessageBox>(
            [told](QMessageBox *box) {
                *told = box->text();
                box->button(QMessageBox::Ok)->click();
            },
            2000);
        // A word no message uses, so a comparison with the expected text fails visibly when the
        // input is accepted.
        if (panel->checkInput())
            return QStringLiteral("(accepted)");
        return *told;
    }

    // A window that can hold the keyboard focus.
    static void showActive(QWidget *window)
    {
        window->show();
        // A widget reports hasFocus() only in the active window, so the tests that look at the
        // focus need this first.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder must be known before load() looks for the language in it.
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
    }

    // The panel works without initConfig() and shows the unchanged sample name. The extension set
    // from outside replaces the one in the example.
    void exampleLine()
    {
        SaveNameWidget panel;
        QCOMPARE(example(&panel), exampleLine("example.jpg"));
        panel.setExampleExtension("png");
        QCOMPARE(example(&panel), exampleLine("example.png"));
    }

    void numberedNamesOnTheAdvancedPage()
    {
        SaveNameWidget panel;
        panel.initConfig(freshKey(), "batch_", "_batch");
        // Created after initConfig(), so the count covers the edits below and not the filling of
        // the panel.
        QSignalSpy changed(&panel, &SaveNameWidget::configChanged);
        LvTest::child<QAbstractButton>(&panel, "advancedTab")->click();
        QCOMPARE(LvTest::child<QStackedWidget>(&panel, "pages")->currentIndex(), 1);
        QCOMPARE(panel.config().mode, SaveNameConfig::Advanced);
        choose(&panel, "nameFormatCombo", "NS");
        separatorButton(&panel, "_")->click();
        LvTest::child<QSpinBox>(&panel, "startingNumberSpin")->setValue(1);
        choose(&panel, "digitsCombo", 3);
        QCOMPARE(example(&panel), exampleLine("example_001.jpg"));
        // The tab, the format, the separator and the digits each bring at least one signal. The
        // spin box is not counted on, since it already stands at 1 and setting the same value
        // changes nothing.
        QVERIFY(changed.count() >= 4);

        const SaveNameConfig config = panel.config();
        QCOMPARE(config.nameFormat, QStringLiteral("NS"));
        QCOMPARE(config.separator, QStringLiteral("_"));
        QCOMPARE(config.serialDigit, 3);
        QCOMPARE(config.runningSerialNumber, 1);
        // The name's own "5" is left alone, and the running number 1 follows in three digits.
        QCOMPARE(config.apply("IMG_5.JPG", "png", 0, 0), QStringLiteral("IMG_5_001.png"));

        // A starting number moves the example with it.
        LvTest::child<QSpinBox>(&panel, "startingNumberSpin")->setValue(42);
        QCOMPARE(example(&panel), exampleLine("example_042.jpg"));
        // Editing the starting number also resets the running one, otherwise the first name of a
        // batch would still use the old number.
        QCOMPARE(panel.config().runningSerialNumber, 42);

        // What the panel shows is what the owner saves and the next panel shows.
        panel.config().save();
        SaveNameWidget again;
        // A second panel with the same key reads what was just saved, and has to open on the
        // advanced page.
        again.initConfig(panel.config().configKey(), "batch_", "_batch");
        QVERIFY(LvTest::child<QAbstractButton>(&again, "advancedTab")->isChecked());
        QCOMPARE(LvTest::child<QStackedWidget>(&again, "pages")->currentIndex(), 1);
        QVERIFY(separatorButton(&again, "_")->isChecked());
        QCOMPARE(example(&again), exampleLine("example_042.jpg"));
    }

    void basicPageEdits()
    {
        SaveNameWidget panel;
        panel.initConfig(freshKey(), "batch_", "_batch");
        auto *suffixEdit = LvTest::child<QLineEdit>(&panel, "suffixEdit");
        // The original name is selected at first, so the field of another choice is locked until
        // its radio button is clicked.
        QVERIFY(!suffixEdit->isEnabled());
        LvTest::child<QRadioButton>(&panel, "suffixRadio")->click();
        QVERIFY(suffixEdit->isEnabled());
        QCOMPARE(suffixEdit->text(), QStringLiteral("_batch"));
        QCOMPARE(example(&panel), exampleLine("example_batch.jpg"));
        suffixEdit->clear();
        // Characters not allowed in a file name are dropped as they are typed, while the leading
        // blank stays: " v/2:*" becomes " v2".
        QTest::keyClicks(suffixEdit, " v/2:*");
        QCOMPARE(panel.config().basicSuffix, QStringLiteral(" v2"));
        QCOMPARE(example(&panel), exampleLine("example v2.jpg"));

        LvTest::child<QRadioButton>(&panel, "replaceRadio")->click();
        QVERIFY(!suffixEdit->isEnabled());
        // Case is ignored, so "AMP" is found in "example" and the result is "ex", "--" and "le".
        QTest::keyClicks(LvTest::child<QLineEdit>(&panel, "replaceFromEdit"), "AMP");
        QTest::keyClicks(LvTest::child<QLineEdit>(&panel, "replaceToEdit"), "--");
        QCOMPARE(example(&panel), exampleLine("ex--le.jpg"));
    }

    void forbiddingTheOriginalName()
    {
        QWidget window;
        auto *panel = new SaveNameWidget(&window);
        panel->initConfig(freshKey(), "batch_", "_batch");
        showActive(&window);
        auto *original = LvTest::child<QRadioButton>(panel, "originalRadio");
        auto *prefixEdit = LvTest::child<QLineEdit>(panel, "prefixEdit");
        QVERIFY(original->isChecked());
        // Emptied beforehand, so that the forced change to the prefix choice leaves a rule that
        // does not alter the name.
        prefixEdit->clear();

        panel->setOriginalEnabled(false);
        QVERIFY(LvTest::child<QRadioButton>(panel, "prefixRadio")->isChecked());
        QVERIFY(original->isHidden());
        QVERIFY(prefixEdit->isEnabled());
        QCOMPARE(panel->config().basicType, SaveNameConfig::Prefix);

        // Into the photos' own folder the unchanged name would write over them: the
        // example says it is refused, and the check says why before it refuses.
        QCOMPARE(example(panel), exampleLine("example.jpg") + " (the photo written over: not allowed)");
        QCOMPARE(refusal(panel), kOverwriteText);
        // The window manager gives the window back its focus once the message goes.
        showActive(&window);
        QCOMPARE(prefixEdit->text(), QStringLiteral("batch_"));
        // The refusal has put in the default prefix and selected it, so typing at once replaces
        // it.
        QCOMPARE(prefixEdit->selectedText(), QStringLiteral("batch_"));
        QVERIFY(prefixEdit->hasFocus());
        // The same check passes now, because the default prefix filled in by the refusal changes
        // the name.
        QVERIFY(panel->checkInput());
        QCOMPARE(panel->config().basicPrefix, QStringLiteral("batch_"));
        QCOMPARE(example(panel), exampleLine("batch_example.jpg"));

        panel->setOriginalEnabled(true);
        QVERIFY(!original->isHidden());
    }

    void checkInputOnEachPage()
    {
        QWidget window;
        auto *panel = new SaveNameWidget(&window);
        panel->initConfig(freshKey(), "batch_", "_batch");
        showActive(&window);

        // A replacement needs something to find; blanks count.
        LvTest::child<QRadioButton>(panel, "replaceRadio")->click();
        auto *from = LvTest::child<QLineEdit>(panel, "replaceFromEdit");
        // Called without refusal(), since no message is expected here; the panel only moves the
        // focus to the field to fill in.
        QVERIFY(!panel->checkInput());
        QVERIFY(from->hasFocus());
        // A blank is a valid text to search for, as file names can contain blanks. In the suffix
        // below, blanks alone count as empty.
        from->setText(" ");
        QVERIFY(panel->checkInput());

        // A blank suffix gets the default one.
        LvTest::child<QRadioButton>(panel, "suffixRadio")->click();
        LvTest::child<QLineEdit>(panel, "suffixEdit")->setText("  ");
        // Filling in the default does not make this check succeed. The user sees the new text
        // first and has to confirm again.
        QVERIFY(!panel->checkInput());
        QCOMPARE(LvTest::child<QLineEdit>(panel, "suffixEdit")->text(), QStringLiteral("_batch"));

        // The advanced page keeps the name only where the original name is allowed.
        LvTest::child<QAbstractButton>(panel, "advancedTab")->click();
        QVERIFY(panel->checkInput());
        panel->setOriginalEnabled(false);
        LvTest::child<QLineEdit>(panel, "advancedSuffixEdit")->setText("_done");
        auto *prefix = LvTest::child<QLineEdit>(panel, "advancedPrefixEdit");
        // A suffix alone is not accepted here: with the format N the check asks for a prefix, even
        // though "_done" is filled in.
        QCOMPARE(refusal(panel), kOverwriteText);
        // The window manager gives the window back its focus once the message goes.
        showActive(&window);
        QCOMPARE(prefix->text(), QStringLiteral("batch_"));
        QVERIFY(prefix->hasFocus());
        QVERIFY(panel->checkInput());
        prefix->clear();
        choose(panel, "nameFormatCombo", "ND");
        // The date in the format ND changes the name, so the empty prefix is accepted.
        QVERIFY(panel->checkInput());
    }

    // A separator without a button of its own is shown as "none" but kept in the rule. The first
    // edit reads the controls again, and "~" then gives way to the empty text on show.
    void unknownStoredSeparator()
    {
        const QString key = freshKey();
        CoConfig::setValue(key + ".SaveName", QVariantMap{{"mode", "advanced"}, {"nameFormat", "NS"}, {"separator", "~"}});
        SaveNameWidget panel;
        panel.initConfig(key, "batch_", "_batch");
        QVERIFY(separatorButton(&panel, QObject::tr("none"))->isChecked());
        QCOMPARE(panel.config().separator, QStringLiteral("~"));
        QTest::keyClicks(LvTest::child<QLineEdit>(&panel, "advancedSuffixEdit"), "x");
        QCOMPARE(panel.config().separator, QString());
        QCOMPARE(panel.config().suffix, QStringLiteral("x"));
    }

    void unknownStoredValuesShowTheFirstEntries()
    {
        const QString key = freshKey();
        CoConfig::setValue(key + ".SaveName", QVariantMap{{"mode", "advanced"}, {"nameFormat", "NQ"},
                                                          {"dateFormat", "DD/MM"}, {"serialDigit", "0"}});
        SaveNameWidget panel;
        panel.initConfig(key, QString(), QString());
        QCOMPARE(LvTest::child<QComboBox>(&panel, "nameFormatCombo")->currentData().toString(), QStringLiteral("N"));
        // The combo box shows its first entry, yet the stored letters stay in the rule as long as
        // nothing is edited.
        QCOMPARE(panel.config().nameFormat, QStringLiteral("NQ"));
        // The slash is removed while restoring, so "DD/MM" arrives as "DDMM" even though the panel
        // has no such entry.
        QCOMPARE(panel.config().dateFormat, QStringLiteral("DDMM"));
    }

    // The letters decide what can be edited: the separator needs at least two of them, D enables
    // the date layout and its source, T the time layout, and S the number and its digits.
    void enablingRulesPerFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("dateType");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("number");
        QTest::newRow("N") << "N" << false << false << false << false << false;
        QTest::newRow("S") << "S" << false << false << false << false << true;
        QTest::newRow("NS") << "NS" << true << false << false << false << true;
        QTest::newRow("ND") << "ND" << true << true << true << false << false;
        QTest::newRow("NDT") << "NDT" << true << true << true << true << false;
        QTest::newRow("SDT") << "SDT" << true << true << true << true << true;
        QTest::newRow("DTN") << "DTN" << true << true << true << true << false;
        QTest::newRow("DT") << "DT" << true << true << true << true << false;
    }

    void enablingRulesPerFormat()
    {
        QFETCH(QString, format);
        SaveNameWidget panel;
        LvTest::child<QAbstractButton>(&panel, "advancedTab")->click();
        // From another format, so that each row sees a change.
        choose(&panel, "nameFormatCombo", format == "SDT" ? "N" : "SDT");
        choose(&panel, "nameFormatCombo", format);
        QTEST(LvTest::child<QWidget>(&panel, "separatorRow")->isEnabled(), "separator");
        QTEST(LvTest::child<QWidget>(&panel, "dateFormatCombo")->isEnabled(), "date");
        QTEST(LvTest::child<QWidget>(&panel, "dateTypeCombo")->isEnabled(), "dateType");
        QTEST(LvTest::child<QWidget>(&panel, "timeFormatCombo")->isEnabled(), "time");
        QTEST(LvTest::child<QWidget>(&panel, "startingNumberSpin")->isEnabled(), "number");
        QTEST(LvTest::child<QWidget>(&panel, "digitsCombo")->isEnabled(), "number");
    }

    void wheelChangesNoValue()
    {
        SaveNameWidget panel;
        LvTest::child<QAbstractButton>(&panel, "advancedTab")->click();
        choose(&panel, "nameFormatCombo", "NS");
        choose(&panel, "digitsCombo", 2);
        const QString before = example(&panel);
        for (const char *name : {"nameFormatCombo", "digitsCombo", "startingNumberSpin", "dateTypeCombo"}) {
            auto *control = LvTest::child<QWidget>(&panel, name);
            // Both directions are tried, because a value at the end of its range could move only
            // one way and would hide a reaction.
            for (int delta : {-120, 120}) {
                const QPoint pos(5, 5);
                QWheelEvent turn(pos, control->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
                // The event goes straight to the control, as if the pointer were over it while the
                // panel scrolls.
                QApplication::sendEvent(control, &turn);
            }
        }
        QCOMPARE(example(&panel), before);
        QCOMPARE(panel.config().nameFormat, QStringLiteral("NS"));
        QCOMPARE(panel.config().serialDigit, 2);
        QCOMPARE(panel.config().serialNumber, 1);
    }

    void dateTypeAndLayoutsReachTheOption()
    {
        SaveNameWidget panel;
        LvTest::child<QAbstractButton>(&panel, "advancedTab")->click();
        choose(&panel, "nameFormatCombo", "DT");
        // The entry's data is the number of the enumeration value, hence the conversion to int for
        // the search.
        choose(&panel, "dateTypeCombo", int(SaveNameConfig::Exif));
        choose(&panel, "dateFormatCombo", "YYYY.MM.DD");
        choose(&panel, "timeFormatCombo", "HH-MM-SS");
        const SaveNameConfig config = panel.config();
        QCOMPARE(config.dateType, SaveNameConfig::Exif);
        QCOMPARE(config.dateFormat, QStringLiteral("YYYY.MM.DD"));
        QCOMPARE(config.timeFormat, QStringLiteral("HH-MM-SS"));
        // Read as local time and written as local time, so the expected name holds in whatever
        // zone the test runs.
        const qint64 time = QDateTime(QDate(2022, 7, 1), QTime(9, 8, 7)).toSecsSinceEpoch();
        // The capture time is the last argument, and the file time of 0 shows that the date comes
        // from it. The default "-" joins date and time.
        QCOMPARE(config.apply("a.jpg", QString(), 0, time), QStringLiteral("2022.07.01-09-08-07.jpg"));
    }
};

LV_TEST_CLASS(TstSaveNameWidget)
#include "tst_savenamewidget.moc"

/*
 * Runs the capture-time dialog on small photos written for each test and checks what it lists,
 * previews and hands back. A test writes its photos, then enters the dialog's exec through a
 * helper that has first arranged a callback; the callback works the controls once loading is over
 * and must end the dialog, or exec does not return. What the callback sees goes into the test's
 * local variables, and most of it is compared after exec is back. In the dialog's model, column 1
 * holds the original times and column 2 the new ones.
 */
#include "LvTest.h"

#include "CoWaitingWidget.h"
#include "MetaFixture.h"
#include "MetaTimeEditDialog.h"
#include "MetaTimeEditItemModel.h"
#include "TestModal.h"
#include "ZoneScope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTranslator>

using MetaFixture::utcTime;

namespace {

// Turns "2024-05-01 10:00:00" into "2024:05:01 10:00:00", the form Exif stores. Works on a copy,
// as replace changes the string it is called on.
QString exifForm(const QString &text)
{
    return QString(text).replace(QLatin1Char('-'), QLatin1Char(':'));
}

// Gives the interval pattern a form in which number and unit key can be read.
class IntervalTranslator : public QTranslator
{
public:
    // With the pattern "%1 %2" an interval part reads like "30 date/intervalminutes". For other
    // texts the null string makes Qt fall back to the source text, so the tests can compare plain
    // keys.
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return qstrcmp(source, "date/intervalfmt") == 0 ? QStringLiteral("%1 %2") : QString();
    }
    // No file is loaded into this translator, so the base class would call it empty, and Qt does
    // not announce a language change for an empty one.
    bool isEmpty() const override { return false; }
};

QStringList column(MetaTimeEditDialog *dialog, int c)
{
    QStringList texts;
    for (int r = 0; r < dialog->model()->rowCount(); ++r)
        texts << dialog->model()->index(r, c).data().toString();
    return texts;
}

// Found by its role, since its text differs between one file and several.
QPushButton *okButton(MetaTimeEditDialog *dialog)
{
    return dialog->buttonBox()->button(QDialogButtonBox::Ok);
}

template<typename T> T *child(MetaTimeEditDialog *dialog, const char *name)
{
    return LvTest::child<T>(dialog, name);
}

// A click on the box or circle of a check box or radio button, where it reacts
// (its text may end well before the middle of the widget).
void clickIndicator(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Runs the dialog on the files; act runs once it has loaded and must end it.
int runLoaded(MetaTimeEditDialog *dialog, const QList<QString> &files, std::function<void(MetaTimeEditDialog *)> act,
              bool *loaded)
{
    // Arranged before exec, which blocks. act runs even when the wait timed out, so that the
    // dialog still gets ended; the caller must therefore check loaded itself.
    whenModal<MetaTimeEditDialog>([act, loaded](MetaTimeEditDialog *d) {
        *loaded = LvTest::waitFor([d] { return !d->isLoading(); }, 10000);
        act(d);
    });
    return dialog->exec(files);
}

// Gives the paths in the order of the times, or an empty list when a photo cannot be written. An
// empty time makes a photo without a capture time.
QList<QString> photos(QTemporaryDir &holder, const QStringList &times)
{
    QList<MetaFixture::Fields> fields;
    // Filled by position: artist, rating, capture time, GPS.
    for (const QString &time : times)
        fields.append({{}, {}, time.isEmpty() ? QString() : exifForm(time), false});
    return MetaFixture::write(LvTest::newTempDir(holder), fields);
}

} // namespace

class TestCaptureTimeDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneFile()
    {
        QTemporaryDir holder;
        const QList<QString> files = photos(holder, {"2024-05-01 10:00:00"});
        MetaTimeEditDialog dialog;
        // Each flag starts as the opposite of what is expected, so a callback that never ran
        // cannot pass.
        bool loaded = false, singleShown = false, multiShown = true, okBefore = true, okAfter = false;
        QString okText;
        const int result = runLoaded(&dialog, files, [&](MetaTimeEditDialog *d) {
            singleShown = child<QWidget>(d, "singlePanel")->isVisible();
            multiShown = child<QWidget>(d, "multiPanel")->isVisible();
            okText = okButton(d)->text();
            okBefore = okButton(d)->isEnabled();
            auto *corrected = child<QDateTimeEdit>(d, "singleCorrected");
            QCOMPARE(corrected->dateTime(), utcTime("2024-05-01 10:00:00"));
            corrected->setFocus();
            // Steps whichever section of the editor is current, so the check at the end asks only
            // that the time has changed.
            QTest::keyClick(corrected, Qt::Key_Up);
            okAfter = okButton(d)->isEnabled();
            QTest::mouseClick(okButton(d), Qt::LeftButton);
        }, &loaded);
        QVERIFY(loaded);
        QCOMPARE(result, 1);
        QVERIFY(singleShown);
        QVERIFY(!multiShown);
        QCOMPARE(okText, QStringLiteral("apply"));
        QVERIFY(!okBefore);
        QVERIFY(okAfter);
        QList<QString> paths;
        QList<QVariant> times;
        dialog.resultList(paths, times);
        QCOMPARE(paths, files);
        QVERIFY(times.first().toDateTime() != utcTime("2024-05-01 10:00:00"));
    }

    void shiftAndSetSeveral()
    {
        IntervalTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QTemporaryDir holder;
        const QList<QString> files =
            photos(holder, {"2024-05-01 10:00:00", "2024-05-01 10:05:00", "2024-05-01 09:00:00"});
        MetaTimeEditDialog dialog;
        bool loaded = false;
        QString okText;
        QStringList shifted, shiftText, backText, stepped, alike, shiftedAgain;
        QList<qint64> gaps;
        bool setPanelGreyed = false, okAfterShift = false;
        runLoaded(&dialog, files, [&](MetaTimeEditDialog *d) {
            okText = okButton(d)->text();
            auto *corrected = child<QDateTimeEdit>(d, "shiftCorrected");
            // The editor corrects the first photo and its difference moves them all: 10:00 to
            // 11:30 is an hour and a half, so 10:05 becomes 11:35 and 09:00 becomes 10:30.
            corrected->setDateTime(utcTime("2024-05-01 11:30:00"));
            shifted = column(d, 2);
            shiftText << child<QLabel>(d, "shiftLabel")->text();
            okAfterShift = okButton(d)->isEnabled();
            // Measured from the original 10:00 again, not from the 11:30 set before: the shift is
            // minus an hour and a half, not minus three hours.
            corrected->setDateTime(utcTime("2024-05-01 08:30:00"));
            backText << child<QLabel>(d, "shiftLabel")->text();

            clickIndicator(child<QRadioButton>(d, "setChoice"));
            child<QDateTimeEdit>(d, "setEditor")->setDateTime(utcTime("2020-05-01 12:00:00"));
            clickIndicator(child<QCheckBox>(d, "intervalSwitch"));
            auto *count = child<QSpinBox>(d, "intervalCount");
            count->setValue(2);
            // Entry 1 is minutes: with a count of 2 the photos get 12:00, 12:02 and 12:04.
            child<QComboBox>(d, "intervalUnit")->setCurrentIndex(1);
            stepped = column(d, 2);
            count->setValue(30);
            // Entry 3 is days. Thirty of them are 30 x 86,400,000 = 2,592,000,000 ms, more than a
            // signed 32-bit number holds, so a step reckoned in int would overflow.
            child<QComboBox>(d, "intervalUnit")->setCurrentIndex(3);
            const auto list = d->model()->toList();
            for (int i = 1; i < list.size(); ++i)
                gaps << list.at(i - 1).second.msecsTo(list.at(i).second);
            // Switches the interval off again, which gives all photos the same time.
            clickIndicator(child<QCheckBox>(d, "intervalSwitch"));
            alike = column(d, 2);

            // Going back to shifting must bring back the last correction, 08:30, worked out from
            // the originals and not from the times set in between.
            clickIndicator(child<QRadioButton>(d, "shiftChoice"));
            shiftedAgain = column(d, 2);
            setPanelGreyed = !child<QWidget>(d, "setPanel")->isEnabled();
            d->reject();
        }, &loaded);
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(loaded);
        QCOMPARE(okText, QStringLiteral("applyall"));
        QCOMPARE(shifted, (QStringList{"2024-05-01 11:30:00", "2024-05-01 11:35:00", "2024-05-01 10:30:00"}));
        QVERIFY(okAfterShift);
        QCOMPARE(shiftText, QStringList{"0 date/intervaldays, 1 date/intervalhour, 30 date/intervalminutes, "
                                        "0 date/intervalseconds"});
        // Each part that is not zero carries the minus sign itself; zero days and seconds stay
        // plain.
        QCOMPARE(backText, QStringList{"0 date/intervaldays, -1 date/intervalhour, -30 date/intervalminutes, "
                                       "0 date/intervalseconds"});
        QCOMPARE(stepped, (QStringList{"2020-05-01 12:00:00", "2020-05-01 12:02:00", "2020-05-01 12:04:00"}));
        QCOMPARE(gaps, (QList<qint64>{2592000000LL, 2592000000LL}));
        QCOMPARE(alike, (QStringList{"2020-05-01 12:00:00", "2020-05-01 12:00:00", "2020-05-01 12:00:00"}));
        QCOMPARE(shiftedAgain, (QStringList{"2024-05-01 08:30:00", "2024-05-01 08:35:00", "2024-05-01 07:30:00"}));
        QVERIFY(setPanelGreyed);
    }

    void escapeAndCloseDoNothingWhileLoading()
    {
        QTemporaryDir holder;
        const QList<QString> files = photos(holder, {"2024-05-01 10:00:00", "2024-05-01 10:05:00"});
        MetaTimeEditDialog dialog;
        MetaFixture::checkHeldLoad(&dialog, files);
    }

    void fileWithoutCaptureTimeListsItsModificationTime()
    {
        QTemporaryDir holder;
        const QList<QString> files = photos(holder, {"2024-05-01 10:00:00", ""});
        // Set as local time and expected in the list with the same digits. Shown as UTC it would
        // differ: 08:30:15 in Berlin's summer is 06:30:15 UTC.
        const QDateTime modified(QDate(2019, 7, 4), QTime(8, 30, 15), Qt::LocalTime);
        QFile file(files.at(1));
        // The file time can only be set on an open file. ReadWrite does not cut the photo's
        // contents, and the file is closed again before the dialog reads it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        MetaTimeEditDialog dialog;
        bool loaded = false;
        QStringList originals;
        runLoaded(&dialog, files, [&](MetaTimeEditDialog *d) {
            originals = column(d, 1);
            d->reject();
        }, &loaded);
        QVERIFY(loaded);
        QCOMPARE(originals, (QStringList{"2024-05-01 10:00:00", "2019-07-04 08:30:15"}));
    }

    // Capture times are wall-clock readings: the same in every zone, also on the
    // days the local clock skips an hour (or half an hour).
    void timesIgnoreTheLocalZone_data()
    {
        // Each row is a zone and the day its clock springs forward at 02:00, to 03:00 or, on Lord
        // Howe, to 02:30. A reading of 02:15 is thus skipped in all three.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin") << QDate(2024, 3, 31);
        QTest::newRow("America/New_York") << QByteArray("America/New_York") << QDate(2024, 3, 10);
        QTest::newRow("Australia/Lord_Howe") << QByteArray("Australia/Lord_Howe") << QDate(2024, 10, 6);
    }

    void timesIgnoreTheLocalZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        // Needs its name: an unnamed object would be gone at the end of this statement, before the
        // dialog runs.
        const ZoneScope inZone(zone.constData());
        // Qt reports a skipped time as invalid or moves it to another reading. If 02:15 comes back
        // unchanged, the zone has no gap here and the test would prove nothing.
        QVERIFY2(!QDateTime(day, QTime(2, 15), Qt::LocalTime).isValid()
                     || QDateTime(day, QTime(2, 15), Qt::LocalTime).time() != QTime(2, 15),
                 "02:15 exists on this machine's clock for the zone; the zone data is missing");
        const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
        const QString before = day.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString after = day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        QTemporaryDir holder;
        const QList<QString> files =
            photos(holder, {d + " 04:00:00", d + " 01:30:00", d + " 02:15:00"});
        MetaTimeEditDialog dialog;
        bool loaded = false;
        QStringList originals, shifted, stepped;
        const int result = runLoaded(&dialog, files, [&](MetaTimeEditDialog *dlg) {
            originals = column(dlg, 1);
            // One hour on for all. 01:30 must become 02:30 even where that reading is skipped;
            // reckoned on Berlin's clock it would come out as 03:30.
            child<QDateTimeEdit>(dlg, "shiftCorrected")->setDateTime(utcTime(d + " 05:00:00"));
            shifted = column(dlg, 2);
            clickIndicator(child<QRadioButton>(dlg, "setChoice"));
            // Starts a day early so that the daily steps cross the clock change. The readings must
            // stay at noon, where adding 24 hours on Berlin's clock would give 13:00.
            child<QDateTimeEdit>(dlg, "setEditor")->setDateTime(utcTime(before + " 12:00:00"));
            clickIndicator(child<QCheckBox>(dlg, "intervalSwitch"));
            child<QComboBox>(dlg, "intervalUnit")->setCurrentIndex(3);
            stepped = column(dlg, 2);
            QTest::mouseClick(okButton(dlg), Qt::LeftButton);
        }, &loaded);
        QVERIFY(loaded);
        QCOMPARE(result, 1);
        QCOMPARE(originals, (QStringList{d + " 04:00:00", d + " 01:30:00", d + " 02:15:00"}));
        QCOMPARE(shifted, (QStringList{d + " 05:00:00", d + " 02:30:00", d + " 03:15:00"}));
        // The steps follow the order of the files, not of their times: the 04:00 photo comes first
        // and gets the earliest day.
        const QStringList expected{before + " 12:00:00", d + " 12:00:00", after + " 12:00:00"};
        QCOMPARE(stepped, expected);
        QList<QString> paths;
        QList<QVariant> times;
        dialog.resultList(paths, times);
        QCOMPARE(paths, files);
        QStringList written;
        for (const QVariant &time : times) {
            // The text compared below does not show the zone, so a local time with the same digits
            // would pass without this check.
            QCOMPARE(time.toDateTime().timeSpec(), Qt::UTC);
            written << time.toDateTime().toString(MetaFixture::TimeFormat);
        }
        QCOMPARE(written, expected);
    }
};

LV_TEST_CLASS(TestCaptureTimeDialog)
#include "tst_capturetimedialog.moc"

/*
 * Exercises the log behind CoSettings::addLog and getLogs: the exact form of a line, and that
 * lines added by eight threads at once never mix. Both tests work on one shared log. The first
 * expects it to be empty and so has to run first, while the second counts from whatever is already
 * there.
 */
#include "LvTest.h"

#include "CoSettings.h"

#include <QRegularExpression>
#include <QThread>

class TstSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logLines()
    {
        QCOMPARE(CoSettings::getLogs(), QString());
        CoSettings::addLog("MainApplication", "start");
        CoSettings::addLog("", "no tag");
        const QStringList lines = CoSettings::getLogs().split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(2).isEmpty()); // each line ends in a line feed
        const QRegularExpression form("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d (.*)$");
        QVERIFY(form.match(lines.at(0)).hasMatch());
        QCOMPARE(form.match(lines.at(0)).captured(1), QStringLiteral("MainApplication start"));
        // An empty tag still leaves the separating space, so the captured text begins with one.
        QCOMPARE(form.match(lines.at(1)).captured(1), QStringLiteral(" no tag"));
    }

    void linesFromManyThreadsStayWhole()
    {
        const int before = CoSettings::getLogs().count('\n');
        QList<QThread *> threads;
        for (int t = 0; t < 8; ++t) {
            threads.append(QThread::create([t] {
                for (int i = 0; i < 200; ++i)
                    CoSettings::addLog(QStringLiteral("T%1").arg(t), QStringLiteral("line %1").arg(i));
            }));
            threads.last()->start();
        }
        for (QThread *th : threads) {
            th->wait();
            delete th;
        }
        const QStringList lines = CoSettings::getLogs().split('\n', Qt::SkipEmptyParts);
        // 8 threads times 200 lines give the 1600. A line torn by another thread would fail the
        // pattern below.
        QCOMPARE(lines.size(), before + 1600);
        const QRegularExpression form("^\\S+ T\\d line \\d+$");
        for (int i = before; i < lines.size(); ++i)
            QVERIFY2(form.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
    }
};

LV_TEST_CLASS(TstSettings)
#include "tst_settings.moc"

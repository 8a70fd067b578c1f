// The printing flow: the pages of a job's range, the progress label, PDF jobs
// painted page by page on the print thread, aborts after the current page, Escape
// ignored, a printer that cannot be opened, and the printer choice of print().
#include "PrintFixture.h"
#include "TestModal.h"

#include "PrintAction.h"
#include "PrintDialog.h"

#include <QAbstractButton>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QPainter>
#include <QPrinterInfo>
#include <QSemaphore>
#include <QTest>
#include <QThread>

using namespace PrintFixture;

namespace {

// Colours far enough apart that a page painted twice or in the wrong order shows in the rendered
// PDF.
const QRgb kPageColours[] = {qRgb(220, 30, 30), qRgb(30, 170, 40), qRgb(40, 60, 220), qRgb(230, 200, 20),
                             qRgb(160, 40, 170)};

// Page numbers start at 1: page 1 takes entry 0, page 5 entry 4, and page 6 would start over with
// entry 0.
QRgb flowPageColour(int page)
{
    return kPageColours[(page - 1) % 5];
}

// Paints each page's colour over the right half of the printable area, notes the
// pages, the thread and the label the dialog shows when the job starts; holdPage
// waits on a semaphore inside that page until released.
class FlowTestAction : public PrintAction
{
public:
    explicit FlowTestAction(int count) : mCount(count) {}

    int pageCount() const override { return mCount; }
    // Keeps the values announced before the job, so a test can compare them with what printPage()
    // is given for each page.
    void preparePrint(int dpi, const QRect &paintRect) override
    {
        preparedDpi = dpi;
        preparedRect = paintRect;
    }
    void printStarted() override
    {
        // Reads the label at the very start of the job, before later progress overwrites it.
        // Without a dialog, as in the tests that call PrintDialog::print(), the text stays empty.
        ++started;
        if (dialog)
            startLabel = LvTest::child<QLabel>(dialog, "progressLabel")->text();
    }
    void printFinished() override { ++finished; }
    // Runs on the print thread while the test may read from the GUI thread, so the lists are
    // filled under the mutex. The lock ends before the wait below; held any longer, it would block
    // pagesPainted() for as long as the page is held.
    void printPage(QPainter *painter, int page, int dpi, const QRect &paintRect) override
    {
        {
            QMutexLocker lock(&mutex);
            pages << page;
            threads << QThread::currentThread();
            rects << paintRect;
            dpis << dpi;
        }
        // The flag is set before the wait, so the GUI thread can see that the page has begun. One
        // release() lets the page go on; without it the print thread would wait for ever.
        if (page == holdPage) {
            inHeldPage.storeRelease(1);
            release.acquire();
        }
        // The right half is the width less the left half, so an odd width loses no column: 269
        // gives a start of 134 and a width of 135.
        painter->fillRect(QRect(paintRect.width() / 2, 0, paintRect.width() - paintRect.width() / 2,
                                paintRect.height()),
                          QColor(flowPageColour(page)));
    }

    // Returns a copy made under the lock, so the caller can use it while the job goes on.
    QList<int> pagesPainted()
    {
        QMutexLocker lock(&mutex);
        return pages;
    }

    int mCount;
    // Set by tests that run their own dialog, and not owned here.
    QWidget *dialog = nullptr;
    // Page numbers start at 1, so -1 holds no page.
    int holdPage = -1;
    QAtomicInt inHeldPage;
    QSemaphore release;
    QMutex mutex;
    QList<int> pages;
    // Compared with the current thread and never dereferenced, so it does not matter that a thread
    // may have ended.
    QList<QThread *> threads;
    QList<QRect> rects;
    QList<int> dpis;
    int preparedDpi = 0;
    QRect preparedRect;
    int started = 0;
    int finished = 0;
    QString startLabel;
};

// Printers print() is offered: an optional default and named ones, each usable or
// not; the confirmation notes the printer it was asked about and answers accept.
class FlowPrinterSource : public PrintPrinterSource
{
public:
    // A null pointer stands for a system without a default printer.
    QPrinter *createDefaultPrinter() override { return hasDefault ? make(QStringLiteral("default")) : nullptr; }
    QStringList printerNames() override { return names; }
    QPrinter *createPrinter(const QString &name) override { return make(name); }
    // Goes by the name make() noted for the printer, so a row of test data can rule out "default"
    // or "a" by name.
    bool isUsable(const QPrinter *printer) override { return !unusable.contains(made.value(printer)); }
    bool confirm(QPrinter *printer, QWidget *) override
    {
        confirmed << made.value(printer);
        return accept;
    }

    // Each printer writes to a PDF named after itself, so the file that appears tells which
    // printer the job went to. The caller gets the printer; the pointer stays in the table as a
    // key, and a later printer at the same address replaces the entry.
    QPrinter *make(const QString &name)
    {
        auto *printer = new QPrinter(QPrinter::HighResolution);
        setUpPdfPrinter(*printer, pdfDir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        made.insert(printer, name);
        return printer;
    }

    QString pdfDir;
    bool hasDefault = false;
    bool accept = true;
    QStringList names;
    QStringList unusable;
    QStringList confirmed;
    QHash<const QPrinter *, QString> made;
};

class TstPrintFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    // Counts up over the tests and their data rows, which gives each job a PDF or folder name of
    // its own.
    int mJob = 0;

    QString nextPdf() { return mDir + QStringLiteral("/job%1.pdf").arg(++mJob); }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
    }

    // A bound of 0 means that it is not set. The other values are pulled into the pages that
    // exist, and an end below the start becomes the start, which also covers an end of 0 after a
    // start of 3.
    void pageRange_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("no range") << 5 << 0 << 0 << 1 << 5;
        QTest::newRow("end beyond the count") << 5 << 3 << 10 << 3 << 5;
        QTest::newRow("start beyond the count") << 5 << 7 << 9 << 5 << 5;
        QTest::newRow("end below the start") << 5 << 4 << 2 << 4 << 4;
        QTest::newRow("end 0, start above 0") << 5 << 3 << 0 << 3 << 3;
        QTest::newRow("start 0, end inside") << 5 << 0 << 2 << 1 << 2;
        // Without pages the range is 1 to 0, so a loop from first to last does not run.
        QTest::newRow("no pages") << 0 << 0 << 0 << 1 << 0;
    }
    void pageRange()
    {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(int, to);
        // No row expects -7, so a result that pageRange() fails to write is noticed.
        int first = -7, last = -7;
        PrintDialog::pageRange(count, from, to, &first, &last);
        QTEST(first, "first");
        QTEST(last, "last");
    }

    void pdfJobPaintsEveryPageOnThePrintThread()
    {
        const QString pdf = nextPdf();
        QPrinter printer(QPrinter::HighResolution);
        setUpPdfPrinter(printer, pdf);
        FlowTestAction action(3);
        PrintDialog dialog;
        action.dialog = &dialog;
        // exec() comes back after the job has ended and returns true for a job that was neither
        // aborted nor failed.
        QVERIFY(dialog.exec(&printer, &action));
        QCOMPARE(action.startLabel, QStringLiteral("0/3"));
        QCOMPARE(LvTest::child<QLabel>(&dialog, "progressLabel")->text(), QStringLiteral("3/3"));
        QCOMPARE(action.pagesPainted(), QList<int>({1, 2, 3}));
        QCOMPARE(action.started, 1);
        QCOMPARE(action.finished, 1);
        // The printable area of A6 (105 x 148 mm) less 5 mm margins at 72 dpi.
        const QRect area(0, 0, qRound(95 / 25.4 * 72), qRound(138 / 25.4 * 72));
        // One unit of tolerance allows for margins that are rounded on the way to the printer.
        QVERIFY2(qAbs(action.preparedRect.width() - area.width()) <= 1 &&
                     qAbs(action.preparedRect.height() - area.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(action.preparedRect.width()).arg(action.preparedRect.height())));
        // The page is painted in coordinates that start at the corner of the printable area, not
        // at that of the paper.
        QCOMPARE(action.preparedRect.topLeft(), QPoint(0, 0));
        // The job works at 72 dpi although the printer was made with high resolution.
        QCOMPARE(action.preparedDpi, 72);
        // The lists are read without the lock here, because the job has ended and nothing adds to
        // them any more.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(action.threads.at(i) != QThread::currentThread());
            QCOMPARE(action.rects.at(i), action.preparedRect);
            QCOMPARE(action.dpis.at(i), 72);
        }

        const QList<QImage> pages = renderPdf(pdf, 36);
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QImage &page = pages.at(i);
            // Right half of the printable area in the page's colour, left half white.
            const QPoint painted(page.width() * 3 / 4, page.height() / 2);
            const QPoint blank(page.width() / 4, page.height() / 2);
            QVERIFY2(near(page.pixel(painted), flowPageColour(i + 1)), qPrintable(QString::number(i)));
            QVERIFY(near(page.pixel(blank), qRgb(255, 255, 255)));
            // The margin above the printable area stays white.
            QVERIFY(near(page.pixel(painted.x(), 1), qRgb(255, 255, 255)));
        }
    }

    void rangeOfTheJob()
    {
        const QString pdf = nextPdf();
        QPrinter printer(QPrinter::HighResolution);
        setUpPdfPrinter(printer, pdf);
        // The end lies beyond the five pages, so the job prints pages 3 to 5.
        printer.setFromTo(3, 10);
        FlowTestAction action(5);
        PrintDialog dialog;
        action.dialog = &dialog;
        QVERIFY(dialog.exec(&printer, &action));
        // The label counts the pages of the job, three here, and not the page numbers of the
        // document.
        QCOMPARE(action.startLabel, QStringLiteral("0/3"));
        QCOMPARE(LvTest::child<QLabel>(&dialog, "progressLabel")->text(), QStringLiteral("3/3"));
        QCOMPARE(action.pagesPainted(), QList<int>({3, 4, 5}));
        const QList<QImage> pages = renderPdf(pdf, 36);
        QCOMPARE(pages.size(), 3);
        // The first sheet of the PDF has to carry the colour of page 3.
        QVERIFY(near(pages.at(0).pixel(pages.at(0).width() * 3 / 4, pages.at(0).height() / 2), flowPageColour(3)));
    }

    void noPagesClosesAfterASecond()
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPdfPrinter(printer, nextPdf());
        FlowTestAction action(0);
        PrintDialog dialog;
        action.dialog = &dialog;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(dialog.exec(&printer, &action));
        // A little less than a second, since a timer may fire slightly early. A job without pages
        // still counts as done, so exec() returned true.
        QVERIFY(clock.elapsed() >= 900);
        QCOMPARE(action.startLabel, QStringLiteral("0/0"));
        QVERIFY(action.pagesPainted().isEmpty());
        QCOMPARE(action.finished, 1);
    }

    void closeDuringAPageAbortsAfterIt_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("window close") << false;
        QTest::newRow("close button") << true;
    }
    void closeDuringAPageAbortsAfterIt()
    {
        QFETCH(bool, byButton);
        const QString pdf = nextPdf();
        QPrinter printer(QPrinter::HighResolution);
        setUpPdfPrinter(printer, pdf);
        FlowTestAction action(4);
        // Page 2 of 4 is held while the dialog is closed, so the close falls into a page with
        // others still to come.
        action.holdPage = 2;
        PrintDialog dialog;
        bool visibleAfterClose = false;
        // Gives no widget until page 2 has begun, so the handler cannot close the dialog too
        // early.
        whenShown([&action]() -> QWidget * { return action.inHeldPage.loadAcquire() ? qApp->activeModalWidget() : nullptr; },
                  [&](QWidget *) {
                      auto *button = LvTest::child<QAbstractButton>(&dialog, "closeButton");
                      if (byButton) {
                          QTest::mouseClick(button, Qt::LeftButton);
                      }
                      else
                          dialog.close();
                      // Lets the close be handled while the page is still held. The dialog has to
                      // stay open with its button disabled, because the print thread is still
                      // painting.
                      QCoreApplication::processEvents();
                      visibleAfterClose = dialog.isVisible() && !button->isEnabled();
                      // Comes after the state was noted: once the page is let go, the dialog may
                      // close at any moment.
                      action.release.release();
                  },
                  10000);
        // An aborted job returns false, although the two pages painted so far are kept in the PDF.
        QVERIFY(!dialog.exec(&printer, &action));
        QVERIFY(visibleAfterClose);
        QCOMPARE(action.pagesPainted(), QList<int>({1, 2}));
        QCOMPARE(LvTest::child<QLabel>(&dialog, "progressLabel")->text(), QStringLiteral("2/4"));
        QCOMPARE(renderPdf(pdf, 20).size(), 2);
    }

    void escapeDuringAJobChangesNothing()
    {
        const QString pdf = nextPdf();
        QPrinter printer(QPrinter::HighResolution);
        setUpPdfPrinter(printer, pdf);
        FlowTestAction action(3);
        action.holdPage = 2;
        PrintDialog dialog;
        bool visibleAfterEscape = false;
        whenShown([&action]() -> QWidget * { return action.inHeldPage.loadAcquire() ? qApp->activeModalWidget() : nullptr; },
                  [&](QWidget *) {
                      // A plain QDialog closes on Escape. This one has to stay open with its close
                      // button still enabled, which tells an ignored key from the abort in the
                      // test above.
                      QTest::keyClick(&dialog, Qt::Key_Escape);
                      QCoreApplication::processEvents();
                      visibleAfterEscape = dialog.isVisible() &&
                                           LvTest::child<QAbstractButton>(&dialog, "closeButton")->isEnabled();
                      action.release.release();
                  },
                  10000);
        // Returns true with all three pages painted, so the key did not mark the job as aborted
        // either.
        QVERIFY(dialog.exec(&printer, &action));
        QVERIFY(visibleAfterEscape);
        QCOMPARE(action.pagesPainted(), QList<int>({1, 2, 3}));
        QCOMPARE(renderPdf(pdf, 20).size(), 3);
    }

    void printerThatCannotBeOpenedShowsTheError()
    {
        QPrinter printer(QPrinter::HighResolution);
        // The folder does not exist, so the PDF cannot be created and the job fails before its
        // first page.
        setUpPdfPrinter(printer, mDir + QStringLiteral("/no such folder/job.pdf"));
        FlowTestAction action(2);
        PrintDialog dialog;
        QString error;
        bool buttonHidden = false;
        whenShown(
            [&dialog]() -> QWidget * {
                // The error label exists before it has a text, so the wait ends when the text
                // appears.
                auto *label = LvTest::child<QLabel>(&dialog, "errorLabel");
                return label && !label->text().isEmpty() ? label : nullptr;
            },
            [&](QWidget *label) {
                // The handler also copes with a null label: it then notes nothing but still closes
                // the dialog, so exec() returns and the checks below fail instead of hanging.
                if (label) {
                    error = static_cast<QLabel *>(label)->text();
                    buttonHidden = LvTest::child<QAbstractButton>(&dialog, "closeButton")->isHidden();
                }
                // The dialog waits for the user; the window's close control ends it.
                dialog.close();
            },
            10000);
        QVERIFY(!dialog.exec(&printer, &action));
        QCOMPARE(error, QObject::tr("print/failedtoprint"));
        QVERIFY(buttonHidden);
        QVERIFY(action.pagesPainted().isEmpty());
        // printFinished() is called for a failed job too, so an action can rely on it for its
        // clean-up.
        QCOMPARE(action.finished, 1);
    }

    // The default printer is tried first, then the named ones in their order. With "default" and
    // "a" unusable the choice falls on "b"; an empty name means that no printer is left and a
    // message is expected.
    void printChoosesTheFirstUsablePrinter_data()
    {
        QTest::addColumn<bool>("hasDefault");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("unusable");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("usable default") << true << QStringList{"a"} << QStringList{} << "default";
        QTest::newRow("no default, one valid") << false << QStringList{"a"} << QStringList{} << "a";
        QTest::newRow("unusable default, second valid")
            << true << QStringList{"a", "b"} << QStringList{"default", "a"} << "b";
        QTest::newRow("none") << false << QStringList{} << QStringList{} << "";
        QTest::newRow("none usable") << true << QStringList{"a"} << QStringList{"default", "a"} << "";
    }
    void printChoosesTheFirstUsablePrinter()
    {
        QFETCH(bool, hasDefault);
        QFETCH(QStringList, names);
        QFETCH(QStringList, unusable);
        QFETCH(QString, chosen);
        FlowPrinterSource source;
        // A folder for each row, because the rows use the same printer names and a PDF left by one
        // would pass for the next one's.
        source.pdfDir = mDir + QStringLiteral("/choice%1").arg(++mJob);
        QDir().mkpath(source.pdfDir);
        source.hasDefault = hasDefault;
        source.names = names;
        source.unusable = unusable;
        PrintDialog::setPrinterSource(&source);
        QString message;
        QString title;
        whenModal<QMessageBox>(
            [&](QMessageBox *box) {
                message = box->text();
                title = box->windowTitle();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            },
            chosen.isEmpty() ? 10000 : 300);
        FlowTestAction action(2);
        PrintDialog::print(&action, nullptr);
        // Reset before the checks: a failing check returns from the function, and the pointer
        // would then refer to a destroyed local source.
        PrintDialog::setPrinterSource(nullptr);
        if (chosen.isEmpty()) {
            QCOMPARE(message, QObject::tr("print/noprinter"));
            QCOMPARE(title, QObject::tr("error/title"));
            // Without a usable printer the system dialog is not reached at all.
            QVERIFY(source.confirmed.isEmpty());
            QVERIFY(action.pagesPainted().isEmpty());
        } else {
            QVERIFY(message.isEmpty());
            QCOMPARE(source.confirmed, QStringList{chosen});
            QCOMPARE(action.pagesPainted(), QList<int>({1, 2}));
            // The PDF is looked up by the chosen printer's name, so the pages were printed there
            // and not just confirmed.
            QCOMPARE(renderPdf(source.pdfDir + QLatin1Char('/') + chosen + QStringLiteral(".pdf"), 20).size(), 2);
        }
    }

    void cancelledSystemDialogPrintsNothing()
    {
        FlowPrinterSource source;
        source.pdfDir = mDir;
        source.hasDefault = true;
        source.accept = false;
        PrintDialog::setPrinterSource(&source);
        FlowTestAction action(2);
        PrintDialog::print(&action, nullptr);
        PrintDialog::setPrinterSource(nullptr);
        // The dialog was asked once; after its refusal the action is not even started and no file
        // appears. Other tests use other names in this folder, so default.pdf could come from this
        // job alone.
        QCOMPARE(source.confirmed, QStringList{"default"});
        QCOMPARE(action.started, 0);
        QVERIFY(!QFile::exists(mDir + QStringLiteral("/default.pdf")));
    }

    // A job through a real queue of the printing system, where a PDF queue exists.
    void printsThroughAPdfQueue()
    {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-p")});
        // waitForFinished() also returns false when lpstat cannot be started, so a machine without
        // it skips the test instead of failing it.
        if (!lpstat.waitForFinished(10000) || lpstat.exitCode() != 0)
            QSKIP("no printing system here (lpstat -p)");
        QString queue;
        // A line such as "printer PDF is idle" gives the words "printer" and "PDF", and the second
        // is the queue's name. If several names contain "pdf" in any case, the last one is used.
        for (const QString &line : QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() > 1 && words.at(0) == QLatin1String("printer") &&
                words.at(1).contains(QLatin1String("pdf"), Qt::CaseInsensitive))
                queue = words.at(1);
        }
        if (queue.isEmpty())
            QSKIP("lpstat -p lists no PDF queue");
        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        QVERIFY(printer.isValid());
        FlowTestAction action(2);
        PrintDialog dialog;
        QVERIFY(dialog.exec(&printer, &action));
        // The check ends at the pages painted; where the queue puts its output depends on the
        // machine.
        QCOMPARE(action.pagesPainted(), QList<int>({1, 2}));
    }
};

} // namespace

LV_TEST_CLASS(TstPrintFlow)
#include "tst_printflow.moc"

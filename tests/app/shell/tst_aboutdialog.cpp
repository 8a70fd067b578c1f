// The About box: name and version, build time, addresses that open in the
// desktop's programs, and the session log with its copy.
#include "FakeDesktop.h"
#include "LvTest.h"

#include "AboutDialog.h"
#include "CoConfig.h"
#include "CoSettings.h"
#include "CoToast.h"
#include "MainWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

// Drives the About dialog as a user would and checks what it shows and what its links and buttons
// set off. Settings are written through CoConfig before a window or dialog is built, and the tests
// then find the child widgets by object name. The link test takes its rows from a data function
// and follows each link by keyboard from a real main window, with FakeDesktop standing in for the
// browser and mail program. The log test works inside a modal viewer, so its steps are queued
// before the click that opens it.
class TstAboutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if the bundle does not load, QtTest skips them all.
    void initTestCase() { QVERIFY(loadShellBundle()); }

    void nameAndVersion() { QCOMPARE(AboutDialog::fullNameWithVersion(), QStringLiteral("Lumivandra X 2.9")); }

    void showsBuildTimeAddressesAndLogo()
    {
        const QString text = AboutDialog::buildTimeText();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC$").match(text).hasMatch(),
                 qPrintable(text));
        // The first 19 characters are the date and time without " UTC". fromString reads them as
        // local time, so the next line relabels the value as UTC without moving the clock;
        // otherwise the comparisons would be off by the machine's UTC offset.
        QDateTime built = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        built.setTimeSpec(Qt::UTC);
        // Linked before it ran, and not long before.
        QVERIFY(built <= QDateTime::currentDateTimeUtc());
        // The limit is 2,592,000 seconds, so a program built 30 days ago or earlier fails here.
        QVERIFY(built.secsTo(QDateTime::currentDateTimeUtc()) < 30 * 24 * 3600);

        CoConfig::setValue(QStringLiteral("Web/Host"), QStringLiteral("https://photos.example.test"));
        AboutDialog dialog;
        const QString shown = LvTest::child<QLabel>(&dialog, "aboutText")->text();
        QVERIFY(shown.contains(QStringLiteral("<h3>Lumivandra X 2.9</h3>")));
        QVERIFY(shown.contains(QStringLiteral("Built on ") + text));
        QVERIFY(shown.contains(QStringLiteral("<a href=\"https://photos.example.test\">")));
        QVERIFY(shown.contains(QStringLiteral("<a href=\"mailto:") + AboutDialog::contactAddress() + "\">"));
        QLabel *logo = LvTest::child<QLabel>(&dialog, "logo");
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(logo->size(), QSize(128, 128));
        QVERIFY(dialog.isModal());
    }

    // The links, reached with Tab and followed with Return as a user does without a
    // mouse, go to the desktop's own helpers: the web site to the browser, the
    // address to the mail program; without one, a message says so.
    void linksGoThroughTheDesktop_data()
    {
        QTest::addColumn<QString>("link"); // the link's text
        // The client travels as an int, which a test table can hold without registering the enum
        // as a metatype; the test casts it back.
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("result"); // what the client was given, or the message
        const QString web = QStringLiteral("https://photos.example.test");
        const QString mail = QStringLiteral("support@lumivandra.org");
        QTest::newRow("web site") << web << int(FakeDesktop::Generic) << web;
        // The link's text is the bare address, while the mail program is handed the full mailto:
        // target.
        QTest::newRow("mail address") << mail << int(FakeDesktop::Generic) << "mailto:" + mail;
        QTest::newRow("web site, no browser")
            << web << int(FakeDesktop::None) << "The page could not be shown: no web browser could be started.";
        QTest::newRow("web site, browser fails")
            << web << int(FakeDesktop::Failing) << "The page could not be shown: no web browser could be started.";
        QTest::newRow("mail address, mail program fails")
            << mail << int(FakeDesktop::Failing) << "The mail program could not be started.";
    }
    void linksGoThroughTheDesktop()
    {
        QFETCH(QString, link);
        QFETCH(int, client);
        QFETCH(QString, result);
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("Web/Host"), QStringLiteral("https://photos.example.test"));
        TestTabs tabs({"viewer"});
        MainWindow window(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        FakeDesktop desktop{FakeDesktop::Client(client)};
        // The trigger returns with the dialog still open, which lets the test find it and send it
        // keys.
        LvTest::child<QAction>(&window, "aboutAction")->trigger();
        auto *about = window.findChild<AboutDialog *>();
        QVERIFY(about);
        // Keys reach it once the window system has put it in front.
        QVERIFY(LvTest::waitFor([&] { return QApplication::activeWindow() == about; }));
        auto *text = LvTest::child<QLabel>(about, "aboutText");
        // Tab goes round the dialog's controls and into the text, link by link.
        QStringList followed;
        connect(text, &QLabel::linkActivated, this, [&](const QString &href) { followed << href; });
        // Both loops share this count, so at most nine Tabs are sent in all. If the text gets the
        // focus after three, six remain for reaching the link. The limit turns a link that cannot
        // be reached into a failed comparison, not an endless loop.
        int presses = 0;
        while (QApplication::focusWidget() != text && ++presses < 10)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : about, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), text);
        // A label selects the link that has the keyboard focus, so the selected text tells which
        // link Return would follow.
        while (text->selectedText() != link && ++presses < 10)
            QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(text->selectedText(), link);
        QString message;
        // Armed before Return is pressed, because a message box run modally would keep the key
        // press from returning until something closes it.
        if (client != FakeDesktop::Generic)
            whenModal<QMessageBox>([&](QMessageBox *box) {
                message = box->text();
                box->button(QMessageBox::Ok)->click();
            }, 15000);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(followed.size(), 1);
        if (client == FakeDesktop::Generic) {
            // Comparing the whole list also fails when the client was started twice.
            QCOMPARE(desktop.runs(), QStringList{result});
        } else {
            QVERIFY(LvTest::waitFor([&] { return !message.isEmpty(); }, 15000));
            // Only the start is compared, so the message may go on with further detail.
            QVERIFY2(message.startsWith(result), qPrintable(message));
        }
        about->close();
    }

    void linksReadableInEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        // Lightness runs from 0 to 255, and a link colour above 128 counts as light, which is what
        // a dark theme expects.
        QTest::addColumn<bool>("dark");
        QTest::newRow("basic") << "basic" << false;
        QTest::newRow("darkgray") << "darkgray" << true;
    }
    void linksReadableInEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        // The theme is stored before the window and dialog are built, so both start out with it.
        CoConfig::setValue(QStringLiteral("System/Theme"), theme);
        MainWindow window(false);
        AboutDialog dialog(&window);
        // Applies the style to a dialog that is not shown, before its link colour is read.
        dialog.ensurePolished();
        // Light links on the dark theme, dark ones on the light theme.
        QCOMPARE(dialog.linkColor().lightness() > 128, dark);
        const QString text = LvTest::child<QLabel>(&dialog, "aboutText")->text();
        QVERIFY(text.contains(dialog.linkColor().name()));
        QVERIFY(LvTest::child<QWidget>(&dialog, "logsButton")->styleSheet().contains(dialog.linkColor().name()));
    }

    void logViewerCopiesTheLogWithAToast()
    {
        CoSettings::addLog(QStringLiteral("About"), QStringLiteral("a line of this session"));
        AboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Emptied so that text left from earlier cannot pass for the viewer's copy.
        QApplication::clipboard()->clear();

        QString viewerText;
        bool readOnly = false;
        QString copied;
        QString toastText;
        // Queued now, this runs in the event loop of the viewer that the click below opens. The
        // locals captured by reference stay valid because that click does not return before the
        // viewer closes.
        QTimer::singleShot(0, [&] {
            auto *viewer = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!viewer || viewer->objectName() != QLatin1String("logViewer"))
                return;
            auto *edit = viewer->findChild<QTextEdit *>();
            viewerText = edit->toPlainText();
            readOnly = edit->isReadOnly();
            LvTest::child<QAbstractButton>(viewer, "copyButton")->click();
            copied = QApplication::clipboard()->text();
            // Checked while the viewer is still open; if no toast appears in time, the text stays
            // empty and the comparison at the end fails.
            if (LvTest::waitFor([] { return toast() && toast()->isVisible(); }))
                toastText = toast()->currentText();
            LvTest::child<QPushButton>(viewer, "closeButton")->click();
        });
        // The viewer runs modally: the click returns once it is closed.
        LvTest::child<QAbstractButton>(&dialog, "logsButton")->click();

        QVERIFY(viewerText.contains(QStringLiteral("About a line of this session")));
        QCOMPARE(viewerText, copied);
        QVERIFY(readOnly);
        QCOMPARE(copied, CoSettings::getLogs());
        QCOMPARE(toastText, QStringLiteral("Copied to the clipboard"));
        // Retried while events are processed, since a deferred deletion takes effect only once the
        // event loop runs.
        QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("logViewer")));
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included after the class.
LV_TEST_CLASS(TstAboutDialog)
#include "tst_aboutdialog.moc"

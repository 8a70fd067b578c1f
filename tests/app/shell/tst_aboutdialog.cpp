// The About box: name and version, build time, addresses, and the session log with
// its copy.
#include "LvTest.h"

#include "AboutDialog.h"
#include "CoConfig.h"
#include "CoSettings.h"
#include "CoToast.h"
#include "MainWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

class TstAboutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }

    void nameAndVersion() { QCOMPARE(AboutDialog::fullNameWithVersion(), QStringLiteral("Lumivandra X 2.9")); }

    void showsBuildTimeAddressesAndLogo()
    {
        const QString text = AboutDialog::buildTimeText();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC$").match(text).hasMatch(),
                 qPrintable(text));
        QDateTime built = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        built.setTimeSpec(Qt::UTC);
        // Linked before it ran, and not long before.
        QVERIFY(built <= QDateTime::currentDateTimeUtc());
        QVERIFY(built.secsTo(QDateTime::currentDateTimeUtc()) < 30 * 24 * 3600);

        CoConfig::setValue(QStringLiteral("Web/Host"), QStringLiteral("https://photos.example.test"));
        AboutDialog dialog;
        const QString shown = LvTest::child<QLabel>(&dialog, "aboutText")->text();
        QVERIFY(shown.contains(QStringLiteral("<h3>Lumivandra X 2.9</h3>")));
        QVERIFY(shown.contains(QStringLiteral("Built on ") + text));
        QVERIFY(shown.contains(QStringLiteral("<a href=\"https://photos.example.test\">")));
        QVERIFY(shown.contains(QStringLiteral("<a href=\"mailto:") + AboutDialog::contactAddress() + "\">"));
        QVERIFY(LvTest::child<QLabel>(&dialog, "aboutText")->openExternalLinks());
        QLabel *logo = LvTest::child<QLabel>(&dialog, "logo");
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(logo->size(), QSize(128, 128));
        QVERIFY(dialog.isModal());
    }

    void linksReadableInEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("basic") << "basic" << false;
        QTest::newRow("darkgray") << "darkgray" << true;
    }
    void linksReadableInEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("System/Theme"), theme);
        MainWindow window(false);
        AboutDialog dialog(&window);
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
        QApplication::clipboard()->clear();

        QString viewerText;
        bool readOnly = false;
        QString copied;
        QString toastText;
        QTimer::singleShot(0, [&] {
            auto *viewer = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!viewer || viewer->objectName() != QLatin1String("logViewer"))
                return;
            auto *edit = viewer->findChild<QTextEdit *>();
            viewerText = edit->toPlainText();
            readOnly = edit->isReadOnly();
            LvTest::child<QAbstractButton>(viewer, "copyButton")->click();
            copied = QApplication::clipboard()->text();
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
        QTRY_VERIFY(!dialog.findChild<QDialog *>(QStringLiteral("logViewer")));
    }
};

LV_TEST_CLASS(TstAboutDialog)
#include "tst_aboutdialog.moc"

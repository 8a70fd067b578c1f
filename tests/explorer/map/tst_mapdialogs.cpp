// The map dialogs: the public search address of a position, the picker's page
// protocol on the bundle's real map page, answers that are refused, and the
// transparent host widget.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoSys.h"
#include "FS.h"
#include "FakeDesktop.h"
#include "CoWebView.h"
#include "MapDialog.h"
#include "MapPage.h"
#include "MapPickerDialog.h"
#include "MapService.h"
#include "TransparentWidget.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QPointer>
#include <QProcess>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>
#include <QWheelEvent>

#include <cstdio>
#include <unistd.h>

namespace {

// Before the application object exists: the engine shares its GL contexts and
// draws through Qt Quick's software renderer where there is no OpenGL (the offscreen
// platform). Its sandbox is the web view's own business, for root as for others.
const bool kEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QUICK_BACKEND", "software");
    return true;
}();

// Runs step once the dialog's event loop is up.
void whenRunning(const std::function<void()> &step)
{
    QTimer::singleShot(0, step);
}

} // namespace

class TstMapDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(kEngineReady);
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
        CoLanguage::load();
    }
    void cleanupTestCase() { FS::setPromptHandlerForTesting({}); }

    void searchAddress_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("hl");
        QTest::newRow("Paris, Chinese") << 48.8583701 << 2.2944813 << "zh_CN" << "48.8583701,2.2944813" << "zh-CN";
        QTest::newRow("automatic language") << 48.8583701 << 2.2944813 << "" << "48.8583701,2.2944813" << "";
        QTest::newRow("south-west, German") << -33.8567844 << -151.2152967 << "de" << "-33.8567844,-151.2152967"
                                            << "de";
        QTest::newRow("rounded to 7 decimals") << 1.0 / 3 << 0.0 << "pt_BR" << "0.3333333,0.0000000" << "pt-BR";
    }
    void searchAddress()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, lang);
        QFETCH(QString, query);
        QFETCH(QString, hl);
        const QUrl url = MapDialog::searchUrl(latitude, longitude, lang);
        QCOMPARE(url.scheme(), QString("https"));
        const QUrlQuery keys(url);
        QCOMPARE(keys.queryItemValue("api"), QString("1"));
        QCOMPARE(keys.queryItemValue("query"), query);
        QCOMPARE(keys.hasQueryItem("hl"), !hl.isEmpty());
        QCOMPARE(keys.queryItemValue("hl"), hl);
    }

    // The dialog shows the page at the position; its web button closes it and
    // hands the search address to the desktop's browser (through the real xdg-open,
    // with a fake browser at its far end); the configured language reaches the
    // address. Where no browser starts, or the one started fails, a message says so.
    void mapDialogOpensTheSearchPage_data()
    {
        QTest::addColumn<int>("client");
        QTest::newRow("browser") << int(FakeDesktop::Generic);
        QTest::newRow("browser fails") << int(FakeDesktop::Failing);
        QTest::newRow("no browser") << int(FakeDesktop::None);
    }
    void mapDialogOpensTheSearchPage()
    {
        QFETCH(int, client);
        QStringList prompts;
        FS::setPromptHandlerForTesting([&](const FS::Prompt &prompt) {
            prompts << prompt.text;
            return int(QMessageBox::Ok);
        });
        CoConfig::setValue(QStringLiteral("System/Language"), QStringLiteral("zh_CN"));
        FakeDesktop desktop{FakeDesktop::Client(client)};
        QWidget window;
        MapDialog dialog(&window);
        const QRect available = window.screen()->availableGeometry();
        QCOMPARE(dialog.minimumSize(), QSize(qMin(int(available.width() * 0.9), 2000),
                                             qMin(int(available.height() * 0.9), 1600)));
        bool loaded = false;
        connect(dialog.webView(), &CoWebView::loadFinished, this, [&](bool ok) { loaded = ok; });
        whenRunning([&] {
            QVERIFY(LvTest::waitFor([&] { return loaded; }, 30000));
            LvTest::child<QPushButton>(&dialog, "webButton")->click();
        });
        QCOMPARE(dialog.exec(48.8583701, 2.2944813), int(QDialog::Accepted));
        QCOMPARE(QUrlQuery(dialog.url()).queryItemValue("hl"), QString("zh-CN"));
        CoConfig::setValue(QStringLiteral("System/Language"), QString());
        if (client == FakeDesktop::Generic) {
            QCOMPARE(desktop.runs(), QStringList{dialog.url().toString(QUrl::FullyEncoded)});
        } else {
            QVERIFY(LvTest::waitFor([&] { return !prompts.isEmpty(); }, 10000));
            QVERIFY2(prompts.first().startsWith("The page could not be shown: no web browser could be started."),
                     qPrintable(prompts.first()));
        }

        // The close button rejects and opens nothing.
        whenRunning([&] { LvTest::child<QPushButton>(&dialog, "closeButton")->click(); });
        QCOMPARE(dialog.exec(1, 2), int(QDialog::Rejected));
        const QString last = QStringLiteral("https://maps.example.test/last");
        CoSys::openUrl(QUrl(last));
        if (client == FakeDesktop::Generic) {
            QCOMPARE(desktop.runsBefore(last).size(), 1);
            QVERIFY(prompts.isEmpty());
        } else {
            // Only the last link failed again.
            QVERIFY(LvTest::waitFor([&] { return prompts.size() >= 2; }, 10000));
            QTest::qWait(200);
            QCOMPARE(prompts.size(), 2);
        }
        FS::setPromptHandlerForTesting({});
    }

    // The map as the explorer and the metadata dialog open it, in a process of its
    // own that starts the engine as the user the tests run as (root in CI) with no
    // sandbox switch in its environment: the dialog shows its page, or where the
    // engine cannot start its message with working buttons, and the process lives on
    // to close it and end normally. The engine keeps nothing of the map under the
    // home: no profile folder, no visited links, network state or GPU cache.
    void mapOpensForThisUser_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<bool>("page");
        QTest::newRow("engine starts") << QString() << true;
        QTest::newRow("no helper program") << "/nonexistent/QtWebEngineProcess" << false;
    }
    void mapOpensForThisUser()
    {
        QFETCH(QString, helper);
        QFETCH(bool, page);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINEPROCESS_PATH"})
            env.remove(QString::fromLatin1(name));
        env.insert("LV_MAP_CHILD", page ? "page" : "message");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        env.insert("LV_TEST_HOME", home.path());
        if (!helper.isEmpty())
            env.insert("QTWEBENGINEPROCESS_PATH", helper);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"mapdialogs", "mapChild"});
        QVERIFY(child.waitForFinished(90000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("map child done"), output.constData());
        QStringList files;
        QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        for (const char *name : {"QtWebEngine", "Visited Links", "Network Persistent State", "GPUCache"})
            QVERIFY2(!files.join('\n').contains(QLatin1String(name)), qPrintable(files.join('\n')));
    }
    // Runs only inside the child process of mapOpensForThisUser.
    void mapChild()
    {
        const QByteArray mode = qgetenv("LV_MAP_CHILD");
        if (mode.isEmpty())
            return;
        const bool page = mode == "page";
        MapDialog::registerService();
        QWidget window;
        int result = -1;
        bool settled = false;
        // Looked at from the dialog's own event loop, never from a loop nested in
        // it, in which the engine does not run.
        QTimer look;
        look.setInterval(100);
        QElapsedTimer clock;
        clock.start();
        QString answer;
        QPointer<CoWebView> heard;
        connect(&look, &QTimer::timeout, this, [&] {
            auto *dialog = window.findChild<MapDialog *>();
            if (!dialog)
                return;
            CoWebView *view = dialog->webView();
            if (heard != view) {
                heard = view;
                connect(view, &CoWebView::javaScriptFinished, this, [&](const QString &text, const QString &id) {
                    if (id == "probe")
                        answer = text;
                });
            }
            bool done = true;
            if (page) {
                // The page's own function answering tells that the page is there.
                done = answer == "function";
                if (!done)
                    view->runJavaScript("typeof setLocation", "probe");
            }
            if (!done && clock.elapsed() < 60000)
                return;
            look.stop();
            if (page)
                settled = done && view->isPageShown() && view->messageText().isEmpty();
            else
                settled = !view->isPageShown() && !view->messageText().isEmpty()
                          && LvTest::child<QLabel>(view, "webViewMessage")->isVisible();
            LvTest::child<QPushButton>(dialog, "closeButton")->click();
        });
        look.start();
        QVERIFY(MapService::showLocation(&window, 48.8583701, 2.2944813, &result));
        QVERIFY(settled);
        QCOMPARE(result, int(QDialog::Rejected));

        // The picker: without an engine its OK keeps the start position and closes.
        MapPickerDialog picker;
        QCOMPARE(picker.webView()->isPageShown(), page);
        whenRunning([&] {
            picker.buttonBox()->button(page ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
        });
        picker.exec(5, 6);
        QCOMPARE(picker.latitude(), 5.0);
        QCOMPARE(picker.longitude(), 6.0);
        std::printf("map child done\n");
        std::fflush(stdout);
    }

    // On the real page: the marker starts at the position, OK reads it back; a
    // marker moved on the page is what OK returns; Cancel keeps the start.
    void pickerOnThePage()
    {
        MapPickerDialog dialog;
        bool loaded = false;
        connect(dialog.webView(), &CoWebView::loadFinished, this, [&](bool ok) { loaded = ok; });
        whenRunning([&] {
            QVERIFY(LvTest::waitFor([&] { return loaded; }, 30000));
            dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(37.5, -122.25), int(QDialog::Accepted));
        QCOMPARE(dialog.latitude(), 37.5);
        QCOMPARE(dialog.longitude(), -122.25);

        loaded = false;
        whenRunning([&] {
            QVERIFY(LvTest::waitFor([&] { return loaded; }, 30000));
            QString moved;
            connect(dialog.webView(), &CoWebView::javaScriptFinished, this,
                    [&](const QString &result, const QString &id) {
                        if (id == "probe")
                            moved = result;
                    });
            // The page's own functions: the marker goes elsewhere, and its position
            // comes back wrapped onto the globe.
            dialog.webView()->runJavaScript("setLocation(-12.5, 190); getLocation();", "probe");
            QVERIFY(LvTest::waitFor([&] { return !moved.isEmpty(); }));
            QCOMPARE(moved, QString("-12.5000000,-170.0000000"));
            dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(1, 1), int(QDialog::Accepted));
        QCOMPARE(dialog.latitude(), -12.5);
        QCOMPARE(dialog.longitude(), -170.0);

        whenRunning([&] { dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click(); });
        QCOMPARE(dialog.exec(5, 6), int(QDialog::Rejected));
        QCOMPARE(dialog.latitude(), 5.0);
        QCOMPARE(dialog.longitude(), 6.0);
    }

    // Answers of the page: a pair of numbers on the globe is taken; anything else
    // rejects and keeps the start position; answers to other scripts are ignored.
    void pickerAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("position") << "37.5,-122.25" << true << 37.5 << -122.25;
        QTest::newRow("poles and date line") << "-90,180" << true << -90.0 << 180.0;
        QTest::newRow("extra parts") << "1.5,2.5,3" << true << 1.5 << 2.5;
        QTest::newRow("no comma") << "37.5" << false << 10.0 << 20.0;
        QTest::newRow("empty") << "" << false << 10.0 << 20.0;
        QTest::newRow("not a number") << "north,-122.25" << false << 10.0 << 20.0;
        QTest::newRow("empty number") << "37.5," << false << 10.0 << 20.0;
        QTest::newRow("infinite") << "inf,1" << false << 10.0 << 20.0;
        QTest::newRow("not finite") << "1,nan" << false << 10.0 << 20.0;
        QTest::newRow("latitude past a pole") << "90.5,0" << false << 10.0 << 20.0;
        QTest::newRow("longitude off the globe") << "0,-180.5" << false << 10.0 << 20.0;
    }
    void pickerAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        MapPickerDialog dialog;
        whenRunning([&] {
            dialog.onJavaScriptFinished(answer, "other");
            QVERIFY(dialog.isVisible());
            dialog.onJavaScriptFinished(answer, "Result");
            QVERIFY(dialog.isVisible());
            dialog.onJavaScriptFinished(answer, "result");
        });
        QCOMPARE(dialog.exec(10, 20), int(accepted ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(dialog.latitude(), latitude);
        QCOMPARE(dialog.longitude(), longitude);
    }

    void serviceRegistration()
    {
        MapService::setShowFunction(nullptr);
        QVERIFY(!MapService::isAvailable());
        QVERIFY(!MapService::showLocation(nullptr, 1, 2));
        MapDialog::registerService();
        QVERIFY(MapService::isAvailable());
        QWidget window;
        whenRunning([&] {
            auto *dialog = window.findChild<MapDialog *>();
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(QUrlQuery(dialog->url()).queryItemValue("query"), QString("3.0000000,4.0000000"));
            dialog->reject();
        });
        int result = -1;
        QVERIFY(MapService::showLocation(&window, 3, 4, &result));
        QCOMPARE(result, int(QDialog::Rejected));
        MapService::setShowFunction(nullptr);
    }

    // Without the tile server (nothing listens where the tiles are asked for) the
    // map says in one line that its tiles need a network; with tiles coming, it
    // says nothing.
    void offlineTilesAreSaid_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("no tile server") << false;
        QTest::newRow("tiles served") << true;
    }
    void offlineTilesAreSaid()
    {
        QFETCH(bool, served);
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(170, 210, 160));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(tile.save(&buffer, "PNG"));
        int requests = 0;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                    if (!socket->peek(8192).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nAccess-Control-Allow-Origin: *\r\n"
                                  "Connection: close\r\nContent-Length: " + QByteArray::number(png.size())
                                  + "\r\n\r\n" + png);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        if (!served)
            server.close();
        MapPage::setTileAddressForTesting(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port));

        MapDialog dialog;
        bool loaded = false;
        connect(dialog.webView(), &CoWebView::loadFinished, this, [&](bool ok) { loaded = ok; });
        QString line;
        connect(dialog.webView(), &CoWebView::javaScriptFinished, this, [&](const QString &result, const QString &id) {
            if (id == "offline")
                line = result;
        });
        auto probe = [&] {
            line.clear();
            dialog.webView()->runJavaScript(
                "var o = document.getElementById('offline'); getComputedStyle(o).display + '|' + o.textContent;",
                "offline");
            return LvTest::waitFor([&] { return !line.isEmpty(); });
        };
        whenRunning([&] {
            QVERIFY(LvTest::waitFor([&] { return loaded; }, 30000));
            if (served) {
                QVERIFY(LvTest::waitFor([&] { return requests >= 4; }, 30000));
                QTest::qWait(500);
                QVERIFY(probe());
                QCOMPARE(line.section('|', 0, 0), QString("none"));
            } else {
                QVERIFY(LvTest::waitFor([&] { return probe() && line.startsWith("block|"); }, 30000));
                QCOMPARE(line.section('|', 1), QString("The map's tiles need a network connection."));
            }
            LvTest::child<QPushButton>(&dialog, "closeButton")->click();
        });
        dialog.exec(48.8583701, 2.2944813);
        MapPage::setTileAddressForTesting(QString());
    }

    void transparentWidget()
    {
        QWidget parent;
        auto *label = new QLabel("hosted");
        label->setMinimumSize(40, 20);
        auto *host = new TransparentWidget(label, &parent);
        QCOMPARE(host->sizeHint(), label->sizeHint());
        QCOMPARE(host->minimumSizeHint(), label->minimumSizeHint());
        QCOMPARE(host->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(host->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        host->resize(150, 70);
        parent.resize(200, 100);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(host->scene()->sceneRect(), QRectF(0, 0, 150, 70));
        QCOMPARE(label->size(), QSize(150, 70));

        host->setProperty("opacity", 0.25);
        QCOMPARE(host->opacity(), 0.25);

        // The wheel is left unaccepted for the parent, and nothing is held back.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        wheel.accept();
        QVERIFY(!host->eventFilter(host->viewport(), &wheel));
        QVERIFY(!wheel.isAccepted());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        press.accept();
        QVERIFY(!host->eventFilter(host->viewport(), &press));
        QVERIFY(press.isAccepted());
    }
};

LV_TEST_CLASS(TstMapDialogs)
#include "tst_mapdialogs.moc"

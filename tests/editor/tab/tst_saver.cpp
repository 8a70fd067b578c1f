// The saver thread: answers in the order of the requests, a destroyed saver that
// still writes, and writes that fail without touching the file that was there.
#include "EditorSaver.h"
#include "LvTest.h"

#include <QDir>
#include <QSignalSpy>

namespace {
// Noise that no encoder squeezes much, so that a save takes a moment.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (seed >> 8);
        }
    }
    return image;
}

struct Answer
{
    QString path;
    bool success = false;
    QString error;
};

// Collects the answers of a saver.
class Answers : public QObject
{
public:
    explicit Answers(EditorSaver *saver)
    {
        connect(saver, &EditorSaver::started, this, [this] { ++started; });
        connect(saver, &EditorSaver::finished, this, [this](QString path, bool success, QString error) {
            list.append({path, success, error});
        });
    }
    bool wait(int count) { return LvTest::waitFor([&] { return list.size() >= count; }, 20000); }
    int started = 0;
    QList<Answer> list;
};
} // namespace

class TstSaver : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mHolder);
        // The texts a failed save tells.
        QVERIFY(LvTest::loadTexts());
    }

    void requestsFinishInTheirOrder()
    {
        EditorSaver saver;
        Answers answers(&saver);
        // The first request is by far the slowest to write.
        const IMG::Image big(noise(2400, 1600));
        const IMG::Image small(noise(16, 16));
        saver.saveImage(big, mDir + "/big.png", "png", -1);
        saver.saveImage(small, mDir + "/small.jpg", "jpeg", 80);
        saver.saveImage(small, mDir + "/small.png", "png", -1);
        QCOMPARE(answers.started, 3);
        QVERIFY(answers.wait(3));
        QStringList order;
        for (const Answer &answer : answers.list) {
            order << QFileInfo(answer.path).fileName();
            QVERIFY(answer.success);
            QVERIFY(answer.error.isEmpty());
        }
        QCOMPARE(order, QStringList({"big.png", "small.jpg", "small.png"}));
        QCOMPARE(QImage(mDir + "/big.png"), big.qImage());
        QCOMPARE(QImage(mDir + "/small.jpg").size(), QSize(16, 16));
    }

    void destroyingTheSaverWaitsForItsWrite()
    {
        const QString path = mDir + "/late.png";
        const QImage pixels = noise(2000, 1500);
        {
            EditorSaver saver;
            saver.saveImage(IMG::Image(pixels), path, "png", -1);
        }
        // The file is complete the moment the saver is gone.
        QCOMPARE(QImage(path), pixels);
    }

    void failedWritesLeaveTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QString>("reason"); // the key of what the error says
        // The file-size limit makes the write fail half way (CI runs as root, so
        // permissions cannot).
        QTest::newRow("replace, write fails") << "old.jpg" << true << true << "error/nospace";
        QTest::newRow("new file, write fails") << "free.jpg" << false << true << "error/nospace";
        QTest::newRow("new file, name taken") << "old.jpg" << false << false << "error/nametaken";
        QTest::newRow("missing folder") << "missing/old.jpg" << true << false << "error/nofolder";
    }

    void failedWritesLeaveTheFileAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(bool, replace);
        QFETCH(bool, limited);
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QByteArray old = QByteArray("old bytes of another photo ").repeated(40);
        QVERIFY(LvTest::writeFile(dir + "/old.jpg", old));

        EditorSaver saver;
        Answers answers(&saver);
        {
            std::unique_ptr<LvTest::FileSizeLimit> limit;
            if (limited) {
                limit.reset(new LvTest::FileSizeLimit(4096));
                QVERIFY(limit->isSet());
            }
            saver.saveImage(IMG::Image(noise(400, 300)), dir + "/" + name, "jpeg", 95, replace);
            QVERIFY(answers.wait(1));
            // The limit stays until the thread is done with the file.
            saver.deleteThread();
        }
        QCOMPARE(answers.list.first().path, dir + "/" + name);
        QVERIFY(!answers.list.first().success);
        // The error names the file and says why.
        QFETCH(QString, reason);
        QCOMPARE(answers.list.first().error,
                 QObject::tr("error/notsaved").arg(QFileInfo(name).fileName(), QObject::tr(qPrintable(reason))));
        QCOMPARE(LvTest::readFile(dir + "/old.jpg"), old);
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"old.jpg"}));
    }

    void newFilesTakeFreeNamesOnly()
    {
        EditorSaver saver;
        Answers answers(&saver);
        const QString path = mDir + "/stamp.lvqext.jpg";
        saver.saveImage(IMG::Image(noise(32, 24)), path, "jpeg", 95, false);
        saver.saveImage(IMG::Image(noise(8, 8)), path, "jpeg", 95, false);
        QVERIFY(answers.wait(2));
        QVERIFY(answers.list.at(0).success);
        QVERIFY(!answers.list.at(1).success);
        QCOMPARE(QImage(path).size(), QSize(32, 24));
    }
};

LV_TEST_CLASS(TstSaver)
#include "tst_saver.moc"

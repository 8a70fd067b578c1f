// File names as bytes: every name Qt decodes turns back into the same bytes, UTF-8
// or not, while text read in pieces stays plain UTF-8; what the user sees of a
// name shows U+FFFD for the bytes that are no UTF-8. The test program starts as the
// program does, with the rule in place.
#include "LvTest.h"

#include "FS.h"

#include <QTextCodec>
#include <QTextDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TstFsNameCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown"); // what the user sees of it
        QTest::addColumn<bool>("raw");      // whether it holds bytes that are no UTF-8
        const QString fffd(QChar::ReplacementCharacter);
        QTest::newRow("ASCII") << QByteArray("IMG_0001.JPG") << "IMG_0001.JPG" << false;
        QTest::newRow("accents and a wide character") << QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80.jpg")
                                                      << QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80.jpg") << false;
        QTest::newRow("a byte-order mark first") << QByteArray("\xEF\xBB\xBF" "a.jpg")
                                                 << QString::fromUtf8("\xEF\xBB\xBF" "a.jpg").prepend(QChar(0xFEFF))
                                                 << false;
        QTest::newRow("a real replacement character") << QByteArray("a\xEF\xBF\xBD.jpg") << "a" + fffd + ".jpg" << false;
        QTest::newRow("a non-character") << QByteArray("a\xEF\xBF\xBE.jpg") << QString("a") + QChar(0xFFFE) + ".jpg"
                                         << false;
        QTest::newRow("Latin-1 bytes") << QByteArray("Gr\xFC\xDF" "e.jpg") << "Gr" + fffd + fffd + "e.jpg" << true;
        QTest::newRow("cut short at the end") << QByteArray("a\xC3") << "a" + fffd << true;
        QTest::newRow("a lone continuation") << QByteArray("\x80" "b") << fffd + "b" << true;
        QTest::newRow("an overlong slash") << QByteArray("a\xC0\xAF" "b") << "a" + fffd + fffd + "b" << true;
        QTest::newRow("an encoded surrogate") << QByteArray("a\xED\xA0\x80") << "a" + fffd + fffd + fffd << true;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << fffd + fffd + fffd + fffd << true;
        QTest::newRow("a character whose second half looks like a byte")
            << QByteArray("\xF0\x90\x82\x80") << QString::fromUtf8("\xF0\x90\x82\x80") << false;
    }
    void namesKeepTheirBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(bool, raw);
        const QString text = QFile::decodeName(name);
        QCOMPARE(QFile::encodeName(text), name);
        QCOMPARE(FS::hasRawBytes(text), raw);
        QCOMPARE(FS::displayText(text), shown);
        if (!raw)
            QCOMPARE(text, shown);

        // The name reaches its file through the toolkit's file classes.
        QTemporaryDir holder;
        const QByteArray path = QFile::encodeName(holder.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "photo", 5), ssize_t(5));
        ::close(fd);
        const QString decoded = QFile::decodeName(path);
        QVERIFY(QFileInfo::exists(decoded));
        QCOMPARE(LvTest::readFile(decoded), QByteArray("photo"));
        QVERIFY(QFile::rename(decoded, decoded + ".bak"));
        struct stat st;
        QVERIFY(::lstat((path + ".bak").constData(), &st) == 0);
        QVERIFY(QFile::remove(decoded + ".bak"));
    }

    // Text read in pieces (a stream, a decoder) is plain UTF-8, a sequence cut in
    // two included; and a name written out is as the user sees it.
    void textStaysUtf8()
    {
        std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
        QString text = decoder->toUnicode("caf\xC3", 4);
        text += decoder->toUnicode("\xA9 \xFF!", 4);
        const QString fffd(QChar::ReplacementCharacter);
        QCOMPARE(text, QString::fromUtf8("caf\xC3\xA9 ") + fffd + "!");
        QCOMPARE(FS::displayNameOfPath(QFile::decodeName("/photos/c\xFF.jpg")), "c" + fffd + ".jpg");
    }
};

LV_TEST_CLASS(TstFsNameCodec)
#include "tst_fsnamecodec.moc"

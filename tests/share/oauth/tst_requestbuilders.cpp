/*
 * Checks how request parameters are ordered and how they are written into a URL query, a
 * urlencoded form body and a multipart body. The URL cases are table driven: a row gives a base
 * address and a flat list of alternating names and values, which is fed to a builder pair by pair.
 * The body cases compare exact bytes, so a change in escaping, part order or line endings shows up
 * here.
 */
#include "LvTest.h"

#include "RequestBodyBuilder.h"
#include "RequestUrlBuilder.h"

class TstRequestBuilders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parametersOrderByNameThenValue()
    {
        using OAuth::RequestParameter;
        QVERIFY(RequestParameter("a", "z") < RequestParameter("b", "a"));
        QVERIFY(RequestParameter("a", "1") < RequestParameter("a", "2"));
        QVERIFY(!(RequestParameter("a", "2") < RequestParameter("a", "1")));
        // Upper case sorts before lower case (UTF-16 code units).
        QVERIFY(RequestParameter("Z", "") < RequestParameter("a", ""));
    }

    void urlQuery_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("expected");
        // b is given twice and the 3 replaces the 1; a comes out first although it was added after
        // b.
        QTest::newRow("sorted, later value wins") << "https://h.test/p" << QStringList{"b", "1", "a", "2", "b", "3"}
                                                  << "https://h.test/p?a=2&b=3";
        // Parameters already in the base stay in front, unsorted and unmerged: b=0 remains beside
        // the added b=1, and only the added ones are ordered among themselves.
        QTest::newRow("base query first") << "https://h.test/p?b=0&z=9" << QStringList{"b", "1", "a", "2"}
                                          << "https://h.test/p?b=0&z=9&a=2&b=1";
        QTest::newRow("no parameters") << "https://h.test/p?perms=write" << QStringList{}
                                       << "https://h.test/p?perms=write";
        // The + stays literal in a URL query, while formBody() expects it as %2B in a form body.
        QTest::newRow("delimiters encoded") << "https://h.test/p" << QStringList{"q", "a&b=c#d e+f"}
                                            << "https://h.test/p?q=a%26b%3Dc%23d%20e+f";
    }
    void urlQuery()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, pairs);
        QFETCH(QString, expected);
        OAuth::RequestUrlBuilder builder(base);
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            builder.addParameter(pairs.at(i), pairs.at(i + 1));
        QCOMPARE(builder.toUrl().toString(QUrl::FullyEncoded), expected);
        // Asking twice gives the same.
        QCOMPARE(builder.toUrl().toString(QUrl::FullyEncoded), expected);
    }

    void formBody()
    {
        OAuth::RequestBodyBuilder form(false, QString());
        QCOMPARE(form.contentType(), QString("application/x-www-form-urlencoded"));
        QCOMPARE(form.data(), QByteArray());
        form.addParameter("z", "a b");
        form.addParameter("a", QString::fromUtf8("ü+&=~"));
        form.addParameter("f", "photo.jpg", QByteArray("bytes"));
        form.addMimeParameter("Content-Type: text/plain", "raw");
        form.addParameterList({{"m", "1"}, {"m", "2"}});
        // Unlike the URL builder, the form keeps the order of adding (z before a) and both values
        // of m. The file and the MIME part leave no trace in a urlencoded body. The ü is escaped
        // as its two UTF-8 bytes, C3 BC.
        QCOMPARE(form.data(), QByteArray("z=a%20b&a=%C3%BC%2B%26%3D~&m=1&m=2"));
    }

    void multipartBodies()
    {
        OAuth::RequestBodyBuilder empty(true, QString());
        QCOMPARE(empty.data(), QByteArray());
        QVERIFY(QRegularExpression("^multipart/form-data; boundary=\"-{19}\\d+\\.\\d+\\.\\d+\\.\\d+\\.\\d+\"$")
                    .match(empty.contentType())
                    .hasMatch());
        OAuth::RequestBodyBuilder other(false, QString());
        QVERIFY(empty.boundary() != other.boundary());
        QVERIFY(empty.boundary() != OAuth::RequestBodyBuilder(true).boundary());

        OAuth::RequestBodyBuilder body(true, "multipart/related");
        body.addParameter("status", QString::fromUtf8("Größe"));
        // The length is given because the data begins with a NUL, at which a plain C string would
        // end. The line break and hyphens resemble the start of a delimiter and must still be
        // copied unchanged.
        const QByteArray image("\x00\xff\r\n--x", 7);
        body.addParameter("media", "a\"b.jpg", image);
        const QByteArray b = body.boundary().toLatin1();
        // The quote in the file name turns into an underscore, as it would otherwise end the
        // quoted filename value. Text goes out as plain UTF-8, without percent escapes.
        const QByteArray expected = "--" + b + "\r\n" + "Content-Disposition: form-data; name=\"status\"\r\n\r\n" +
                                    QString::fromUtf8("Größe").toUtf8() + "\r\n" + "--" + b + "\r\n" +
                                    "Content-Disposition: form-data; name=\"media\"; filename=\"a_b.jpg\"\r\n\r\n" +
                                    image + "\r\n" + "--" + b + "--\r\n";
        QCOMPARE(body.data(), expected);
        QCOMPARE(body.contentType(), "multipart/related; boundary=\"" + body.boundary() + "\"");

        OAuth::RequestBodyBuilder raw(true);
        // The header lines are passed without a closing line break; the builder adds it and the
        // blank line before the content.
        raw.addMimeParameter("Content-Type: application/atom+xml\r\nX-Part: 1", "<entry/>");
        QCOMPARE(raw.data(), "--" + raw.boundary().toLatin1() +
                                 "\r\nContent-Type: application/atom+xml\r\nX-Part: 1\r\n\r\n<entry/>\r\n--" +
                                 raw.boundary().toLatin1() + "--\r\n");
    }
};

LV_TEST_CLASS(TstRequestBuilders)
#include "tst_requestbuilders.moc"

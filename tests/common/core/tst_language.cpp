/*
 * Checks the path from language files to translated text, first on single tables and then through
 * CoLanguage as a whole. The table tests write a small ini text, load it and run one processing
 * step at a time: platform tags, references or comments. The later tests load a language from a
 * resource folder built once at the start, where English supplies the keys and the chosen language
 * or a custom file replaces their values. CoLanguage's state is static and shared between tests,
 * so each test that looks up translations loads its language first. System language detection is
 * checked in a child process.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoLanguage.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>

namespace {

// Creates missing parent folders and replaces an existing file. A QVERIFY that fails here marks
// the running test as failed but returns only from this helper.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Loads the text as a fresh table and does nothing more: platform tags, references and comments
// stay as written until a test calls the matching process function. Each call overwrites the same
// m.ini.
CoLanguage::LangMap mapOf(const QString &dir, const QByteArray &text)
{
    const QString path = dir + QStringLiteral("/m.ini");
    writeFile(path, text);
    CoLanguage::LangMap map;
    map.load(path, false);
    return map;
}

} // namespace

class TstLanguage : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Resource folder shared by the tests; the child process of systemLanguageFallbacks is given
    // this path as well.
    QString mRes;

private Q_SLOTS:
    void initTestCase()
    {
        mRes = mDir.path() + "/res";
        // pt_br is listed but gets no file of its own, which the fallback from pt_BR to pt depends
        // on. Likewise, fr.ini holds a key that en.ini lacks, and en.ini has an empty value and a
        // reference to a key that French translates.
        writeFile(mRes + "/lang/lang.ini", "en = English\npt_br = Portugues (Brasil)\npt = Portugues\nfr = Francais\n");
        writeFile(mRes + "/lang/en.ini",
                  "[menu]\nopen = Open\nquit %1 = Quit %1\n"
                  "[dlg]\ntitle = Title\ntitle(mac) = Mac Title\nb = Bee\na = [[dlg/b]] here\nempty =\n"
                  "[language]\nauto = Automatic\n"
                  "[mac_application_menu]\nquit %1 = Quit App %1\n");
        writeFile(mRes + "/lang/fr.ini", "[menu]\nopen = Ouvrir\nnew = Nouveau\n[dlg]\ntitle = Titre\nb = Abeille\n");
        writeFile(mRes + "/lang/pt.ini", "[menu]\nopen = Abrir\n");
        CoLanguage::setResourcePath(mRes);
    }

    void cleanup()
    {
        // Forgets the custom file, which would otherwise take the place of the language the next
        // test loads.
        CoLanguage::setCustomFile(QString());
    }

    // ------------------------------------------------------------ file grammar

    void entryLines()
    {
        // Each line is a case of the grammar. The first "=" splits key from value and both are
        // trimmed, so "key = a = b " gives "a = b". One leading "-" or "?" is dropped, so "--k3"
        // becomes "-k3". A section name is trimmed and text after its bracket ignored, and "[]"
        // returns to keys without a section.
        const auto m = mapOf(mDir.path(),
                             "key = a = b \n=x\nnokey\n- = x\n-k1 = x\n?k2 = y\n--k3 = z\n"
                             "[ menu ] junk\nopen = x\n[]\nopen = top\nml = line1\\nline2\n# c = d\n; e = f\n");
        QCOMPARE(m.value("key"), QStringLiteral("a = b"));
        QVERIFY(m.value("").isNull());
        QVERIFY(m.value("nokey").isNull());
        QCOMPARE(m.value("k1"), QStringLiteral("x"));
        QCOMPARE(m.value("k2"), QStringLiteral("y"));
        QCOMPARE(m.value("-k3"), QStringLiteral("z"));
        // Lookup ignores case in both the section and the key.
        QCOMPARE(m.value("MENU/Open"), QStringLiteral("x"));
        QCOMPARE(m.value("open"), QStringLiteral("top"));
        QCOMPARE(m.value("ml"), QStringLiteral("line1\nline2"));
        QVERIFY(m.value("# c").isNull());
        QVERIFY(m.value("; e").isNull());
        // The line break that loading made out of the two characters \n is written back in escaped
        // form, so the entry stays on one line.
        QVERIFY(m.toIni().contains(QStringLiteral("ml = line1\\nline2\n")));
    }

    void platformTags()
    {
        // The mac tag applies here and the win tag does not: "title(mac)" replaces the value of
        // "title", while "other" keeps its own.
        auto m = mapOf(mDir.path(), "title = Text\ntitle(mac) = Mac text\nother = O\nother(win) = W\nopen (mac) = M\n");
        m.processPlatformTag();
        QCOMPARE(m.value("title"), QStringLiteral("Mac text"));
        QCOMPARE(m.value("other"), QStringLiteral("O"));
        QVERIFY(m.value("open").isNull()); // the base keeps its trailing blank
    }

    void references()
    {
        auto m = mapOf(mDir.path(), "x = X\ny = Y\nboth = [[x]] and [[y]]\nunknown = [[x]] and [[nope]]\n"
                                    "c0 = end\nc1 = [[c0]]\nc2 = [[c1]]\nc3 = [[c2]]\nc4 = [[c3]]\nc5 = [[c4]]\n"
                                    "c6 = [[c5]]\n");
        m.processDefinedValue();
        QCOMPARE(m.value("both"), QStringLiteral("X and Y"));
        // One reference that cannot be resolved leaves the entire value as it was, including
        // [[x]], which is known.
        QCOMPARE(m.value("unknown"), QStringLiteral("[[x]] and [[nope]]"));
        // Each entry gets at most five replacements, whatever the hash order.
        const QString c6 = m.value("c6");
        // If c6 is handled before the others, its five replacements run from [[c5]] through
        // [[c4]], [[c3]], [[c2]] and [[c1]] and stop at [[c0]]. If the shorter links were resolved
        // earlier, it reaches "end". Both results are valid.
        QVERIFY(c6 == "end" || c6.startsWith("[[c"));
        QVERIFY(m.value("c1") == "end");
    }

    void comments()
    {
        // Both closed comments go, together with the blanks before them; a comment that is never
        // closed counts as text.
        auto m = mapOf(mDir.path(), "gap = 10px /* gap */ /* x */\nopen = a /* no end\n");
        m.processComment();
        QCOMPARE(m.value("gap"), QStringLiteral("10px"));
        QCOMPARE(m.value("open"), QStringLiteral("a /* no end"));
    }

    void mergeAndMissingFiles()
    {
        auto m = mapOf(mDir.path(), "a = 1\n");
        writeFile(mDir.path() + "/other.ini", "b = 2\na = 3\n");
        // With true, loading only replaces values of keys already in the table: a changes from 1
        // to 3 and b is discarded. With false the old content is dropped first, so a missing file
        // leaves the table empty.
        m.load(mDir.path() + "/other.ini", true);
        QVERIFY(m.value("b").isNull());
        QCOMPARE(m.value("a"), QStringLiteral("3"));
        QCOMPARE(m.toList().size(), 1);
        m.load(mDir.path() + "/missing.ini", false);
        QVERIFY(m.isEmpty());
    }

    // A user's file: a byte-order mark is skipped, a file beyond the limit or one
    // that is not a regular file is not read, and references cannot copy a long
    // text without end.
    void filesFromOutside()
    {
        const auto marked = mapOf(mDir.path(), "\xEF\xBB\xBF[menu]\nopen = Open\n");
        QCOMPARE(marked.value("menu/open"), QStringLiteral("Open"));

        QByteArray large = "[menu]\nopen = Big\n";
        // Pads the text to one byte above the limit. Chopping that byte then gives exactly the
        // limit, which must still be read.
        large.append(QByteArray(int(CoLanguage::kMaxFileSize) - large.size() + 1, '#'));
        QVERIFY(mapOf(mDir.path(), large).isEmpty());
        large.chop(1);
        QCOMPARE(mapOf(mDir.path(), large).value("menu/open"), QStringLiteral("Big"));

        CoLanguage::LangMap folder;
        folder.load(mDir.path(), false);
        QVERIFY(folder.isEmpty());

        // 1 MiB of text referred to 64 times: only the first four copies are made.
        QByteArray text = "big = " + QByteArray(1024 * 1024, 'x') + "\n";
        for (int i = 0; i < 64; ++i)
            text += "r" + QByteArray::number(i) + " = <[[big]]>\n";
        auto m = mapOf(mDir.path(), text);
        m.processDefinedValue();
        int copied = 0;
        for (int i = 0; i < 64; ++i) {
            const QString value = m.value("r" + QString::number(i));
            // A value is either left whole or replaced whole; the extra 2 are the angle brackets
            // around the 1 MiB text.
            QVERIFY(value == "<[[big]]>" || value.size() == 1024 * 1024 + 2);
            // An untouched "<[[big]]>" has 9 characters, so 100 tells the two apart. The copies
            // are counted, not named, so the test does not depend on which entries are handled
            // first.
            copied += value.size() > 100 ? 1 : 0;
        }
        QCOMPARE(copied, CoLanguage::kMaxReferenceGrowth / (1024 * 1024));
    }

    void listKeepsCaseAndIniForm()
    {
        auto m = mapOf(mDir.path(), "PT_BR = Portuguese\n");
        // Keys are looked up without regard to case, but the list returns them as they were
        // written.
        QCOMPARE(m.toList(), (QList<QPair<QString, QString>>{{"PT_BR", "Portuguese"}}));
        auto menu = mapOf(mDir.path(), "[menu]\nopen = Open\n");
        // toIni() puts the application version in its header, so it is fixed for the comparison.
        QCoreApplication::setApplicationVersion("2.9");
        QCOMPARE(menu.toIni(), QStringLiteral("\n#Language File\n#Version 2.9\n\n[menu]\nopen = Open\n"));
    }

    // -------------------------------------------------------------- translations

    void englishBeneathChosenLanguage()
    {
        CoLanguage::load("fr");
        QCOMPARE(CoLanguage::lang(), QStringLiteral("fr"));
        QCOMPARE(tr("menu/open"), QStringLiteral("Ouvrir"));
        // An ampersand in the looked-up text is ignored, and so is case.
        QCOMPARE(tr("&Menu/Open"), QStringLiteral("Ouvrir"));
        QCOMPARE(tr("menu/new"), QStringLiteral("menu/new")); // not in English: no key added
        // title(mac) overrides after the overlay; references resolve on the overlaid table.
        QCOMPARE(tr("dlg/title"), QStringLiteral("Mac Title"));
        // The value comes from English as "[[dlg/b]] here", but dlg/b is already French when the
        // reference is resolved.
        QCOMPARE(tr("dlg/a"), QStringLiteral("Abeille here"));
        QCOMPARE(tr("dlg/empty"), QString(""));
        // An entry that is deliberately empty must not look like a missing one, which would return
        // its key.
        QVERIFY(!tr("dlg/empty").isNull());
        // The English value stays available beneath the French one.
        QCOMPARE(CoLanguage::englishValue("dlg/b"), QStringLiteral("Bee"));
        QCOMPARE(CoLanguage::value("nothing/here"), QStringLiteral("nothing/here"));
        // Qt's own lookup reaches the same table, with the context as section. The ampersand and
        // trailing blank are dropped, and the English text shows because fr.ini has no such entry.
        QCOMPARE(QCoreApplication::translate("MAC_APPLICATION_MENU", "&Quit %1 "), QStringLiteral("Quit App %1"));
    }

    // The rows cover a listed language whose file is missing, a region reduced to its language,
    // and a language that is not offered, which ends at English.
    void systemLanguageFallbacks_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt_BR without pt_br file") << "pt_BR" << "pt";
        QTest::newRow("fr_FR") << "fr_FR" << "fr";
        QTest::newRow("de_DE") << "de_DE" << "en";
    }

    void systemLanguageFallbacks()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // The system locale is read once per process: ask a child process that starts with it.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale + ".UTF-8");
        env.insert("LANG", locale + ".UTF-8");
        env.insert("LV_PROBE_RES", mRes);
        child.setProcessEnvironment(env);
        // The same program is started again with arguments that limit it to the probe function.
        child.start(QCoreApplication::applicationFilePath(), {"language", "probeSystemLanguage"});
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        // The closing semicolon makes the match exact: without it, "pt" would also be found in
        // "pt_br".
        QVERIFY2(out.contains("PROBE lang=" + expected + ";"), qPrintable(out));
    }

    // Runs only inside the child process of systemLanguageFallbacks.
    void probeSystemLanguage()
    {
        const QString res = qEnvironmentVariable("LV_PROBE_RES");
        // In an ordinary run the variable is not set and the function passes without doing
        // anything.
        if (res.isEmpty())
            return;
        CoLanguage::setResourcePath(res);
        // No language is named, so load() has to choose one from the system locale the child was
        // started with.
        CoLanguage::load(QString());
        qWarning("PROBE lang=%s;", qPrintable(CoLanguage::lang()));
        QCOMPARE(CoLanguage::systemLang(), CoLanguage::lang());
    }

    void customFileOverridesAndKeepsEnglishCode()
    {
        writeFile(mDir.path() + "/custom.ini", "[menu]\nopen = Custom Open\n");
        CoLanguage::setCustomFile(mDir.path() + "/custom.ini");
        CoLanguage::load("fr");
        // French was asked for, but a custom file takes its place over English and the code stays
        // "en". That is why dlg/b below is "Bee" and not "Abeille".
        QCOMPARE(CoLanguage::lang(), QStringLiteral("en"));
        QCOMPARE(tr("menu/open"), QStringLiteral("Custom Open"));
        QCOMPARE(tr("dlg/b"), QStringLiteral("Bee"));
    }

    void namesAndChoice()
    {
        CoLanguage::load("en");
        // Counts the entries of lang.ini, including pt_br, which has no file.
        QCOMPARE(CoLanguage::list().size(), 4);
        QCOMPARE(CoLanguage::langName("fr"), QStringLiteral("Francais"));
        QVERIFY(CoLanguage::langName("").startsWith(QStringLiteral("Automatic")));

        CoConfig::setValue("System/Language", "fr");
        // The result tells whether the setting changed: false for the stored "fr", true for "pt".
        QVERIFY(!CoLanguage::setConfigLang("fr"));
        QVERIFY(CoLanguage::setConfigLang("pt"));
        QCOMPARE(CoLanguage::configLang(), QStringLiteral("pt"));
        // Setting the language only stores it; load() without an argument reads the stored choice
        // and switches the texts.
        CoLanguage::load();
        QCOMPARE(CoLanguage::lang(), QStringLiteral("pt"));
        QCOMPARE(tr("menu/open"), QStringLiteral("Abrir"));
    }
};

LV_TEST_CLASS(TstLanguage)
#include "tst_language.moc"

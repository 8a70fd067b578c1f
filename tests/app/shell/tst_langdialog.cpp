// The language dialog over a language folder made at test time (English, German,
// French), its export and the files dropped on it; the locale table and its dialog.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoToast.h"
#include "DateTimeUtil.h"
#include "LangDialog.h"
#include "LocaleDialog.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {
// The condition asks toast() afresh whenever it is evaluated and tests it for null first, so a
// toast that does not exist yet counts as not shown instead of crashing the test.
bool toastShows(const QString &text)
{
    return LvTest::waitFor([&] { return toast() && toast()->isVisible() && toast()->currentText() == text; });
}

// Sends a drag of these URLs and its drop; whether the drag was taken.
bool drop(QWidget *target, const QList<QUrl> &urls)
{
    // The events keep a plain pointer to this data, so it has to outlive both sends. sendEvent()
    // delivers synchronously, which makes a local variable enough.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A widget that refuses the enter gets no drop, as in a real drag, so the function stops here.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropEvent);
    // Copy and move were both offered. The drop has to end as a copy, because a move would tell
    // the drag's source that it may delete its file.
    return dropEvent.isAccepted() && dropEvent.dropAction() == Qt::CopyAction;
}

// The index of the format that goes with a language code. getFormatIndex() without an argument,
// used further down, gives the format in use.
int formatOf(const char *language)
{
    return DateTimeUtil::getFormatIndex(QLatin1String(language));
}
} // namespace

// The tests work on static settings of CoConfig, CoLanguage and DateTimeUtil and on one folder,
// mRoot. init() puts the language, format and custom file back before each test function and each
// data row, but files written under mRoot stay, so tests use subfolders of their own.
class TstLangDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once. The language files have to exist before setResourcePath() and load() point
    // CoLanguage at them, and a failed check here keeps the tests from running.
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        mRoot = LvTest::newTempDir(mDir);
        QFile english(QStringLiteral(":/res/lang/en.ini"));
        QVERIFY(english.open(QIODevice::ReadOnly));
        QVERIFY(LvTest::writeFile(mRoot + "/res/lang/en.ini", english.readAll()));
        // A title is all these two files need: "Sprache" or "Langue" is enough to tell which
        // language was loaded.
        QVERIFY(LvTest::writeFile(mRoot + "/res/lang/de.ini", "[language]\ntitle = Sprache\n"));
        QVERIFY(LvTest::writeFile(mRoot + "/res/lang/fr.ini", "[language]\ntitle = Langue\n"));
        // The order of these lines is the order the dialog's list is expected to have, with en
        // before de, so it is not alphabetical by code.
        QVERIFY(LvTest::writeFile(mRoot + "/res/lang/lang.ini", "en = English\nde = Deutsch\nfr = Français\n"));
        CoLanguage::setResourcePath(mRoot + "/res");
        CoLanguage::load();
        // The formats these tests move between are distinct.
        QVERIFY(formatOf("de") != formatOf("fr"));
    }
    // The settings are static and outlive this object, so they go back to the built-in resources.
    // load() comes last because it has to see both changes.
    void cleanupTestCase()
    {
        CoLanguage::setCustomFile(QString());
        CoLanguage::setResourcePath(QStringLiteral(":/res"));
        CoLanguage::load();
    }

    void init()
    {
        // German with its own format, as stored by an earlier OK.
        CoConfig::setValue(QStringLiteral("System/Language"), QStringLiteral("de"));
        // The cache is reset after the new index is stored, so a format kept from the test before
        // does not linger.
        DateTimeUtil::setConfigFormatIndex(formatOf("de"));
        DateTimeUtil::resetCache();
        CoLanguage::setCustomFile(QString());
    }

    // Rows follow codes(): 0 is automatic with an empty code, 1 en, 2 de, 3 fr. The "de" stored by
    // init() therefore makes row 2 current.
    void listAndInitialState()
    {
        LangDialog dialog;
        QCOMPARE(dialog.codes(), QStringList({"", "en", "de", "fr"}));
        QListWidget *list = dialog.languageList();
        QCOMPARE(list->count(), 4);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Automatic")));
        QCOMPARE(list->item(3)->text(), QStringLiteral("Français"));
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(dialog.formatBox()->count(), DateTimeUtil::formatSampleList().size());
        QCOMPARE(dialog.formatBox()->currentIndex(), formatOf("de"));
        QVERIFY(!dialog.okButton()->isEnabled());
        // The dialog is never shown here, so isVisible() would be false for the button in either
        // state. isVisibleTo() tells whether it would appear along with the dialog.
        QVERIFY(!dialog.exportButton()->isVisibleTo(&dialog));
        QVERIFY(!dialog.localeButton());
        dialog.setExportEnabled(true);
        QVERIFY(dialog.exportButton()->isVisibleTo(&dialog));
    }

    // OK is to be enabled only while the language or the format differs from what the dialog
    // opened with. The window must be exposed first, because the mouse events need laid-out rows.
    void okOnlyForAChange()
    {
        LangDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget *list = dialog.languageList();

        // A double-click on the row already chosen does nothing.
        const QRect current = list->visualItemRect(list->item(2));
        // visualItemRect() is in viewport coordinates, and the view takes its mouse events there,
        // so the viewport is the target and not the list.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, current.center());
        QVERIFY(dialog.isVisible());
        // Zero is also the result of a rejected dialog, so it takes the visibility check as well
        // to show that nothing closed it.
        QCOMPARE(dialog.result(), 0);

        // Another language brings its format; going back restores both and OK goes off.
        list->setCurrentRow(3);
        QCOMPARE(dialog.formatBox()->currentIndex(), formatOf("fr"));
        QVERIFY(dialog.okButton()->isEnabled());
        list->setCurrentRow(2);
        QCOMPARE(dialog.formatBox()->currentIndex(), formatOf("de"));
        QVERIFY(!dialog.okButton()->isEnabled());
        // Only the format changes here. This relies on German's format not being index 0;
        // otherwise the box would not move and OK would stay off.
        dialog.formatBox()->setCurrentIndex(0);
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.formatBox()->setCurrentIndex(formatOf("de"));
        QVERIFY(!dialog.okButton()->isEnabled());

        // Now a double-click on another language is an OK.
        const QRect french = list->visualItemRect(list->item(3));
        // The single click makes French the current row, which brings its format and enables OK
        // before the double-click arrives.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, french.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, french.center());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(CoLanguage::configLang(), QStringLiteral("fr"));
        QCOMPARE(DateTimeUtil::getFormatIndex(), formatOf("fr"));
    }

    void automaticRowTakesTheSystemFormat()
    {
        // The system language depends on the machine. The format box already stands at German's
        // index, so if the system's format were the same, the comparison below could not show that
        // the row changed it.
        const int system = DateTimeUtil::getFormatIndex(CoLanguage::systemLang());
        if (system == formatOf("de"))
            QSKIP("the system language's format is German's");
        LangDialog dialog;
        dialog.languageList()->setCurrentRow(0);
        QCOMPARE(dialog.formatBox()->currentIndex(), system);
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The fallback "?" would come back if the key were missing, so this proves that the
        // automatic choice is stored as an empty value and not merely left out.
        QCOMPARE(CoConfig::stringValue(QStringLiteral("System/Language"), QStringLiteral("?")), QString());
    }

    void formatOnlyChangeIsAccepted()
    {
        LangDialog dialog;
        dialog.formatBox()->setCurrentIndex(0);
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(CoLanguage::configLang(), QStringLiteral("de"));
        // The format in use changes at once.
        QCOMPARE(DateTimeUtil::getFormatIndex(), 0);
        // Single-digit fields show the zero padding, and their different values 3, 4, 5, 6 and 7
        // would reveal any two that were swapped.
        QCOMPARE(DateTimeUtil::toDateTimeString(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7))),
                 QStringLiteral("2021-03-04 05:06:07"));
    }

    void exportWritesTheTexts()
    {
        const QString folder = mRoot + "/exports";
        QVERIFY(QDir().mkpath(folder));
        CoConfig::setValue(QStringLiteral("System/LanguageExportPath"), folder);
        // The chosen folder differs from the configured one, so the check of LanguageExportPath
        // below can tell that the export stored the folder it really used.
        const QString target = mRoot + "/chosen/out.txt";
        QVERIFY(QDir().mkpath(mRoot + "/chosen"));
        LangDialog dialog;
        dialog.setExportEnabled(true);
        dialog.show();

        QString proposed;
        // The handler has to be in place before the click, because the modal file dialog keeps
        // click() from returning. It reads the proposed name before chooseFile() replaces it.
        whenModal<QFileDialog>([&](QFileDialog *files) {
            proposed = files->selectedFiles().value(0);
            chooseFile(files, target);
            // QFileDialog declares accept() protected while QDialog has it public, hence the cast.
            // The call is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(files)->accept();
        });
        dialog.exportButton()->click();
        QCOMPARE(proposed, folder + "/lang_2_9.txt");
        const QByteArray bytes = LvTest::readFile(target);
        // The file opens with the three-byte UTF-8 byte order mark, and the comparison below skips
        // it with mid(3).
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes.mid(3), CoLanguage::toIni().toUtf8());
        QVERIFY(bytes.contains("[language]"));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("System/LanguageExportPath"), QString()), mRoot + "/chosen");
        QVERIFY(toastShows(QStringLiteral("Done")));
        QVERIFY(dialog.isVisible());
    }

    void failedExportKeepsTheOldFile()
    {
        const QString target = mRoot + "/kept/lang.txt";
        QVERIFY(LvTest::writeFile(target, "earlier export"));
        LangDialog dialog;
        dialog.setExportEnabled(true);
        dialog.show();
        bool askedToReplace = false;
        // Two modal dialogs are nested here. accept() asks about the existing file and waits for
        // the answer, so the inner handler is set up before accept() is called.
        whenModal<QFileDialog>([&](QFileDialog *files) {
            chooseFile(files, target);
            // The file dialog asks before it names an existing file.
            whenModal<QMessageBox>([&](QMessageBox *box) {
                askedToReplace = true;
                box->button(QMessageBox::Yes)->click();
            });
            static_cast<QDialog *>(files)->accept();
        });
        {
            // With files limited to 64 bytes the export fails while writing. The braces keep the
            // limit to the click alone, so the checks and later tests run without it.
            LvTest::FileSizeLimit limit(64);
            QVERIFY(limit.isSet());
            dialog.exportButton()->click();
        }
        QVERIFY(askedToReplace);
        QCOMPARE(LvTest::readFile(target), QByteArray("earlier export"));
        // Hidden files are listed too, so a partly written temporary file left beside the target
        // would fail the test.
        QCOMPARE(QDir(mRoot + "/kept").entryList(QDir::Files | QDir::Hidden), QStringList({"lang.txt"}));
        QVERIFY(toastShows(QStringLiteral("The language file could not be exported.")));
    }

    // A name typed without an extension is exported with ".txt"; the same name again
    // replaces that file only after a Yes, a No keeps the earlier export.
    void exportAddsTheExtension()
    {
        const QString dir = mRoot + "/bare";
        QVERIFY(QDir().mkpath(dir));
        LangDialog dialog;
        dialog.setExportEnabled(true);
        dialog.show();
        const QByteArray texts = QByteArray("\xEF\xBB\xBF") + CoLanguage::toIni().toUtf8();
        // "taken" means that mine.txt exists beforehand, "replace" is the answer to the question.
        // The first step finds no file and writes the texts, the second answers No and keeps
        // "earlier export", the third answers Yes and ends with the texts.
        const struct
        {
            bool taken;
            bool replace;
        } steps[] = {{false, true}, {true, false}, {true, true}};
        for (const auto &step : steps) {
            // The first step leaves a real export behind, so the old content is written again to
            // make a kept file and a replaced one distinguishable.
            if (step.taken)
                QVERIFY(LvTest::writeFile(dir + "/mine.txt", "earlier export"));
            QString question;
            answerSaveDialog(dir + "/mine", step.replace, &question);
            dialog.exportButton()->click();
            // The question stays empty if none was asked. When one comes it must name mine.txt
            // although "mine" was typed, so the extension is added before the check for an
            // existing file.
            QCOMPARE(question.contains("mine.txt"), step.taken);
            QCOMPARE(LvTest::readFile(dir + "/mine.txt"),
                     step.taken && !step.replace ? QByteArray("earlier export") : texts);
            QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"mine.txt"});
        }
    }

    void droppedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("language file") << "file" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("larger than 4 MiB") << "large" << false;
        QTest::newRow("named pipe") << "fifo" << false;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("remote address") << "remote" << false;
    }
    void droppedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        const QString folder = mRoot + "/drop-" + kind;
        QVERIFY(QDir().mkpath(folder));
        // The "missing" row matches none of the branches below, so its address names a file that
        // is never created.
        QUrl url = QUrl::fromLocalFile(folder + "/custom.txt");
        const QByteArray texts = "\xEF\xBB\xBF[language]\ntitle = Meine Sprache\n";
        if (kind == QLatin1String("file")) {
            QVERIFY(LvTest::writeFile(folder + "/custom.txt", texts));
        } else if (kind == QLatin1String("folder")) {
            url = QUrl::fromLocalFile(folder);
        } else if (kind == QLatin1String("large")) {
            QVERIFY(LvTest::writeFile(folder + "/custom.txt", texts));
            QFile file(folder + "/custom.txt");
            // The file still begins with valid language text and is one byte over the limit, so
            // its size is the only reason to refuse it.
            QVERIFY(file.resize(CoLanguage::kMaxFileSize + 1));
        } else if (kind == QLatin1String("fifo")) {
            // Opening a pipe for reading blocks until something writes to it, so a dialog that
            // opened this one without checking its type would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(folder + "/custom.txt").constData(), 0600), 0);
        } else if (kind == QLatin1String("remote")) {
            url = QUrl(QStringLiteral("https://example.test/custom.txt"));
        }

        LangDialog dialog;
        dialog.show();
        // Taken as a drag whatever it holds; only a language file is used.
        QVERIFY(drop(&dialog, {url}));
        QCOMPARE(dialog.result() == QDialog::Accepted, taken);
        QCOMPARE(dialog.isVisible(), !taken);

        // Loading again shows what the drop left in the settings: the custom file's title if it
        // was taken, otherwise still the German one.
        CoLanguage::load();
        QCOMPARE(CoLanguage::value(QStringLiteral("language/title")),
                 taken ? QStringLiteral("Meine Sprache") : QStringLiteral("Sprache"));
        // init() clears the custom file but does not load, so without this the custom texts would
        // stay in use for the tests that follow.
        CoLanguage::setCustomFile(QString());
        CoLanguage::load();
    }

    void dragWithoutFilesIsRefused()
    {
        LangDialog dialog;
        QMimeData data;
        // The text looks like a path, but the drag carries no URLs, and those are what the dialog
        // goes by.
        data.setText(QStringLiteral("/tmp/custom.txt"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &enter);
        QVERIFY(!enter.isAccepted());
    }

    void localeTable()
    {
        QCOMPARE(LOCALE_DB::countLocale(), 158);
        // Two lower-case letters, then optionally an underscore and two capitals: "af" and "en_US"
        // match, "en-US" does not.
        const QRegularExpression code(QStringLiteral("^[a-z]{2}(_[A-Z]{2})?$"));
        QSet<QString> codes;
        for (int i = 0; i < LOCALE_DB::countLocale(); ++i) {
            QVERIFY2(code.match(LOCALE_DB::localeNth(i)).hasMatch(), qPrintable(LOCALE_DB::localeNth(i)));
            codes.insert(LOCALE_DB::localeNth(i));
            // Looking up each row in both directions fails if two rows share a name or a code,
            // since a lookup can return only one of them.
            QCOMPARE(LOCALE_DB::localeByName(LOCALE_DB::nameNth(i)), LOCALE_DB::localeNth(i));
            QCOMPARE(LOCALE_DB::nameByLocale(LOCALE_DB::localeNth(i)), LOCALE_DB::nameNth(i));
            if (i > 0)
                QVERIFY2(LOCALE_DB::nameNth(i - 1).toLatin1() < LOCALE_DB::nameNth(i).toLatin1(),
                         qPrintable(LOCALE_DB::nameNth(i)));
        }
        QCOMPARE(codes.size(), 158);
        QCOMPARE(LOCALE_DB::localeNth(0), QStringLiteral("af"));
        QCOMPARE(LOCALE_DB::localeNth(157), QStringLiteral("zu"));
        // 157 is the last row, so 158 is one past the end and has to give an empty string.
        QCOMPARE(LOCALE_DB::localeNth(158), QString());

        QCOMPARE(LOCALE_DB::localeByName(QStringLiteral("English - United States")), QStringLiteral("en_US"));
        // Names are matched with their case: the same words in lower case find nothing.
        QCOMPARE(LOCALE_DB::localeByName(QStringLiteral("english - united states")), QString(""));
        QCOMPARE(LOCALE_DB::localeByName(QStringLiteral("Klingon")), QString(""));
        // QCOMPARE treats null and empty strings as equal, so a separate check pins down that an
        // unknown name gives a string that is not null.
        QVERIFY(!LOCALE_DB::localeByName(QStringLiteral("Klingon")).isNull());
        QCOMPARE(LOCALE_DB::nameByLocale(QStringLiteral("xx_YY")), QString(""));
        // By the rule, and the rows named otherwise.
        const QList<QPair<const char *, const char *>> names{
            {"de_CH", "German - Switzerland"},   {"pt_BR", "Portuguese - Brazil"},
            {"ja", "Japanese"},                  {"az_AZ", "Azeri"},
            {"zh_HK", "Chinese - Hong Kong SAR"}, {"zh_MO", "Chinese - Macau SAR"},
            {"en_CB", "English - Caribbean"},     {"en_GB", "English - Great Britain"},
            {"en_PH", "English - Phillippines"},  {"en_ZA", "English - Southern Africa"},
            {"en_TT", "English - Trinidad"},      {"mk", "FYRO Macedonia"},
            {"fa", "Farsi - Persian"},            {"gd_IE", "Gaelic - Ireland"},
            {"gd", "Gaelic - Scotland"},          {"gn", "Guarani - Paraguay"},
            {"nb", "Norwegian - Bokml"},          {"nn", "Norwegian - Nynorsk"},
            {"rm", "Raeto-Romance"},              {"ro_MO", "Romanian - Moldova"},
            {"ro", "Romanian - Romania"},         {"ru_MO", "Russian - Moldova"},
            {"tn", "Setsuana"},                   {"sb", "Sorbian"}};
        // The comparison is exact, so a change to one of these spellings in the table has to be
        // made in this list as well.
        for (const auto &row : names)
            QCOMPARE(LOCALE_DB::nameByLocale(QLatin1String(row.first)), QLatin1String(row.second));
    }

    void localeDialogShowsTheFormats()
    {
        LocaleDialog dialog;
        QCOMPARE(dialog.localeList()->count(), 158);
        QCOMPARE(dialog.detailLabel()->text(), QStringLiteral("DATE/TIME FORMAT..."));
        const QStringList lines = dialog.formatView()->toPlainText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 158);
        // The expected texts are built from QLocale, because the patterns come from Qt's locale
        // data.
        const QLocale us(QStringLiteral("en_US"));
        QVERIFY(lines.contains(us.dateTimeFormat(QLocale::ShortFormat) + " (en_US English - United States)"));

        // The row is fixed by the table's order. The check below fails first if an inserted or
        // removed entry shifts en_US away from 51.
        const int row = 51;
        QCOMPARE(LOCALE_DB::localeNth(row), QStringLiteral("en_US"));
        dialog.localeList()->setCurrentRow(row);
        // This has to be the same moment the dialog uses as its sample. Month 5 and day 6 differ,
        // so "5/6/17" also proves that the month comes first.
        const QDateTime sample(QDate(2017, 5, 6), QTime(7, 8, 9));
        // value() gives an empty string for a line that is not there, so a shorter label fails a
        // comparison instead of reading past the list.
        const QStringList detail = dialog.detailLabel()->text().split('\n');
        QCOMPARE(detail.value(0), QStringLiteral("NO: 51"));
        QCOMPARE(detail.value(1), QStringLiteral("LOCALE: en_US"));
        QCOMPARE(detail.value(3), "S: " + us.toString(sample, us.dateTimeFormat(QLocale::ShortFormat)));
        QVERIFY(detail.value(3).contains(QStringLiteral("5/6/17")));
        QCOMPARE(detail.value(5), "L: " + us.toString(sample, us.dateTimeFormat(QLocale::LongFormat)));
    }

private:
    // QTemporaryDir removes its folder when destroyed, so it is a member and lives as long as the
    // tests. mRoot is the path that initTestCase() gets for it.
    QTemporaryDir mDir;
    QString mRoot;
};

LV_TEST_CLASS(TstLangDialog)
#include "tst_langdialog.moc"

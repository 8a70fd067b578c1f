// Every translation key the code asks for has an English text, so no screen ever
// shows a raw key.
#include "LvTest.h"

#include "CoLanguage.h"

#include <QDirIterator>
#include <QRegularExpression>

class TstTranslationKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKeyInCodeHasEnglishText()
    {
        const QString root = LvTest::sourceDir();
        // Read directly from the source tree, so the test needs neither the bundle nor a current
        // language.
        CoLanguage::LangMap english;
        english.load(root + "/resources/res/lang/en.ini", false);
        QVERIFY(!english.isEmpty());

        // The key is the string literal right after the parenthesis, or after the context for
        // QT_TRANSLATE_NOOP; escaped quotes stay inside it. The word boundary keeps a call such as
        // str("x") out. Keys passed as variables are not seen.
        const QRegularExpression trCall(QStringLiteral("(?:\\btr\\s*\\(|QT_TR_NOOP\\s*\\(|QT_TRANSLATE_NOOP\\(\\s*\"[^\"]*\"\\s*,)\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
        const QRegularExpression translateCall(QStringLiteral("\\btranslate\\(\\s*\"([^\"]*)\"\\s*,\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
        QStringList missing;
        int keys = 0;
        const QStringList folders{"common", "app", "explorer", "viewer", "editor", "batch", "tools", "share"};
        for (const QString &folder : folders) {
            QDirIterator it(root + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QString text = QString::fromUtf8(file.readAll());
                // Comments may quote keys as examples.
                text.remove(QRegularExpression(QStringLiteral("(^|\\s)//[^\n]*")));
                // Looks a key up without outer spaces and "&" shortcut marks: "&Open " is looked
                // up as "Open". Only a null result counts as missing, and the message quotes the
                // key as the code has it.
                auto check = [&](const QString &key) {
                    ++keys;
                    QString k = key.trimmed();
                    k.remove('&');
                    if (english.value(k).isNull())
                        missing << QStringLiteral("%1: %2").arg(QDir(root).relativeFilePath(path), key);
                };
                for (auto m = trCall.globalMatch(text); m.hasNext();)
                    check(m.next().captured(1));
                for (auto m = translateCall.globalMatch(text); m.hasNext();) {
                    const auto match = m.next();
                    // This context has its own section: the key "Quit" is looked up as
                    // "mac_application_menu/Quit".
                    if (match.captured(1) == "MAC_APPLICATION_MENU")
                        check("mac_application_menu/" + match.captured(2));
                    else
                        check(match.captured(2));
                }
            }
        }
        // Guards against patterns or folders that no longer match anything.
        QVERIFY(keys > 0);
        QVERIFY2(missing.isEmpty(), qPrintable("keys without English text:\n" + missing.join('\n')));
    }

    void languageListNamesFilesThatExist()
    {
        const QString lang = LvTest::sourceDir() + "/resources/res/lang";
        CoLanguage::LangMap list;
        list.load(lang + "/lang.ini", false);
        const auto entries = list.toList();
        QVERIFY(!entries.isEmpty());
        // Each key of lang.ini has to be the base name of a file beside it: "en" needs en.ini.
        for (const auto &entry : entries)
            QVERIFY2(QFileInfo::exists(lang + "/" + entry.first + ".ini"), qPrintable(entry.first));
    }
};

LV_TEST_CLASS(TstTranslationKeys)
#include "tst_translationkeys.moc"

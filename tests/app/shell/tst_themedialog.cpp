// The theme chooser over the themes of an external resource folder.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "TestTabs.h"
#include "ThemeDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>

namespace {
// Drives the real ThemeDialog over a temporary resource folder of seven themes and checks its
// grid, its checked button and what a click or a cancel leaves behind. The folder is made once for
// the class; before each test the current and the stored theme go back to two names outside that
// folder, so a choice can be told from no choice. Buttons are reached by their place in the button
// group, which has to follow the order of the ids in themes.ini, so index 2 means "t3".
QString themeOf(QAbstractButton *button)
{
    return button->property("_theme").toString();
}

// Writes themes.ini with these sections, in order.
bool writeThemeList(const QString &root, const QStringList &ids)
{
    QByteArray text = "# made by the test\n";
    for (const QString &id : ids)
        text += "\n[" + id.toUtf8() + "]\ngridBackgroundStyle=white\n";
    return LvTest::writeFile(root + "/res/themes/themes.ini", text);
}
} // namespace

class TstThemeDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The bundle has to be loaded before the first init(), which picks "basic" from it.
        QVERIFY(loadShellBundle());
        mRoot = LvTest::newTempDir(mDir);
        mIds = QStringList({"t1", "t2", "t3", "t4", "t5", "t6", "t7"});
        QVERIFY(writeThemeList(mRoot, mIds));
        // Every theme but the last has its preview.
        for (int i = 0; i < mIds.size() - 1; ++i) {
            QImage preview(128, 96, QImage::Format_RGB32);
            // The hues run from 0 to 200 for the six previews, inside the 0 to 359 that fromHsv()
            // takes.
            preview.fill(QColor::fromHsv(i * 40, 200, 200));
            // QImage::save() makes no folders, so the theme's own folder has to be there first.
            QVERIFY(QDir().mkpath(mRoot + "/res/themes/" + mIds.at(i)));
            QVERIFY(preview.save(mRoot + "/res/themes/" + mIds.at(i) + "/theme.png"));
        }
        // The folder exists but holds no theme.png, which gives rowsOfThree() its one button
        // without a picture.
        QVERIFY(QDir().mkpath(mRoot + "/res/themes/t7"));
    }

    void init()
    {
        // The current theme is the bundle's "basic", which the folder does not list;
        // the stored one is not listed either.
        CoResource::setResourcePath(QString());
        // The order counts: "basic" is chosen while the external path is empty, and only then does
        // the path move to the test's folder.
        QVERIFY(CoResource::setTheme(QStringLiteral("basic")));
        CoResource::setResourcePath(mRoot);
        CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("elsewhere"));
    }
    // The temporary folder goes away with this object, so the resource path must not keep pointing
    // into it.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void rowsOfThree()
    {
        ThemeDialog dialog;
        const QList<QAbstractButton *> buttons = dialog.buttonGroup()->buttons();
        QCOMPARE(buttons.size(), 7);
        auto *grid = qobject_cast<QGridLayout *>(buttons.first()->parentWidget()->layout());
        QVERIFY(grid);
        QVector<int> perRow(3, 0);
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(themeOf(buttons.at(i)), mIds.at(i));
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(buttons.at(i)), &row, &column, &rowSpan, &columnSpan);
            // This check also guards the perRow index below, which has three entries.
            QVERIFY(row >= 0 && row < 3);
            // The grid fills from left to right: "t5" has index 4 and so sits in column 1 of the
            // second row.
            QCOMPARE(column, i % 3);
            ++perRow[row];
        }
        QCOMPARE(perRow, QVector<int>({3, 3, 1}));
        // Previews where the theme has one; the last button is text only.
        auto *first = qobject_cast<CoIconButton *>(buttons.first());
        QCOMPARE(first->iconSize(), QSize(128, 96));
        QVERIFY(!first->pixmapOfIndex(0).isNull());
        QVERIFY(qobject_cast<CoIconButton *>(buttons.last())->pixmapOfIndex(0).isNull());
        QCOMPARE(buttons.last()->text(), QStringLiteral("themename/t7"));
    }

    void currentThemeIsChecked_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("checked");
        // With a current theme that has no button, the first button is the checked one.
        QTest::newRow("unknown theme") << "basic" << 0;
        QTest::newRow("listed theme") << "t5" << 4;
    }
    void currentThemeIsChecked()
    {
        QFETCH(QString, current);
        QFETCH(int, checked);
        // init() has already made "basic" current, so only a listed theme has to be set here.
        if (current != QLatin1String("basic"))
            QVERIFY(CoResource::setTheme(current));
        QCOMPARE(CoResource::theme(), current);
        ThemeDialog dialog;
        const QList<QAbstractButton *> buttons = dialog.buttonGroup()->buttons();
        // Compares every button, so a second checked one fails as surely as a missing one.
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons.at(i)->isChecked(), i == checked);
    }

    void clickStoresAndAccepts()
    {
        ThemeDialog dialog;
        dialog.show();
        dialog.buttonGroup()->buttons().at(2)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(CoResource::theme(), QStringLiteral("t3"));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("System/Theme"), QString()), QStringLiteral("t3"));

        // The current theme again: stored and accepted all the same.
        CoConfig::setValue(QStringLiteral("System/Theme"), QStringLiteral("elsewhere"));
        ThemeDialog again;
        again.show();
        // The first click made "t3" current, so the new dialog opens with that button checked and
        // the next click changes no state of the button.
        QVERIFY(again.buttonGroup()->buttons().at(2)->isChecked());
        again.buttonGroup()->buttons().at(2)->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("System/Theme"), QString()), QStringLiteral("t3"));
    }

    void cancelKeepsTheTheme()
    {
        ThemeDialog dialog;
        dialog.show();
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        // The stored value still differs from the current theme, which shows that a cancel writes
        // neither of them.
        QCOMPARE(CoConfig::stringValue(QStringLiteral("System/Theme"), QString()), QStringLiteral("elsewhere"));
        QCOMPARE(CoResource::theme(), QStringLiteral("basic"));
    }

    void aThemeGoneFromTheListRejects()
    {
        ThemeDialog dialog;
        dialog.show();
        // Drops "t7" from the list while the open dialog still has its button.
        QVERIFY(writeThemeList(mRoot, mIds.mid(0, 6)));
        CoResource::setResourcePath(mRoot); // reads the list again
        dialog.buttonGroup()->buttons().at(6)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("System/Theme"), QString()), QStringLiteral("elsewhere"));
        // Puts the full list back, so that the shared folder matches mIds again.
        QVERIFY(writeThemeList(mRoot, mIds));
    }

private:
    QTemporaryDir mDir;
    QString mRoot;
    QStringList mIds;
};

LV_TEST_CLASS(TstThemeDialog)
#include "tst_themedialog.moc"

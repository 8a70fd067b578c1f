// Ctrl+Q in the program's main window while the Animated GIF, Combine, Print or
// Cutout tab holds work: changed work is asked about with its tab brought forward
// (Save where the tab can save, Don't save, Cancel), Cancel keeps the program and
// the work, Save goes on with the quit once the file is written, without the
// saved-file notice that the tab's own save shows, and work that is unchanged since
// it was opened or saved goes without a word.
#include "ToolTabProgram.h"

#include "AniGifBottomFrame.h"
#include "AniGifControlFrame.h"
#include "AniGifListModel.h"
#include "AniGifSaveDialog.h"
#include "AniGifWidget.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CombineBottomFrame.h"
#include "CombineListModel.h"
#include "CombineWidget.h"
#include "CutoutBottomFrame.h"
#include "CutoutControlFrame.h"
#include "CutoutFloodFillItem.h"
#include "CutoutImageItem.h"
#include "CutoutWidget.h"
#include "GraphicsView.h"
#include "HIconListView.h"
#include "MainWindow.h"
#include "PrintListModel.h"
#include "PrintWidget.h"
#include "ShowInFinderDialog.h"
#include "ToolsModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <memory>

class TstToolQuit : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    QStringList mPhotos;

    QString file(const QString &name) const { return mDir + QLatin1Char('/') + name; }

    // A file of its own for what the current case saves, of the tab's kind.
    QString target(const QString &tab) const
    {
        return tooltab::caseFile(mDir, tab == QLatin1String("anigif") ? ".gif" : ".png");
    }

    // The tab's work as a user makes it: four photos dropped (the cutout takes the
    // first and cuts it with a click).
    bool makeWork(tooltab::Program &p)
    {
        if (!p.drop(mPhotos))
            return false;
        return !p.as<CutoutWidget>() || p.cut();
    }

    // A change as a user makes it: a caption typed for the GIF ("caption"), the
    // side-by-side type ("type") or the selected picture's title typed ("title",
    // titles on before) for Combine, a cut on the photo's right part for the cutout
    // ("cut").
    void change(tooltab::Program &p, const QString &how)
    {
        if (how == QLatin1String("caption")) {
            QTextEdit *caption = p.as<AniGifWidget>()->controlFrame()->captionEdit();
            caption->setFocus();
            QTest::keyClicks(caption, "Hi");
        } else if (how == QLatin1String("type")) {
            QTest::mouseClick(p.widget->findChild<QAbstractButton *>(QStringLiteral("horizontalButton")),
                              Qt::LeftButton);
        } else if (how == QLatin1String("title")) {
            auto *edit = p.widget->findChild<QLineEdit *>(QStringLiteral("titleEdit"));
            QVERIFY(edit && edit->isEnabled());
            edit->setFocus();
            QTest::keyClicks(edit, "Hi");
        } else {
            QVERIFY(p.cut(2200));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tooltab::loadProgram());
        mDir = LvTest::newTempDir(mHolder);
        const QColor colours[] = {QColor(220, 40, 40), QColor(40, 190, 60), QColor(40, 70, 220), QColor(230, 200, 40)};
        for (int i = 0; i < 4; ++i) {
            mPhotos << file(QStringLiteral("photo%1.jpg").arg(i));
            QVERIFY(tooltab::writePhoto(mPhotos.last(), colours[i]));
        }
    }

    // Each case starts from the tabs' first settings (the Combine type a case chose
    // stays in the settings).
    void init()
    {
        for (const char *category : {"Combine", "AniGif", "Print", "Cutout"})
            CoConfig::deleteCategory(QLatin1String(category));
        CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
    }

    void quitAsksAboutChangedWork_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("afterSave"); // saved through the tab's save button, then this change
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("quits");
        for (const char *tab : {"anigif", "combine", "cutout"}) {
            QTest::addRow("%s, cancel", tab) << tab << QString() << int(QMessageBox::Cancel) << false;
            QTest::addRow("%s, don't save", tab) << tab << QString() << int(QMessageBox::No) << true;
        }
        QTest::newRow("print, cancel") << "print" << QString() << int(QMessageBox::Cancel) << false;
        QTest::newRow("print, discard") << "print" << QString() << int(QMessageBox::Discard) << true;
        QTest::newRow("anigif, caption typed after a save") << "anigif" << "caption" << int(QMessageBox::Cancel)
                                                            << false;
        QTest::newRow("combine, type changed after a save") << "combine" << "type" << int(QMessageBox::Cancel)
                                                            << false;
        QTest::newRow("combine, title typed after a save") << "combine" << "title" << int(QMessageBox::Cancel)
                                                           << false;
        QTest::newRow("cutout, another cut after a save") << "cutout" << "cut" << int(QMessageBox::Cancel) << false;
    }
    void quitAsksAboutChangedWork()
    {
        QFETCH(QString, tab);
        QFETCH(QString, afterSave);
        QFETCH(int, answer);
        QFETCH(bool, quits);
        tooltab::Program p(tab);
        QVERIFY(p.exposed && p.widget);
        QVERIFY(makeWork(p));
        if (!afterSave.isEmpty()) {
            if (afterSave == QLatin1String("title")) {
                auto *titles = p.widget->findChild<QCheckBox *>(QStringLiteral("titleCheck"));
                QTest::mouseClick(titles, Qt::LeftButton, {}, QPoint(4, titles->height() / 2));
                auto *combine = p.as<CombineWidget>();
                combine->listView()->selectionModel()->setCurrentIndex(
                    combine->listModel()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            const QString saved = target(tab);
            QCOMPARE(p.save(saved), 1);
            QVERIFY(QFileInfo(saved).size() > 0);
            change(p, afterSave);
        }
        const int work = p.work();

        p.quit({QMessageBox::StandardButton(answer)});
        QCOMPARE(p.asked, QStringList{tooltab::quitQuestion(tab)});
        // The question showed its own tab.
        QCOMPARE(p.askedOn, QStringList{tab});
        QCOMPARE(p.window->isVisible(), !quits);
        QCOMPARE(p.work(), work);
    }

    // Letters typed at a tool tab's question drop nothing: only a click, or Alt
    // with the letter, discards (Print's Discard has a letter too). Escape keeps
    // the work and the program.
    void lettersTypedAtTheQuestionDropNothing_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("altLetter"); // pressed with Alt after the letters; 0: Escape
        QTest::newRow("anigif, letters, Escape") << "anigif" << "noNo" << 0;
        QTest::newRow("anigif, Alt+N") << "anigif" << "n" << int(Qt::Key_N);
        QTest::newRow("print, letters, Escape") << "print" << "dDd" << 0;
        QTest::newRow("print, Alt+D") << "print" << "d" << int(Qt::Key_D);
    }
    void lettersTypedAtTheQuestionDropNothing()
    {
        QFETCH(QString, tab);
        QFETCH(QString, typed);
        QFETCH(int, altLetter);
        tooltab::Program p(tab);
        QVERIFY(p.exposed && p.widget);
        QVERIFY(makeWork(p));
        const int work = p.work();
        p.window->showTab(QStringLiteral("combine"));
        bool stayedOpen = false;
        QString text;
        QTimer typist;
        typist.setInterval(10);
        connect(&typist, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !text.isEmpty() || QApplication::activeWindow() != box)
                return;
            text = box->text();
            stayedOpen = altLetter ? typeAtQuestion(box, typed, altLetter, Qt::AltModifier)
                                   : typeAtQuestion(box, typed, Qt::Key_Escape);
            // A shortcut clicks its button a moment later; a box still open then is
            // closed, so that the quit always ends.
            QTimer::singleShot(500, box, [box] { box->reject(); });
        });
        typist.start();
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        QTest::keyClick(p.window.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(text, tooltab::quitQuestion(tab));
        QVERIFY(stayedOpen);
        // Alt with the letter discards the work, and the program quits.
        QCOMPARE(p.window->isVisible(), altLetter == 0);
        if (!altLetter)
            QCOMPARE(p.work(), work);
    }

    // The photos a drop leaves selected all together: a press on one of them in the
    // strip makes it the selection at once, so that a drag moves it alone (a block
    // of every photo has nowhere to go); the release keeps it.
    void aPressInTheStripPicksOneOfAll_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("combine") << "combine";
        QTest::newRow("print") << "print";
    }
    void aPressInTheStripPicksOneOfAll()
    {
        QFETCH(QString, tab);
        tooltab::Program p(tab);
        QVERIFY(p.exposed && p.widget);
        QVERIFY(p.drop(mPhotos));
        HIconListView *strip = p.as<CombineWidget>() ? p.as<CombineWidget>()->listView()
                                                     : p.as<PrintWidget>()->listView();
        strip->selectAll();
        QCOMPARE(strip->selectionModel()->selectedRows().size(), 4);
        const QPoint at = strip->visualRect(strip->model()->index(2, 0)).center();
        QTest::mousePress(strip->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(strip->selectionModel()->selectedRows(), QModelIndexList{strip->model()->index(2, 0)});
        QTest::mouseRelease(strip->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(strip->selectionModel()->selectedRows(), QModelIndexList{strip->model()->index(2, 0)});
    }

    void quitAsksNothingOfUnchangedWork_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("state");
        QTest::newRow("anigif, empty, caption typed") << "anigif" << "empty";
        QTest::newRow("anigif, GIF just saved") << "anigif" << "saved";
        QTest::newRow("combine, empty, type changed") << "combine" << "empty";
        QTest::newRow("combine, picture just saved") << "combine" << "saved";
        QTest::newRow("print, empty") << "print" << "empty";
        QTest::newRow("print, photos removed again") << "print" << "removed";
        QTest::newRow("cutout, photo just opened") << "cutout" << "opened";
        QTest::newRow("cutout, cut just saved") << "cutout" << "saved";
        QTest::newRow("cutout, cut undone") << "cutout" << "undone";
    }
    void quitAsksNothingOfUnchangedWork()
    {
        QFETCH(QString, tab);
        QFETCH(QString, state);
        tooltab::Program p(tab);
        QVERIFY(p.exposed && p.widget);
        if (state == QLatin1String("empty")) {
            if (p.as<AniGifWidget>())
                change(p, "caption");
            else if (p.as<CombineWidget>())
                change(p, "type");
        } else if (state == QLatin1String("opened")) {
            QVERIFY(p.drop(mPhotos.mid(0, 1)));
        } else if (state == QLatin1String("saved")) {
            QVERIFY(makeWork(p));
            const QString saved = target(tab);
            p.save(saved);
            QVERIFY(QFileInfo(saved).size() > 0);
        } else if (state == QLatin1String("removed")) {
            QVERIFY(makeWork(p));
            auto *print = p.as<PrintWidget>();
            print->listView()->setFocus();
            print->listView()->selectAll();
            // Every photo selected: the Delete asks as Remove All does.
            whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Discard)->click(); });
            QTest::keyClick(print->listView(), Qt::Key_Delete);
            QCOMPARE(print->listModel()->rowCount(), 0);
        } else {
            QVERIFY(makeWork(p));
            auto *cutout = p.as<CutoutWidget>();
            // The pending cut applied, then undone from the bar.
            QTest::mouseClick(cutout->controlFrame()->applyButton(), Qt::LeftButton);
            QCOMPARE(cutout->imageItem()->undoCount(), 1);
            QTest::mouseClick(cutout->bottomFrame()->findChild<CoIconButton *>(QStringLiteral("undoButton")),
                              Qt::LeftButton);
            QCOMPARE(cutout->imageItem()->undoCount(), 0);
        }

        p.quit({QMessageBox::Cancel});
        QCOMPARE(p.asked, QStringList());
        QVERIFY(!p.window->isVisible());
    }

    // Save from the question runs the tab's save; the quit goes on once the file is
    // written, and a save whose dialog is cancelled keeps the program open.
    void saveFromTheQuestion_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("chooseFile");
        for (const char *tab : {"anigif", "combine", "cutout"}) {
            QTest::addRow("%s, saved", tab) << tab << true;
            QTest::addRow("%s, its dialog cancelled", tab) << tab << false;
        }
    }
    void saveFromTheQuestion()
    {
        QFETCH(QString, tab);
        QFETCH(bool, chooseFile);
        const QString path = target(tab);
        tooltab::Program p(tab);
        QVERIFY(p.exposed && p.widget);
        QVERIFY(makeWork(p));

        p.quit({QMessageBox::Yes}, chooseFile ? path : QString());
        QCOMPARE(p.asked, QStringList{tooltab::quitQuestion(tab)});
        QCOMPARE(p.window->isVisible(), !chooseFile);
        QCOMPARE(QFileInfo::exists(path), chooseFile);
        QCOMPARE(p.notices, 0);
        if (!chooseFile)
            return;
        // What was written is the tab's work: the GIF's four frames, the four
        // pictures one below another in their colours, the photo trimmed to what the
        // cut left of it (its bar from column 1100 and the part right of it).
        QImageReader reader(path);
        if (tab == QLatin1String("anigif")) {
            QCOMPARE(reader.imageCount(), 4);
            return;
        }
        const QImage written = reader.read();
        QVERIFY(!written.isNull());
        if (tab == QLatin1String("combine")) {
            QVERIFY(written.height() > 2 * written.width());
            const QColor colours[] = {QColor(220, 40, 40), QColor(40, 190, 60), QColor(40, 70, 220),
                                      QColor(230, 200, 40)};
            for (int i = 0; i < 4; ++i) {
                const QColor c = written.pixelColor(written.width() / 8, written.height() * (2 * i + 1) / 8);
                QVERIFY2(qAbs(c.red() - colours[i].red()) < 16 && qAbs(c.green() - colours[i].green()) < 16
                             && qAbs(c.blue() - colours[i].blue()) < 16,
                         qPrintable(c.name()));
            }
        } else {
            QVERIFY(qAbs(written.width() - 1300) <= 4);
            QCOMPARE(written.height(), 1600);
        }
    }
};

LV_TEST_CLASS(TstToolQuit)
#include "tst_toolquit.moc"

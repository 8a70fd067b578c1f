// The folder list pane over folders made in the test's home: the chips' layout
// and the "⋯" button, the model following the folder on disk, clicks, the popup
// list, and the context menu's favourite, rename and delete entries.
#include "LvTest.h"

#include "TestModal.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoPopup.h"
#include "DirFavManager.h"
#include "DirListFrame.h"
#include "DirListModel.h"
#include "FS.h"
#include "FSWatcherEngine.h"

#include <QInputDialog>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>

namespace {

// A name whose text is exactly width pixels wide in the pane's font, starting with
// prefix (which keeps the names in the wanted order); empty when none is found.
QString nameOfWidth(const QFontMetrics &metrics, const QString &prefix, int width)
{
    // Breadth first over appended letters, one string kept per measured width.
    const QString letters = QStringLiteral("mnoeil.");
    QMap<int, QString> layer{{metrics.horizontalAdvance(prefix), prefix}};
    QSet<int> seen;
    while (!layer.isEmpty()) {
        if (layer.contains(width))
            return layer.value(width);
        QMap<int, QString> next;
        for (const QString &name : qAsConst(layer)) {
            for (const QChar c : letters) {
                const QString longer = name + c;
                const int w = metrics.horizontalAdvance(longer);
                if (w <= width && !seen.contains(w)) {
                    seen.insert(w);
                    next.insert(w, longer);
                }
            }
        }
        layer = next;
    }
    return QString();
}

QList<QRect> chipRects(const DirListFrame &frame)
{
    QList<QRect> rects;
    for (const DirListItem &item : frame.items())
        rects << item.rect;
    return rects;
}

} // namespace

class TstDirListFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mRoot;
    int mSerial = 0;

    QString makeFolder(const QStringList &subfolders)
    {
        const QString dir = QStringLiteral("%1/list%2").arg(mRoot).arg(++mSerial);
        QDir().mkpath(dir);
        for (const QString &name : subfolders)
            QDir().mkpath(dir + "/" + name);
        return dir;
    }

    // A shown pane of one line whose contents are width pixels wide.
    static void place(DirListFrame &frame, int width)
    {
        frame.setFrameShape(QFrame::NoFrame);
        frame.resize(width, frame.sizeHint().height());
        frame.show();
        QCOMPARE(frame.contentsRect().width(), width);
    }

    static QFont paneFont()
    {
        QFont font = QApplication::font();
        font.setPixelSize(12);
        return font;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mTemp.isValid());
        mRoot = FS::resolvePath(mTemp.path());
        FS::WatcherEngine::instance()->setLatency(40);
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        FS::setSoundHandlerForTesting([](const QString &) {});
    }

    void cleanupTestCase() { FS::setSoundHandlerForTesting({}); }

    void chipsOfOneLine()
    {
        const QFontMetrics metrics(paneFont());
        const QStringList names{nameOfWidth(metrics, "a", 50), nameOfWidth(metrics, "b", 90),
                                nameOfWidth(metrics, "c", 30), nameOfWidth(metrics, "d", 60)};
        QVERIFY2(!names.contains(QString()), "no names of the wanted widths in this font");
        DirListFrame frame;
        place(frame, 300);
        frame.setCurrentPath(FS::PathInfo::fromPath(makeFolder(names)));
        const int h = metrics.height() + 6;
        QCOMPARE(chipRects(frame),
                 (QList<QRect>{{0, 0, 60, h}, {63, 0, 80, h}, {146, 0, 40, h}, {189, 0, 70, h}}));
        QVERIFY(frame.moreRect().isNull());
        // The 90-pixel name is cut in the middle; the tool tip shows it whole.
        QVERIFY(frame.items().at(1).elided);
        QVERIFY(frame.items().at(1).shownText.contains(QChar(0x2026)));
        QCOMPARE(frame.items().at(1).text, names.at(1));
        QVERIFY(!frame.items().at(0).elided);
        QCOMPARE(frame.items().at(3).location.path(), frame.currentPath().path() + "/" + names.at(3));
    }

    void theMoreButton_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("chips");
        QTest::addColumn<bool>("more");
        QTest::newRow("two in 73") << 2 << 73 << 0 << true;
        QTest::newRow("two in 74") << 2 << 74 << 2 << false;
        QTest::newRow("three in 74") << 3 << 74 << 1 << true;
        QTest::newRow("one in 34") << 1 << 34 << 1 << false;
        QTest::newRow("one in 33") << 1 << 33 << 0 << true;
        QTest::newRow("none") << 0 << 200 << 0 << false;
    }

    void theMoreButton()
    {
        QFETCH(int, folders);
        QFETCH(int, width);
        QFETCH(int, chips);
        QFETCH(bool, more);
        QStringList names;
        for (int i = 0; i < folders; ++i)
            names << QStringLiteral("Folder number %1").arg(i);
        DirListFrame frame;
        place(frame, width);
        frame.setCurrentPath(FS::PathInfo::fromPath(makeFolder(names)));
        QCOMPARE(frame.items().size(), chips);
        QCOMPARE(!frame.moreRect().isNull(), more);
        if (more)
            QCOMPARE(frame.moreRect().left(), width - 40);
    }

    void narrowNamesAndMoreLines()
    {
        DirListFrame frame;
        place(frame, 120);
        frame.setCurrentPath(FS::PathInfo::fromPath(makeFolder({"a", "Second folder", "Third folder", "Fourth"})));
        QCOMPARE(frame.items().first().rect.width(), 30);
        const int lines = frame.items().last().rect.top();
        QVERIFY(!frame.moreRect().isNull());

        // Three lines take every chip; later chips start lines of their own.
        frame.setMaxRows(3);
        QCOMPARE(frame.maxRows(), 3);
        QCOMPARE(frame.items().size(), 4);
        QVERIFY(frame.moreRect().isNull());
        QVERIFY(frame.items().last().rect.top() > lines);
        frame.setMaxRows(0);
        QCOMPARE(frame.maxRows(), 1);
        const int h = QFontMetrics(paneFont()).height();
        QCOMPARE(frame.sizeHint(), QSize(100, h + 9 - 3));
    }

    void followsTheFolder()
    {
        const QString dir = makeFolder({"b", "d"});
        DirListFrame frame;
        place(frame, 400);
        frame.setCurrentPath(FS::PathInfo::fromPath(dir));
        QVERIFY(QDir().mkdir(dir + "/c"));
        QVERIFY(LvTest::waitFor([&] { return frame.items().size() == 3; }));
        QCOMPARE(frame.items().at(1).text, QStringLiteral("c"));
        QVERIFY(QDir().rmdir(dir + "/b"));
        QVERIFY(LvTest::waitFor([&] { return frame.items().size() == 2; }));
        QCOMPARE(frame.items().first().text, QStringLiteral("c"));

        // The listed folder itself goes: the pane lists nothing.
        QVERIFY(QDir(dir).removeRecursively());
        QVERIFY(LvTest::waitFor([&] { return frame.items().isEmpty(); }));
        QCOMPARE(frame.currentPath().path(), dir);

        frame.model()->clear();
        QVERIFY(frame.currentPath().isEmpty());
        QCOMPARE(frame.model()->rowCount(), 0);
    }

    void clicksAndThePopup()
    {
        QStringList names;
        for (int i = 0; i < 8; ++i)
            names << QStringLiteral("Album %1").arg(i);
        const QString dir = makeFolder(names);
        DirListFrame frame;
        place(frame, 200);
        frame.setCurrentPath(FS::PathInfo::fromPath(dir));
        QSignalSpy selected(&frame, &DirListFrame::pathSelected);
        QTest::mouseClick(&frame, Qt::LeftButton, Qt::NoModifier, frame.items().first().rect.center());
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().value<FS::PathInfo>().path(), dir + "/Album 0");

        // Hovering marks the chip, leaving clears it.
        QTest::mouseMove(&frame, frame.items().first().rect.center());
        QCOMPARE(frame.hoverIndex(), 0);
        QTest::mouseMove(&frame, frame.moreRect().center());
        QCOMPARE(frame.hoverIndex(), -1);

        QVERIFY(!frame.moreRect().isNull());
        QTest::mouseClick(&frame, Qt::LeftButton, Qt::NoModifier, frame.moreRect().center());
        CoPopup *popup = frame.window()->findChild<CoPopup *>();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        auto *list = popup->findChild<QListView *>();
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(list->rootIndex()), 8);
        const QModelIndex last = list->model()->index(7, 0, list->rootIndex());
        QCOMPARE(last.data().toString(), QStringLiteral("Album 7"));
        QPointer<CoPopup> guard(popup);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(last).center());
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected.last().first().value<FS::PathInfo>().path(), dir + "/Album 7");
        // Closed and deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }

    void contextMenu()
    {
        const QString dir = makeFolder({"Keep", "Old name", "Trash me"});
        DirFavManager::instance()->createLink(FS::PathInfo::fromPath(dir + "/Keep"), DirFavManager::AtLast,
                                              FS::PathInfo());
        DirListFrame frame;
        place(frame, 400);
        frame.setCurrentPath(FS::PathInfo::fromPath(dir));

        // Runs the menu of a chip, reads its entries and picks one.
        auto menuOf = [&](int chip, const QString &choose) {
            MenuReader menu(choose);
            QTest::mouseClick(&frame, Qt::RightButton, Qt::NoModifier, frame.items().at(chip).rect.center());
            return menu.entries;
        };

        QCOMPARE(menuOf(0, QString()),
                 (QStringList{QObject::tr("delete"), QObject::tr("cmd/rename"), QObject::tr("addtofavorites") + " (off)",
                              QObject::tr("removefromfavorites"), QObject::tr("showinfinder")}));
        menuOf(1, QObject::tr("addtofavorites"));
        QVERIFY(DirFavManager::instance()->isFavLink(FS::PathInfo::fromPath(dir + "/Old name")));

        whenModal<QInputDialog>([](QInputDialog *dialog) {
            QVERIFY(dialog->width() >= 320);
            QCOMPARE(dialog->textValue(), QStringLiteral("Old name"));
            dialog->setTextValue("A new name");
            dialog->accept();
        });
        menuOf(1, QObject::tr("cmd/rename"));
        QVERIFY(QFileInfo(dir + "/A new name").isDir());
        QCOMPARE(frame.items().first().text, QStringLiteral("A new name"));

        // Asked first, and No keeps the folder.
        CoConfig::setValue("Common/DeleteConfirmation", true);
        whenModal<QMessageBox>([](QMessageBox *box) {
            QVERIFY(box->text().contains("Trash me"));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            box->button(QMessageBox::No)->click();
        });
        menuOf(2, QObject::tr("delete"));
        QVERIFY(QFileInfo::exists(dir + "/Trash me"));
        // Not asked while the confirmation is off.
        CoConfig::setValue("Common/DeleteConfirmation", false);
        menuOf(2, QObject::tr("delete"));
        QVERIFY(!QFileInfo::exists(dir + "/Trash me"));
        QCOMPARE(frame.items().size(), 2);
        CoConfig::setValue("Common/DeleteConfirmation", true);
    }
};

LV_TEST_CLASS(TstDirListFrame)
#include "tst_dirlistframe.moc"

// The explorer's seam to the action table: the one factory, what it is handed, and
// no table while none is set.
#include "LvTest.h"

#include "FileItem.h"
#include "ViewerActionHandler.h"
#include "ViewerActionTable.h"

#include <QPoint>
#include <QWidget>

namespace {

// The tests put a recording table behind the static factory and look at what reaches it and how
// long it lives. create passes its arguments to the factory, and the recorder keeps the
// exclusions, the shortcut flag and the menu's count for comparison. Because the factory is shared
// by the whole process, each test must start without one.
class RecordingTableVieweractiontable : public ViewerActionTable
{
public:
    RecordingTableVieweractiontable(const QList<int> &excluded, bool shortcuts, QWidget *owner)
        : ViewerActionTable(owner), excluded(excluded), shortcuts(shortcuts)
    {
    }
    void setHandler(ViewerActionHandler *h) override { handler = h; }
    void setWaitingWidget(CoWaitingWidget *) override {}
    void showContextMenu(const QPoint &, int count, const FileItem *, bool) override { shownCount = count; }

    QList<int> excluded;
    bool shortcuts;
    ViewerActionHandler *handler = nullptr;
    // Stays -1 until showContextMenu is called, so the 2 expected later cannot be a leftover.
    int shownCount = -1;
};

} // namespace

class TstViewerActionTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function, even a failed one, so no factory reaches the next.
    void cleanup() { ViewerActionTable::setFactory({}); }

    void noFactoryNoTable()
    {
        QWidget owner;
        QVERIFY(!ViewerActionTable::hasFactory());
        QVERIFY(!ViewerActionTable::create({0, 1}, false, &owner));
        // A refused create must not leave a child on the owner either.
        QVERIFY(owner.children().isEmpty());
    }

    void factoryMakesTableOwnedByTheOwner()
    {
        ViewerActionTable::setFactory([](const QList<int> &excluded, bool shortcuts, QWidget *owner) {
            return new RecordingTableVieweractiontable(excluded, shortcuts, owner);
        });
        QVERIFY(ViewerActionTable::hasFactory());
        // QPointer turns null when its object is destroyed, which makes the check after the block
        // possible.
        QPointer<ViewerActionTable> table;
        {
            // The owner dies at the end of this block and takes its child table along.
            QWidget owner;
            table = ViewerActionTable::create({0, 1, 2, 3, 5, 6, 9}, false, &owner);
            auto *recording = dynamic_cast<RecordingTableVieweractiontable *>(table.data());
            QVERIFY(recording);
            QCOMPARE(recording->excluded, (QList<int>{0, 1, 2, 3, 5, 6, 9}));
            QVERIFY(!recording->shortcuts);
            QCOMPARE(table->parent(), &owner);

            QSignalSpy renamed(table.data(), &ViewerActionTable::fileRenamed);
            emit table->fileRenamed("/a/b.jpg", "/a/c.jpg");
            QCOMPARE(renamed.count(), 1);
            FileItem item;
            table->showContextMenu(QPoint(3, 4), 2, &item, true);
            QCOMPARE(recording->shownCount, 2);
        }
        QVERIFY(table.isNull());

        ViewerActionTable::setFactory({});
        QVERIFY(!ViewerActionTable::hasFactory());
    }
};

LV_TEST_CLASS(TstViewerActionTable)
#include "tst_vieweractiontable.moc"

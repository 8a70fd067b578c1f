/*
 * Drives the popup that lists the stored items of one type: its buttons, drag and drop, rename
 * dialog and template preview. Changes are checked in the database through stored() and in the
 * popup's model through shown(), since the two could drift apart. fill() gives a test a fresh
 * type, while the template tests have to use the TextTemplate type and empty it first. The preview
 * comes from a process-wide factory, which init() clears and previewRules() points at FakePreview.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoStandardPaths.h"
#include "GraphicsView.h"
#include "JsonConverter.h"
#include "UserSetDatabase.h"
#include "UserSetListPopup.h"
#include "UserSetListView.h"
#include "UserSetTextPreview.h"

#include <QCheckBox>
#include <QGraphicsRectItem>
#include <QInputDialog>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// A text object as the preview sees it: its text and its font name, sized by the
// text's length.
class FakePreview : public QGraphicsRectItem, public UserSetTextPreview
{
public:
    QString text;
    QString font;
    QMap<QString, QString> tags;
    // Log of the state changes in order, so a test can ask which call came last.
    QStringList calls;

    // One object plays both parts: the scene item and the preview interface.
    QGraphicsItem *graphicsItem() override { return this; }
    void restoreState(const QVariantMap &state, int stateType) override
    {
        calls << QStringLiteral("restore%1").arg(stateType);
        // A key missing from the map gives an empty string, so an empty map clears both text and
        // font.
        text = state.value("text").toString();
        font = state.value("font").toString();
        resize();
    }
    void setText(const QString &t) override
    {
        calls << QStringLiteral("setText");
        // The font stays as it was, which is how template text can appear in the object's own
        // font.
        text = t;
        resize();
    }
    void setExifTagMap(const QMap<QString, QString> &map) override { tags = map; }

private:
    // Ten units per character, and never less than one character wide, so that a zoom worked out
    // from the width has no zero to divide by. "Template" gives 80 x 20, an empty text 10 x 20.
    void resize() { setRect(0, 0, 10 * std::max(1, int(text.size())), 20); }
};

// Set by the factory in previewRules(), because the popup creates the preview itself and the test
// needs a way to reach it. It is read only while that popup is alive.
FakePreview *gLastPreview = nullptr;

QStringList names(const QList<UserSetItem> &items)
{
    QStringList out;
    for (const UserSetItem &item : items)
        out << item.name;
    return out;
}

QString templateValue(const QString &text, const QString &font)
{
    // Text and font lie one level down, under "object"; the preview is handed that inner map, not
    // the whole value.
    return JsonConverter::mapToJsonString({{"object", QVariantMap{{"text", text}, {"font", font}}}}, true, nullptr);
}

} // namespace

class TstUserSetList : public QObject
{
    Q_OBJECT

    int mNextType = 100;

    // A type of its own for each test, holding the named items in order.
    int fill(const QStringList &items)
    {
        // The first call takes 100, the next 101. Each data row of drops() calls fill() again and
        // so starts from its own three items.
        const int type = mNextType++;
        for (const QString &name : items)
            UserSetDatabase::instance()->addItem(type, name, QStringLiteral("value of ") + name);
        return type;
    }

    // Reads the database anew, past the popup's model, so it shows what was really saved.
    static QStringList stored(int type) { return names(UserSetDatabase::instance()->list(type)); }

    static QStringList shown(UserSetListPopup &popup)
    {
        QStringList out;
        QAbstractItemModel *model = popup.listView()->model();
        // toInt() gives 0 for text that is no number, and row + 1 is at least 1, so a missing
        // number counts as wrong too. The suffix then makes the comparison with the expected names
        // fail.
        for (int row = 0; row < model->rowCount(); ++row) {
            // The first column numbers the rows from 1.
            const bool numbered = model->index(row, 0).data().toInt() == row + 1;
            out << model->index(row, 1).data().toString() + (numbered ? QString() : QStringLiteral(" (misnumbered)"));
        }
        return out;
    }

    static CoIconButton *button(UserSetListPopup &popup, const char *name)
    {
        return LvTest::child<CoIconButton>(&popup, name);
    }

    static QString enabledButtons(UserSetListPopup &popup)
    {
        // The names come in the order of the array below, with "Button" cut off: a popup with its
        // first of several rows current gives "rename,down,delete,cancel,apply".
        QStringList out;
        for (const char *name :
             {"renameButton", "upButton", "downButton", "deleteButton", "cancelButton", "applyButton"}) {
            if (button(popup, name)->isEnabled())
                out << QString::fromLatin1(name).remove("Button");
        }
        return out.join(',');
    }

    static void drop(UserSetListView *view, const QPoint &at, const QByteArray &payload)
    {
        // Sends the events a real drag would bring, in the same order, without starting a QDrag,
        // which would wait for the mouse. They go to the viewport because that is the widget that
        // receives drag events in an item view. The payload is row numbers as text, such as "2,0".
        QMimeData data;
        data.setData(UserSetListView::MimeType, payload);
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent dropped(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dropped);
    }

    // Answers the rename dialog once it is up.
    static void answerRename(const QString &text, bool accept)
    {
        // Has to be called before the click on the rename button: the click does not return until
        // the dialog is closed, and the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [text, accept] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->width() >= 320);
            dialog->setTextValue(text);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
    }

private Q_SLOTS:
    // Qt runs this before each test and each data row, so a factory set by previewRules() cannot
    // give a preview to a test that expects none.
    void init() { UserSetTextPreview::setFactory(nullptr); }

    void emptyList()
    {
        UserSetListPopup popup(fill({}), nullptr);
        popup.show();
        QVERIFY(!popup.listView()->currentIndex().isValid());
        // Cancel is the one button that needs no current row.
        QCOMPARE(enabledButtons(popup), QStringLiteral("cancel"));
        QSignalSpy selected(&popup, &UserSetListPopup::selected);
        QSignalSpy rejected(&popup, &CoPopup::rejected);
        button(popup, "cancelButton")->click();
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(selected.count(), 0);
    }

    void oneItem()
    {
        const int type = fill({"only"});
        UserSetListPopup popup(type, nullptr);
        // For an ordinary type the options are the number 0; the template type gives a string of
        // part names instead.
        QCOMPARE(popup.options(), QVariant(0));
        popup.show();
        QCOMPARE(popup.listView()->currentIndex().row(), 0);
        // Up and down are both off, as the only row is first and last at once.
        QCOMPARE(enabledButtons(popup), QStringLiteral("rename,delete,cancel,apply"));
        QCOMPARE(popup.listView()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
        QCOMPARE(popup.listView()->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("object/texttemplate"));
        // The only row has no other place to go, so the drop must change nothing.
        drop(popup.listView(), QPoint(10, 250), "0");
        QCOMPARE(stored(type), QStringList{"only"});

        QSignalSpy selected(&popup, &UserSetListPopup::selected);
        QSignalSpy accepted(&popup, &CoPopup::accepted);
        button(popup, "applyButton")->click();
        QCOMPARE(selected.count(), 1);
        // The signal carries the item's value, not its name, with the options as second argument.
        QCOMPARE(selected.first().at(0).toString(), QStringLiteral("value of only"));
        QCOMPARE(selected.first().at(1), QVariant(0));
        QCOMPARE(accepted.count(), 1);
    }

    void dragPayloadNamesTheRows()
    {
        UserSetListPopup popup(fill({"a", "b", "c"}), nullptr);
        QAbstractItemModel *model = popup.listView()->model();
        // mimeData() hands the object over to the caller, hence the unique_ptr. The invalid index
        // is skipped, the column does not matter, and the rows keep the order given: 2, then 0.
        std::unique_ptr<QMimeData> data(
            model->mimeData({model->index(2, 0), QModelIndex(), model->index(0, 1)}));
        QCOMPARE(data->data(UserSetListView::MimeType), QByteArray("2,0"));
        QVERIFY(model->flags(model->index(1, 1)) & Qt::ItemIsDragEnabled);
        QVERIFY(!(model->flags(QModelIndex()) & Qt::ItemIsDragEnabled));
    }

    void drops_data()
    {
        // Comma-separated row numbers, the format that mimeData() writes.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("row");        // -1: the empty area under the rows
        QTest::addColumn<QString>("where"); // top edge, upper, lower, bottom edge of the row
        QTest::addColumn<QStringList>("expected");
        // The bottom edge of row 0 means "after row 0", where the item already is.
        QTest::newRow("just below itself") << QByteArray("0") << 0 << "bottom" << QStringList{"a", "b", "c"};
        // "Before row 1" is the same gap as "after row 0", so again nothing moves.
        QTest::newRow("upper half of the next row") << QByteArray("0") << 1 << "upper" << QStringList{"a", "b", "c"};
        QTest::newRow("first to the empty area") << QByteArray("0") << -1 << "" << QStringList{"b", "c", "a"};
        QTest::newRow("last to the top edge") << QByteArray("2") << 0 << "top" << QStringList{"c", "a", "b"};
        QTest::newRow("first onto the lower half of the next")
            << QByteArray("0") << 1 << "lower" << QStringList{"b", "a", "c"};
        QTest::newRow("last onto the upper half of the middle")
            << QByteArray("2") << 1 << "upper" << QStringList{"a", "c", "b"};
        // Only row 1, which is b, moves: it goes behind c. The 0 after the comma is ignored, so a
        // stays first.
        QTest::newRow("several rows: the first counts") << QByteArray("1,0") << 2 << "bottom"
                                                        << QStringList{"a", "c", "b"};
        // This payload and the two below name no row of the list; the drop must leave both store
        // and model as they were.
        QTest::newRow("a row that is not there") << QByteArray("7") << 0 << "top" << QStringList{"a", "b", "c"};
        QTest::newRow("not a number") << QByteArray("x") << 0 << "top" << QStringList{"a", "b", "c"};
        QTest::newRow("negative") << QByteArray("-1") << 0 << "top" << QStringList{"a", "b", "c"};
    }

    void drops()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, row);
        QFETCH(QString, where);
        QFETCH(QStringList, expected);
        const int type = fill({"a", "b", "c"});
        UserSetListPopup popup(type, nullptr);
        popup.show();
        UserSetListView *view = popup.listView();
        // Used as it stands for row -1: a point near the lower edge of the viewport, below the
        // three rows.
        QPoint at(20, view->viewport()->height() - 5);
        if (row >= 0) {
            const QRect r = view->visualRect(view->model()->index(row, 1));
            // Keeps the two inner points in different halves. At a height of 9, "upper" is 3
            // pixels below the top and "lower" is 8 - 3 = 5, on either side of the middle at 4.
            QVERIFY(r.height() > 8);
            const int y = where == "top"     ? r.top()
                          : where == "upper" ? r.top() + 3
                          : where == "lower" ? r.bottom() - 3
                                             : r.bottom();
            at = QPoint(r.left() + 10, y);
        }
        drop(view, at, payload);
        QCOMPARE(stored(type), expected);
        QCOMPARE(shown(popup), expected);
        // The drop must end the drag state, just as a leave event does.
        QVERIFY(!view->isDragging());
    }

    void dropIndicatorFollowsThePointer()
    {
        UserSetListPopup popup(fill({"a", "b"}), nullptr);
        popup.show();
        UserSetListView *view = popup.listView();
        const QRect r = view->visualRect(view->model()->index(1, 0));
        // The drag image is the cell as far as the viewport shows it.
        QRect shownPart;
        const QPixmap image = view->renderToPixmap(view->model()->index(1, 0), &shownPart);
        // The cell is fully visible here, so the shown part equals the whole cell.
        QCOMPARE(shownPart, r);
        // A pixmap's size is in device pixels: at a ratio of 2, a cell of 100 x 20 gives an image
        // of 200 x 40.
        QCOMPARE(image.size(), r.size() * image.devicePixelRatio());
        QMimeData data;
        data.setData(UserSetListView::MimeType, "0");
        QDragEnterEvent enter(r.center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(view->isDragging());
        QDragMoveEvent upper(QPoint(r.left() + 5, r.top() + 3), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &upper);
        QVERIFY(upper.isAccepted());
        // In the upper half the line is at the row's top edge, for an insertion before it; in the
        // lower half, checked next, at the bottom edge, for one after it.
        QCOMPARE(view->dropIndicator().top(), r.top());
        QDragMoveEvent lower(QPoint(r.left() + 5, r.bottom() - 1), Qt::MoveAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &lower);
        QCOMPARE(view->dropIndicator().top(), r.bottom());
        // No drop follows a leave event, so the view has to reset its drag state here.
        QDragLeaveEvent leave;
        QApplication::sendEvent(view->viewport(), &leave);
        QVERIFY(!view->isDragging());

        // Another program's data without our payload is refused.
        QMimeData foreign;
        // The text would be a valid payload, but it is stored as plain text; the format decides,
        // not the content.
        foreign.setText(QStringLiteral("0"));
        QDragEnterEvent other(r.center(), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &other);
        QVERIFY(!other.isAccepted());
    }

    void upAndDownButtons()
    {
        const int type = fill({"a", "b", "c"});
        UserSetListPopup popup(type, nullptr);
        popup.show();
        // The first row is current on opening, so there is no way up.
        QCOMPARE(enabledButtons(popup), QStringLiteral("rename,down,delete,cancel,apply"));
        button(popup, "downButton")->click();
        QCOMPARE(stored(type), (QStringList{"b", "a", "c"}));
        // The current row follows the moved item. That lets the second click carry a on from row 1
        // to row 2 instead of moving b.
        QCOMPARE(popup.listView()->currentIndex().row(), 1);
        button(popup, "downButton")->click();
        QCOMPARE(stored(type), (QStringList{"b", "c", "a"}));
        QCOMPARE(popup.listView()->currentIndex().row(), 2);
        QCOMPARE(enabledButtons(popup), QStringLiteral("rename,up,delete,cancel,apply"));
        // Two steps up undo the two steps down.
        button(popup, "upButton")->click();
        button(popup, "upButton")->click();
        QCOMPARE(stored(type), (QStringList{"a", "b", "c"}));
        QCOMPARE(popup.listView()->currentIndex().row(), 0);
        QCOMPARE(shown(popup), (QStringList{"a", "b", "c"}));
    }

    void renameTrimsAndIgnoresEmptyNames()
    {
        const int type = fill({"old", "other"});
        UserSetListPopup popup(type, nullptr);
        popup.show();
        // The dialog is accepted, but nothing is left after trimming, so the old name stays.
        answerRename(QStringLiteral("   "), true);
        button(popup, "renameButton")->click();
        QCOMPARE(stored(type), (QStringList{"old", "other"}));
        QVERIFY(popup.isVisible());
        // A usable name this time, but the dialog is cancelled, which must not save it.
        answerRename(QStringLiteral("new name"), false);
        button(popup, "renameButton")->click();
        QCOMPARE(stored(type), (QStringList{"old", "other"}));
        answerRename(QStringLiteral("  new name  "), true);
        button(popup, "renameButton")->click();
        QCOMPARE(stored(type), (QStringList{"new name", "other"}));
        QCOMPARE(shown(popup), (QStringList{"new name", "other"}));
        // Renaming does not close the popup, unlike apply and cancel.
        QVERIFY(popup.isVisible());
    }

    void deletingTheOnlyItem()
    {
        const int type = fill({"only"});
        UserSetListPopup popup(type, nullptr);
        popup.show();
        button(popup, "deleteButton")->click();
        QVERIFY(stored(type).isEmpty());
        QVERIFY(shown(popup).isEmpty());
        // With no row left there is no current one, and the buttons return to the state of an
        // empty list.
        QCOMPARE(enabledButtons(popup), QStringLiteral("cancel"));
    }

    void aFailedDeleteKeepsTheRow()
    {
        const int type = fill({"a", "kept", "c"});
        // Another connection makes the database refuse to delete one row.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
            other.setDatabaseName(CoStandardPaths::data() + QStringLiteral("/userset.sqlite"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            // RAISE(ABORT) makes the DELETE statement fail. The trigger is stored in the database
            // file, so it outlives this connection and this test: a later test could not delete a
            // row named "kept" either.
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER keep_kept BEFORE DELETE ON USERSET WHEN OLD.NAME = 'kept' "
                                          "BEGIN SELECT RAISE(ABORT, 'kept'); END")));
            other.close();
        }
        // Must come after the inner block, which has destroyed the query and the connection
        // object; Qt warns when a connection is removed while still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("blocker"));

        UserSetListPopup popup(type, nullptr);
        popup.show();
        // Row 1 is the item that the trigger protects.
        popup.listView()->setCurrentIndex(popup.listView()->model()->index(1, 0));
        button(popup, "deleteButton")->click();
        QCOMPARE(stored(type), (QStringList{"a", "kept", "c"}));
        QCOMPARE(shown(popup), (QStringList{"a", "kept", "c"}));
        // The row is still there and must still be the current one after the failed delete.
        QCOMPARE(popup.listView()->currentIndex().row(), 1);

        // Removing all three: the ones the database let go leave the list.
        QAbstractItemModel *model = popup.listView()->model();
        // False means that at least one row could not be removed, not that nothing changed: a and
        // c are gone from both store and list.
        QVERIFY(!model->removeRows(0, 3));
        QCOMPARE(stored(type), QStringList{"kept"});
        QCOMPARE(shown(popup), QStringList{"kept"});
    }

    void rangesOutsideTheListAreRefused()
    {
        const int type = fill({"a", "b"});
        UserSetListPopup popup(type, nullptr);
        QAbstractItemModel *model = popup.listView()->model();
        // Rows 1 and 2 are asked for, but only 0 and 1 exist. The range is refused as a whole, so
        // row 1 stays too.
        QVERIFY(!model->removeRows(1, 2));
        QVERIFY(!model->removeRows(-1, 1));
        // A count of zero is refused as well, rather than taken as a success with nothing to do.
        QVERIFY(!model->removeRows(0, 0));
        QVERIFY(!model->removeRows(5, 1));
        QCOMPARE(stored(type), (QStringList{"a", "b"}));
        QVERIFY(model->removeRows(0, 2));
        QVERIFY(stored(type).isEmpty());
    }

    void templatePartsWithoutAPreview()
    {
        // Type 1 is shared by this process's tests: start from an empty list.
        for (const UserSetItem &item : UserSetDatabase::instance()->list(UserSetDatabase::TextTemplate))
            UserSetDatabase::instance()->removeItem(item.id);
        UserSetDatabase::instance()->addItem(UserSetDatabase::TextTemplate, "t", templateValue("Template", "Serif"));
        UserSetListPopup popup(UserSetDatabase::TextTemplate, nullptr);
        // Without a factory the popup builds no preview view at all.
        QVERIFY(!popup.findChild<GraphicsView *>());
        auto *text = LvTest::child<QCheckBox>(&popup, "textCheck");
        auto *style = LvTest::child<QCheckBox>(&popup, "styleCheck");
        // The boxes for the parts can be used only after setTextData() has supplied the current
        // object.
        QVERIFY(!text->isEnabled());
        // The boxes are disabled but checked, so all three parts are reported.
        QCOMPARE(popup.options().toString(), QStringLiteral("text,style,position"));
        popup.setTextData({{"text", "Current"}}, {});
        popup.show();
        QVERIFY(text->isEnabled() && style->isEnabled());
        // Boxes start out checked; a click takes that part away.
        text->click();
        QCOMPARE(popup.options().toString(), QStringLiteral("style,position"));
        QSignalSpy selected(&popup, &UserSetListPopup::selected);
        // A double click on a row chooses it as the apply button does. Emitting the signal
        // directly avoids having to place mouse events.
        Q_EMIT popup.listView()->doubleClicked(popup.listView()->model()->index(0, 1));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().at(1).toString(), QStringLiteral("style,position"));
    }

    void previewRules_data()
    {
        // Names of the boxes to switch off. In the columns after the options, "Template" and
        // "Serif" come from the stored item, "Current" and "Sans" from setTextData().
        QTest::addColumn<QStringList>("unchecked");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::newRow("all parts") << QStringList{} << "text,style,position" << "Template" << "Serif";
        // Position changes neither text nor font, so with it alone the preview shows the current
        // object.
        QTest::newRow("position only: the object as it is")
            << QStringList{"textCheck", "styleCheck"} << "position" << "Current" << "Sans";
        QTest::newRow("text only") << QStringList{"styleCheck", "positionCheck"} << "text" << "Template" << "Sans";
        QTest::newRow("style only") << QStringList{"textCheck", "positionCheck"} << "style" << "Current" << "Serif";
        QTest::newRow("nothing") << QStringList{"textCheck", "styleCheck", "positionCheck"} << "" << "Current"
                                 << "Sans";
    }

    void previewRules()
    {
        QFETCH(QStringList, unchecked);
        QFETCH(QString, options);
        QFETCH(QString, text);
        QFETCH(QString, font);
        // Each data row adds the same two items again. What the one before left has to go, so that
        // row 0 is the good template and row 1 the broken one.
        for (const UserSetItem &item : UserSetDatabase::instance()->list(UserSetDatabase::TextTemplate))
            UserSetDatabase::instance()->removeItem(item.id);
        UserSetDatabase::instance()->addItem(UserSetDatabase::TextTemplate, "t", templateValue("Template", "Serif"));
        UserSetDatabase::instance()->addItem(UserSetDatabase::TextTemplate, "broken", "{not json");
        // Must be set before the popup is made: gLastPreview is read right after the constructor.
        UserSetTextPreview::setFactory([] { return gLastPreview = new FakePreview; });

        UserSetListPopup popup(UserSetDatabase::TextTemplate, nullptr);
        FakePreview *preview = gLastPreview;
        auto *view = LvTest::child<GraphicsView>(&popup, "preview");
        QCOMPARE(view->height(), 100);
        // Hidden until the popup has been given the current object.
        QVERIFY(!preview->isVisible());
        popup.setTextData({{"text", "Current"}, {"font", "Sans"}}, {{"Exif.Image.Make", "Acme"}});
        QCOMPARE(preview->tags.value("Exif.Image.Make"), QStringLiteral("Acme"));
        popup.show();
        for (const QString &name : unchecked)
            LvTest::child<QCheckBox>(&popup, name.toLatin1().constData())->click();
        QCOMPARE(popup.options().toString(), options);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->text, text);
        QCOMPARE(preview->font, font);
        // Depending on the checked parts, the last step is either a restore with state type 2 or a
        // plain change of text.
        QVERIFY(preview->calls.last() == QLatin1String("restore2") || preview->calls.last() == QLatin1String("setText"));
        // The item sits at the origin and fills nine tenths of the view.
        QCOMPARE(preview->pos(), QPointF(0, 0));
        const QRectF bounds = preview->boundingRect();
        // The smaller ratio makes the item fit in both directions. The factor has to be the float
        // 0.9f: widened to double it is about 0.899999976, and QCOMPARE on doubles is strict
        // enough to tell that from 0.9.
        const double zoom = std::min(view->width() / bounds.width(), view->height() / bounds.height()) * double(0.9f);
        QCOMPARE(view->zoom(), zoom);
        // As large as the item and centred on the origin: a width of 80 runs from -40 to 40.
        QCOMPARE(view->sceneRect(), QRectF(-bounds.width() / 2, -bounds.height() / 2, bounds.width(), bounds.height()));

        // A stored value that is no JSON restores the style from an empty map.
        popup.listView()->setCurrentIndex(popup.listView()->model()->index(1, 0));
        // FakePreview gets an empty font from the empty map. With the style box off the font is
        // not taken from the item, so there is nothing to check.
        if (options.contains("style"))
            QCOMPARE(preview->font, QString());
        // No current row hides the preview.
        popup.listView()->setCurrentIndex(QModelIndex());
        QVERIFY(!preview->isVisible());
    }
};

LV_TEST_CLASS(TstUserSetList)
#include "tst_usersetlist.moc"

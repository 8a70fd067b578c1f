/*
 * Tests the text and rating frames on their own, without files or a dialog. Each test builds a
 * frame, sets the display mode, loads a map of values and then compares editor, twin, value() and
 * isChanged() while it switches modes, types or picks from the list popup. The helpers hide
 * whether a text frame has a one-line or a many-line editor, so many tests run the same steps on
 * both. No language is loaded here, so the expected labels are bare text keys.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "MetaDataEditRatingFrame.h"
#include "MetaDataEditStringFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextEdit>
#include <memory>

namespace {

// The loaded-values map of the dialog's loader: each text with its file count.
QVariantMap loaded(const QStringList &texts)
{
    // The map sorts by text, so a test knows the order of the values: "blue" comes before "green"
    // however they were passed. Equal texts fall together, and the count stays 1.
    QVariantMap map;
    for (const QString &text : texts)
        map.insert(text, QVariantMap{{QStringLiteral("count"), 1}});
    return map;
}

// Placeholders stand in parentheses in the twin, which tells them from a real value of the same
// wording.
QString bracketed(const char *key)
{
    return QStringLiteral("(") + QString::fromLatin1(key) + QStringLiteral(")");
}

// The frame is already shown when it is returned, since isVisible() is false for the children of a
// hidden window. The size leaves room for the many-line editor.
std::unique_ptr<MetaDataEditStringFrame> newStringFrame(bool line)
{
    std::unique_ptr<MetaDataEditStringFrame> frame;
    if (line)
        frame = std::make_unique<MetaDataEditLineFrame>(QStringLiteral("Keywords"));
    else
        frame = std::make_unique<MetaDataEditTextFrame>(QStringLiteral("Description"));
    frame->resize(500, 160);
    frame->show();
    return frame;
}

// Both kinds of frame name their editor "edit", so the widget's type decides: if no QLineEdit has
// that name, it must be a QTextEdit.
QString editorText(MetaDataEditStringFrame *frame)
{
    if (auto *edit = frame->findChild<QLineEdit *>(QStringLiteral("edit")))
        return edit->text();
    return LvTest::child<QTextEdit>(frame, "edit")->toPlainText();
}

QString twinText(MetaDataEditStringFrame *frame)
{
    if (auto *twin = frame->findChild<QLineEdit *>(QStringLiteral("twin")))
        return twin->text();
    return LvTest::child<QTextEdit>(frame, "twin")->toPlainText();
}

// Replaces the text by real key presses, the way a user would. An empty text sends no keys and
// leaves the editor cleared, which the tests use to type an empty value.
void typeInto(MetaDataEditStringFrame *frame, const QString &text)
{
    QWidget *edit = LvTest::child<QWidget>(frame, "edit");
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->clear();
    else
        qobject_cast<QTextEdit *>(edit)->clear();
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Without a theme the stars have no image and so no size; a click needs a place.
void givePlaceToStars(MetaDataEditRatingFrame *frame)
{
    for (CoIconButton *star : frame->starButtons())
        star->setMinimumSize(16, 16);
}

// Opens the value list with the more button, as the user does.
CoPopup *openList(MetaDataEditBaseFrame *frame)
{
    // Clicking a disabled button does nothing, so a frame for several files must be in edit mode
    // first. The result is null if no popup was found or shown, which the callers check.
    QTest::mouseClick(frame->moreButton(), Qt::LeftButton);
    auto *popup = frame->window()->findChild<CoPopup *>(QStringLiteral("listPopup"));
    // A popup that never shows is no popup to drive.
    if (popup && !QTest::qWaitForWindowExposed(popup))
        return nullptr;
    return popup;
}

} // namespace

class TestMetaDataFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each case runs for both editors. Files without a value count as a value of their own: ""
    // together with "A" is already several values, while "" alone, or nothing loaded, is simply
    // empty.
    void twinAndChangeOfLoadedValues_data()
    {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("twinInMode0");
        QTest::addColumn<QString>("editInMode1");
        QTest::addColumn<bool>("changedInMode1");
        for (bool line : {true, false}) {
            const char *kind = line ? "line" : "text";
            QTest::addRow("%s, two values", kind)
                << line << QStringList{"A", "B"} << bracketed("metadata/multiplevalues") << QString() << true;
            QTest::addRow("%s, one value and files without", kind)
                << line << QStringList{"", "A"} << bracketed("metadata/multiplevalues") << QString() << true;
            QTest::addRow("%s, only files without", kind)
                << line << QStringList{""} << bracketed("status/empty") << QString() << false;
            QTest::addRow("%s, one value", kind) << line << QStringList{"A"} << "A" << "A" << false;
            QTest::addRow("%s, nothing loaded", kind)
                << line << QStringList{} << bracketed("status/empty") << QString() << false;
        }
    }

    // Walks one frame through the modes 0 (leave), 1 (edit) and 2 (delete) and back to 0. The twin
    // stands in for the editor outside edit mode, and the indicator has to agree with isChanged()
    // at each stop.
    void twinAndChangeOfLoadedValues()
    {
        QFETCH(bool, line);
        QFETCH(QStringList, texts);
        QFETCH(QString, twinInMode0);
        QFETCH(QString, editInMode1);
        QFETCH(bool, changedInMode1);
        auto frame = newStringFrame(line);
        frame->setDisplayMode(false);
        frame->load(loaded(texts));
        QCOMPARE(frame->mode(), 0);
        QCOMPARE(twinText(frame.get()), twinInMode0);
        QVERIFY(!frame->isChanged());
        // In leave mode the value is null and not the loaded text, even if all files agree on "A".
        QVERIFY(frame->value().toString().isNull());
        QVERIFY(!frame->modifiedIndicator()->isChecked());

        frame->modeBox()->setCurrentIndex(1);
        QVERIFY(LvTest::child<QWidget>(frame.get(), "edit")->isVisible());
        QVERIFY(!LvTest::child<QWidget>(frame.get(), "twin")->isVisible());
        QCOMPARE(editorText(frame.get()), editInMode1);
        // With differing files the editor starts empty, and accepting that would give all of them
        // the same empty value; so it is a change before a key is pressed. One shared value "A"
        // starts unchanged.
        QCOMPARE(frame->isChanged(), changedInMode1);
        QCOMPARE(frame->modifiedIndicator()->isChecked(), changedInMode1);

        // Typing something else is a change; typing the loaded value back is not,
        // unless the files differ.
        typeInto(frame.get(), QStringLiteral("  new  "));
        QVERIFY(frame->isChanged());
        // Blanks around the typed text are not part of the value.
        QCOMPARE(frame->value().toString(), QStringLiteral("new"));
        // For differing files this types nothing, as the expected editor text is empty; the frame
        // still counts as changed then.
        typeInto(frame.get(), editInMode1);
        QCOMPARE(frame->isChanged(), changedInMode1);

        // Deleting is a change with a null value; leaving as is never is.
        typeInto(frame.get(), QStringLiteral("typed"));
        frame->modeBox()->setCurrentIndex(2);
        QVERIFY(frame->isChanged());
        QVERIFY(frame->value().toString().isNull());
        QCOMPARE(twinText(frame.get()), bracketed("status/deleted"));
        QVERIFY(frame->modifiedIndicator()->isChecked());
        frame->modeBox()->setCurrentIndex(0);
        QVERIFY(!frame->isChanged());
        QVERIFY(frame->value().toString().isNull());
        QVERIFY(!frame->modifiedIndicator()->isChecked());
    }

    // The loaded text ends in a blank and value() is trimmed, so "Jane Doe" differs from "Jane Doe
    // " and the field is changed without any typing. Accepting would write the shorter text.
    void singleFileValueWithTrailingBlankIsChangedAtOnce()
    {
        for (bool line : {true, false}) {
            auto frame = newStringFrame(line);
            // Connected before load(), because the signal is expected during loading. How often it
            // comes is left open.
            QSignalSpy changed(frame.get(), &MetaDataEditBaseFrame::changed);
            frame->setDisplayMode(true);
            frame->load(loaded({QStringLiteral("Jane Doe ")}));
            QCOMPARE(frame->mode(), 1);
            QVERIFY(!frame->modeBox()->isVisible());
            QVERIFY(!frame->moreButton()->isVisible());
            QVERIFY(LvTest::child<QLabel>(frame.get(), "title2")->isVisible());
            // The editor shows the text as it was loaded; trimming takes place in value().
            QCOMPARE(editorText(frame.get()), QStringLiteral("Jane Doe "));
            QVERIFY(frame->isChanged());
            QVERIFY(changed.size() > 0);
            QCOMPARE(frame->value().toString(), QStringLiteral("Jane Doe"));
        }
    }

    void emptyListHasLabelAndDisabledButtons()
    {
        auto frame = newStringFrame(true);
        frame->setDisplayMode(false);
        // One file without a value: the map has a single entry with an empty key, so this is not a
        // case of several values.
        frame->load(loaded({QString()}));
        QVERIFY(!frame->hasMultipleValues());
        QVERIFY(!frame->moreButton()->isEnabled());
        // The more button is disabled in leave mode and has to work in edit mode even with nothing
        // to list, since the popup then explains itself with the label.
        frame->modeBox()->setCurrentIndex(1);
        CoPopup *popup = openList(frame.get());
        QVERIFY(popup);
        auto *label = LvTest::child<QLabel>(popup, "emptyLabel");
        QCOMPARE(label->text(), QStringLiteral("status/empty"));
        QVERIFY(label->alignment() & Qt::AlignCenter);
        auto *list = LvTest::child<QListView>(popup, "list");
        // geometry() counts from the label's parent and rect() from the list itself, so this
        // expects the label to be laid over the list, centred.
        QCOMPARE(label->geometry().center(), list->rect().center());
        // With no row to take a value from, neither command can do anything.
        QVERIFY(!LvTest::child<CoIconButton>(popup, "add")->isEnabled());
        QVERIFY(!LvTest::child<CoIconButton>(popup, "replace")->isEnabled());
        popup->close();
    }

    // A row has a single line, so line breaks are replaced for display. Picking must still deliver
    // the original text, which the row keeps under Qt::UserRole.
    void lineBreakValueListedWithBlanksAndPickedUnchanged()
    {
        const QString value = QStringLiteral("first\r\nsecond");
        for (bool line : {true, false}) {
            auto frame = newStringFrame(line);
            frame->setDisplayMode(false);
            frame->load(loaded({value, QStringLiteral("other")}));
            frame->modeBox()->setCurrentIndex(1);
            CoPopup *popup = openList(frame.get());
            QVERIFY(popup);
            auto *list = LvTest::child<QListView>(popup, "list");
            // "first" sorts before "other", so the value with the line break is row 0.
            const QModelIndex row = list->model()->index(0, 0);
            // "\r" and "\n" become one blank each, hence two between the words.
            QCOMPARE(row.data().toString(), QStringLiteral("first  second"));
            QCOMPARE(row.data(Qt::UserRole).toString(), value);
            const QPoint at = list->visualRect(row).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            // A double click takes the value and closes the popup.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(!popup->isVisible());
            // The editor gets the value itself, as its widget stores such a text.
            QTextEdit scratch;
            scratch.setPlainText(value);
            // The two editors keep line breaks differently, so the expected text comes from a
            // fresh widget of the same kind instead of being spelled out.
            const QString expected = line ? QLineEdit(value).text() : scratch.toPlainText();
            QCOMPARE(editorText(frame.get()), expected);
        }
    }

    // A one-line field joins values with ", " and a many-line field with a line break. A comma
    // already typed is not doubled, blanks around the old text are dropped, and a text of blanks
    // alone counts as empty, so no separator is put in front.
    void addAndReplaceFromTheList_data()
    {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line, after a comma") << true << "red," << "add" << "red, blue";
        QTest::newRow("line, after a word") << true << "red" << "add" << "red, blue";
        QTest::newRow("line, blanks around") << true << "  red  " << "add" << "red, blue";
        QTest::newRow("line, empty") << true << "" << "add" << "blue";
        QTest::newRow("line, replace") << true << "red" << "replace" << "blue";
        QTest::newRow("text, after a word") << false << "red" << "add" << "red\nblue";
        QTest::newRow("text, empty") << false << "   " << "add" << "blue";
        QTest::newRow("text, replace") << false << "red" << "replace" << "blue";
    }

    void addAndReplaceFromTheList()
    {
        QFETCH(bool, line);
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        auto frame = newStringFrame(line);
        frame->setDisplayMode(false);
        frame->load(loaded({QStringLiteral("blue"), QStringLiteral("green")}));
        frame->modeBox()->setCurrentIndex(1);
        typeInto(frame.get(), typed);
        CoPopup *popup = openList(frame.get());
        QVERIFY(popup);
        // No row was clicked, yet the button must be usable and take "blue": the first row is what
        // it acts on when the list has just been opened.
        auto *button = LvTest::child<CoIconButton>(popup, qPrintable(command));
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(editorText(frame.get()), expected);
        // The loaded values differ, so the field is changed whatever ends up in the editor, even
        // "blue".
        QVERIFY(frame->isChanged());
    }

    void ratingStars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lit");
        // A single file whose rating the stars cannot show counts as changed.
        QTest::addColumn<bool>("changedAtOnce");
        QTest::newRow("3") << "3" << 3 << false;
        QTest::newRow("5") << "5" << 5 << false;
        QTest::newRow("0") << "0" << 0 << false;
        // Seven is outside the five stars, so none is lit and the frame stands at 0. As 0 is not
        // 7, the frame is changed from the start; -2 behaves alike.
        QTest::newRow("7") << "7" << 0 << true;
        // "x" is no number and counts as 0, which is what the unlit stars show, so nothing has
        // changed.
        QTest::newRow("x") << "x" << 0 << false;
        QTest::newRow("-2") << "-2" << 0 << true;
    }

    void ratingStars()
    {
        QFETCH(QString, text);
        QFETCH(int, lit);
        QFETCH(bool, changedAtOnce);
        MetaDataEditRatingFrame frame(QStringLiteral("Rating"));
        givePlaceToStars(&frame);
        frame.show();
        frame.setDisplayMode(true);
        QVERIFY(frame.clearButton()->isVisible());
        frame.load(loaded({text}));
        const QList<CoIconButton *> stars = frame.starButtons();
        // Stars light up from the left: for a rating of 3 the indexes 0, 1 and 2 are checked.
        for (int i = 0; i < stars.size(); ++i)
            QCOMPARE(stars.at(i)->isChecked(), i < lit);
        QCOMPARE(frame.rating(), lit);
        QCOMPARE(frame.isChanged(), changedAtOnce);

        // The star at index 3 is the fourth, so it sets 4. The click on the first star then has to
        // lower the rating to 1.
        QTest::mouseClick(stars.at(3), Qt::LeftButton);
        QCOMPARE(frame.rating(), 4);
        QCOMPARE(frame.value().toInt(), 4);
        QCOMPARE(frame.isChanged(), text != QLatin1String("4"));
        QTest::mouseClick(stars.at(0), Qt::LeftButton);
        QCOMPARE(frame.rating(), 1);
        QTest::mouseClick(frame.clearButton(), Qt::LeftButton);
        QCOMPARE(frame.rating(), 0);
        // Clearing is a change if the loaded text meant a number other than 0. For "0" and for
        // "x", which toInt() turns into 0, the frame is back where it began.
        QCOMPARE(frame.isChanged(), text.toInt() != 0);
    }

    void ratingOutsideEditMode()
    {
        MetaDataEditRatingFrame frame(QStringLiteral("Rating"));
        givePlaceToStars(&frame);
        frame.show();
        frame.setDisplayMode(false);
        QVERIFY(!frame.clearButton()->isVisible());
        QVERIFY(!frame.moreButton()->isVisible());
        frame.load(loaded({QStringLiteral("3"), QStringLiteral("4")}));
        // Ratings of 3 and 4 cannot both be shown, so no star is lit; in leave mode the stars
        // cannot be clicked either.
        QCOMPARE(frame.rating(), 0);
        QVERIFY(!frame.isChanged());
        QVERIFY(!frame.starButtons().first()->isEnabled());
        frame.modeBox()->setCurrentIndex(1);
        // Files with different ratings: edit mode is a change before any click.
        QVERIFY(frame.isChanged());
        QTest::mouseClick(frame.starButtons().at(2), Qt::LeftButton);
        QCOMPARE(frame.rating(), 3);
        frame.modeBox()->setCurrentIndex(2);
        // The 3 clicked before must not survive the change of mode: deleting gives rating and
        // value 0, and that is a change for files rated 3 and 4.
        QCOMPARE(frame.rating(), 0);
        QCOMPARE(frame.value().toInt(), 0);
        QVERIFY(frame.isChanged());
        frame.modeBox()->setCurrentIndex(0);
        QCOMPARE(frame.rating(), 0);
        QVERIFY(!frame.isChanged());
    }

    // The indicator is a checkable button used as a display. A click that toggled it would make it
    // contradict isChanged(), so clicks are tried in both states, unchecked and checked.
    void clicksDoNotToggleTheIndicator()
    {
        auto frame = newStringFrame(true);
        frame->setDisplayMode(false);
        frame->load(loaded({QStringLiteral("A")}));
        CoIconButton *indicator = frame->modifiedIndicator();
        QVERIFY(!indicator->isChecked());
        QTest::mouseClick(indicator, Qt::LeftButton);
        QTest::mouseDClick(indicator, Qt::LeftButton);
        QVERIFY(!indicator->isChecked());
        frame->modeBox()->setCurrentIndex(2);
        QVERIFY(indicator->isChecked());
        QCOMPARE(indicator->toolTip(), QStringLiteral("status/status: status/modified"));
        QTest::mouseClick(indicator, Qt::LeftButton);
        QTest::mouseDClick(indicator, Qt::LeftButton);
        QVERIFY(indicator->isChecked());
    }
};

LV_TEST_CLASS(TestMetaDataFields)
#include "tst_metadatafields.moc"

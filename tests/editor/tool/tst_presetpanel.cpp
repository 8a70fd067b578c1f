// The preset tool in an editor tab: the chain it builds from the tools it opens as
// sub-property widgets (test doubles that invert the picture), its entries' menu,
// the preview of the chain, and its preset files.
#include "PropertyDoubles.h"

#include "CoFileChooser.h"
#include "CoPopup.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyPreset.h"
#include "EditorPropertyPresetItem.h"
#include "FilterPresetWorker.h"
#include "ProjectManager.h"
#include "SaveUtils.h"
#include "../kernels/KernelHarness.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>

using namespace PropertyTest;
using namespace EditorTest;

namespace {

// Ids the test opens as doubles; other ids except "Preset" get no widget. The order counts, since
// optionMenuStates() fills its chain from the front: three entries are Sharpen, Vignette and
// ChannelMixer.
const QStringList kChainTools{"Sharpen", "Vignette", "ChannelMixer", "ColorBalance", "Color"};

// The preset tool with test doubles for the tools it opens, the file dialog and the
// entries' option menu answered by the test.
struct PresetEditor
{
    // The hooks are static and capture this, so only one PresetEditor may exist at a time and it
    // must stay where it was built. They are set before the window opens the photo, so that they
    // are in place for whatever the window creates then.
    PresetEditor()
    {
        // "Preset" still goes to the real factory, because it is the tool under test. A tool from
        // kChainTools becomes an InvertWidget, and tools keeps the latest one made for its id so
        // that a test can work its controls.
        EditorPropertyBox::setWidgetMaker([this](const QString &id, EditorArea *area) -> EditorPropertyWidget * {
            if (id == QLatin1String("Preset"))
                return EditorPropertyFactory::createPropertyWidget(id, area);
            if (!kChainTools.contains(id))
                return nullptr;
            auto *widget = new InvertWidget(area, WidgetOptions());
            widget->setObjectName(id);
            widget->setTitle(id, QString());
            tools[id] = widget;
            return widget;
        });
        // Answers at once instead of showing a dialog. An empty answer plays the part of a
        // cancelled dialog.
        CoFileChooser::setHandlerForTesting([this](CoFileChooser::Request &request) {
            dialogs << QStringLiteral("%1 %2 %3").arg(request.save ? "save" : "open", request.folder, request.filter);
            return answer;
        });
        SaveUtils::setSaveDialogForTesting([this](const SaveUtils::SaveDialogRequest &request) {
            dialogs << QStringLiteral("save %1 %2").arg(request.path, request.filter);
            return answer;
        });
        // Stands in for running the menu: it notes each action as its text and 0 or 1 for enabled,
        // such as "Up:0", then returns the action whose data equals choice. The data is compared,
        // not the text, so choice is "up" and not "Up". A null return counts as a dismissed menu.
        EditorPropertyPreset::setMenuRunner([this](QMenu *menu, const QPoint &) -> QAction * {
            menuStates.clear();
            for (QAction *action : menu->actions())
                menuStates << QStringLiteral("%1:%2").arg(action->text()).arg(action->isEnabled());
            for (QAction *action : menu->actions()) {
                if (action->data().toString() == choice)
                    return action;
            }
            return nullptr;
        });
        window.open(photo);
    }
    // The hooks must go in the destructor's body: it runs before the members they write to are
    // destroyed, and the window is still alive at that point. The toast is shared too, so it is
    // hidden to keep its text from satisfying the next test's toastShows().
    ~PresetEditor()
    {
        EditorPropertyBox::setWidgetMaker(&EditorPropertyFactory::createPropertyWidget);
        CoFileChooser::setHandlerForTesting(nullptr);
        SaveUtils::setSaveDialogForTesting(nullptr);
        EditorPropertyPreset::setMenuRunner(nullptr);
        if (::toast())
            ::toast()->hide();
    }

    EditorPropertyBox *box() const { return window.area()->propertyBox(); }
    // Opens the tool and waits for its first preview, since tests read currentImage() straight
    // away. Gives nullptr when the box did not end up with a preset panel.
    EditorPropertyPreset *show()
    {
        box()->showPropertyWidget(QStringLiteral("Preset"));
        auto *panel = qobject_cast<EditorPropertyPreset *>(box()->currentWidget());
        if (panel)
            LvTest::waitFor([&] { return !panel->currentImage().isNull(); });
        return panel;
    }
    // Waits until the chain's result has come back.
    static bool settle(EditorPropertyPreset *panel)
    {
        // An idle panel alone is not enough, because it could also be idle before its first chain
        // run; the "_presetImagePtrList" key in the last property shows that a run has come back.
        // An older result satisfies this as well, so a test that changes an existing chain has to
        // check the new content too.
        return LvTest::waitFor([&] {
            return !panel->isInternalRequestPending() && !panel->isFinalRun()
                   && panel->lastActionProperty().contains(QStringLiteral("_presetImagePtrList"));
        });
    }
    static QStringList ids(EditorPropertyPreset *panel)
    {
        QStringList out;
        for (EditorPropertyPresetItem *item : panel->items())
            out << item->id();
        return out;
    }
    // Reads the same ids from the layout, so a test can tell when the visible order and the list
    // drift apart. The cast relies on the layout holding entry widgets and nothing else, with no
    // spacers.
    static QStringList layoutIds(EditorPropertyPreset *panel)
    {
        QStringList out;
        for (int i = 0; i < panel->itemsLayout()->count(); ++i)
            out << static_cast<EditorPropertyPresetItem *>(panel->itemsLayout()->itemAt(i)->widget())->id();
        return out;
    }
    // Opens the add popup and answers its buttons in order.
    static QList<CoIconButton *> popupButtons(EditorPropertyPreset *panel)
    {
        // Every call clicks the add button again, so use the buttons from the latest call only.
        panel->addButton()->click();
        QList<CoIconButton *> out;
        if (!panel->popup())
            return out;
        for (CoIconButton *b : panel->popup()->findChildren<CoIconButton *>()) {
            if (b->property("_propertyId").isValid())
                out << b;
        }
        return out;
    }

    QImage photo = EditorTest::picture(60);
    ModeSlots modes;
    Window window;
    QMap<QString, InvertWidget *> tools;
    QStringList dialogs;
    QString answer;
    QString choice;
    QStringList menuStates;
};

ActionProperty entryProperty(const QVariantMap &parameters)
{
    ActionProperty p;
    p.mergeParameters(parameters);
    return p;
}

// The chain as a saved file holds it.
QVariantList savedChain(const QString &path)
{
    // A file that cannot be read gives a list with one string, so it cannot pass for a valid empty
    // chain.
    ProjectManager manager;
    int version = 0;
    QVariantMap data;
    if (!manager.load(path, "PRESET", version, data))
        return {QString("unreadable")};
    return data.value("filterList").toList();
}

// Type and version are free so that tests can write files the panel should refuse or accept, such
// as type "preset" or version 7. An empty return means the file was not written.
QString presetFile(const QString &dir, const QString &name, const QByteArray &type, int version,
                   const QVariantList &chain)
{
    const QString path = dir + "/" + name;
    ProjectManager manager;
    if (!manager.save(path, QString::fromLatin1(type), version, {{"filterList", chain}}))
        return QString();
    return path;
}

class TstPresetPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests compare displayed titles such as "Colour Balance", so the texts must be loaded
    // first. When initTestCase() fails, Qt Test skips the other tests.
    void initTestCase() { QVERIFY(loadTexts()); }

    // Opened by id, the empty chain previews the photo and saves as an empty typed list.
    void emptyChainPreviewsTheSourceAndSavesAnEmptyList()
    {
        QVERIFY(EditorPropertyFactory::contains("Preset"));
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        QVERIFY(panel);
        QCOMPARE(panel->title(), QString("Presets"));
        QVERIFY(KernelHarness::firstDifference(panel->currentImage(), panel->sourceImage()).isEmpty());
        QVERIFY(!panel->isMaskEnabled());
        e.answer = dir + "/empty.json";
        panel->saveButton()->click();
        QVERIFY(toastShows("save ok"));
        QVERIFY(e.dialogs.value(0).startsWith("save "));
        QVERIFY(e.dialogs.value(0).endsWith(" JSON (*.json)"));
        QFile file(e.answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is parsed by hand rather than loaded through ProjectManager, which pins the
        // stored form: the values read here sit in objects under "_v", the list also names its
        // type under "_t", and the version is kept as the string "1".
        const QJsonObject top = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(top.value("type").toObject().value("_v").toString(), QString("PRESET"));
        QCOMPARE(top.value("version").toObject().value("_v").toString(), QString("1"));
        const QJsonObject list = top.value("data").toObject().value("_v").toObject().value("filterList").toObject();
        QCOMPARE(list.value("_t").toString(), QString("list"));
        // toArray() also gives an empty array when the value is missing or of another kind, so
        // only this check proves that a list was written.
        QVERIFY(list.value("_v").isArray());
        QVERIFY(list.value("_v").toArray().isEmpty());
        // A cancelled dialog does nothing.
        e.answer.clear();
        panel->saveButton()->click();
        panel->openButton()->click();
        QCOMPARE(e.dialogs.size(), 3);
        QVERIFY(e.dialogs.value(2).startsWith("open ") && e.dialogs.value(2).contains("/*.* JSON"));
    }

    // The popup lists the registered tools in the table's order with their titles; a
    // chosen tool opens on the chain's result, its cancel changes nothing and its
    // apply appends an entry labelled with the raw id.
    void addingAnEntry()
    {
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        panel->addItem("ColorBalance", entryProperty({{"red1", 80}, {"blue1", -60}}));
        panel->updateImage();
        QVERIFY(PresetEditor::settle(panel));
        const QImage chainResult = panel->currentImage();
        // Without a difference here, the later comparison of subModeImage() with chainResult could
        // not show which picture the tool received.
        QVERIFY(!KernelHarness::firstDifference(chainResult, panel->sourceImage()).isEmpty());

        const QList<CoIconButton *> buttons = PresetEditor::popupButtons(panel);
        QStringList listed, titles;
        for (CoIconButton *b : buttons) {
            listed << b->property("_propertyId").toString();
            titles << b->text();
        }
        QStringList expected{"Curve",        "Level",       "HueSaturatioin", "SelectiveColor", "Sharpen",
                             "Fill",         "FilmGrain",   "GradientFill",   "GradientMap",    "Vignette",
                             "ChannelMixer", "ColorBalance", "BWAdjust"};
        // "Color" is optional: it is expected at the end only if the factory has it. The title
        // check stops after the 13 fixed tools and so holds either way.
        if (EditorPropertyFactory::contains("Color"))
            expected << "Color";
        QCOMPARE(listed, expected);
        QCOMPARE(titles.mid(0, 13),
                 (QStringList{"Curves", "Levels", "Hue/Saturation", "Selective Colour", "Sharpen", "Colour Fill",
                              "Film Grain", "Gradient Fill", "Gradient Map", "Vignette", "Channel Mixer",
                              "Colour Balance", "Black and White"}));
        auto popupButton = [&](const QString &id) -> CoIconButton * {
            for (CoIconButton *b : PresetEditor::popupButtons(panel))
                if (b->property("_propertyId").toString() == id)
                    return b;
            return nullptr;
        };

        // Cancel.
        QVERIFY(popupButton("Vignette"));
        popupButton("Vignette")->click();
        // Objects given to deleteLater() go only when its event is delivered; sending those events
        // by hand makes the popup's removal visible here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!panel->popup());
        InvertWidget *tool = e.tools.value("Vignette");
        QVERIFY(tool && e.box()->subWidget() == tool);
        QVERIFY(tool->isSubMode());
        // A newly added tool works on the output of the chain so far, not on the source.
        QVERIFY(KernelHarness::firstDifference(tool->subModeImage(), chainResult).isEmpty());
        QVERIFY(LvTest::waitFor([&] { return !tool->results.isEmpty(); }));
        tool->cancelButton()->click();
        QCOMPARE(e.box()->subWidget(), nullptr);
        QCOMPARE(PresetEditor::ids(panel), QStringList{"ColorBalance"});

        // Apply.
        QVERIFY(popupButton("Sharpen"));
        popupButton("Sharpen")->click();
        tool = e.tools.value("Sharpen");
        QVERIFY(LvTest::waitFor([&] { return !tool->results.isEmpty(); }));
        // Opening gave the first result and the changed control gives a second. Waiting for it
        // before the apply makes sure that level 4 is what gets committed.
        tool->level = 4;
        tool->changeControl();
        QVERIFY(LvTest::waitFor([&] { return tool->results.size() == 2; }));
        tool->applyButton()->click();
        QCOMPARE(e.box()->currentWidget(), panel);
        QCOMPARE(PresetEditor::ids(panel), (QStringList{"ColorBalance", "Sharpen"}));
        QCOMPARE(panel->items().last()->text(), QString("Sharpen"));
        QCOMPARE(panel->items().last()->actionProperty().value("level").toInt(), 4);
        // settle() alone could return on the earlier result with one entry, so the list in the
        // last property must also have grown to two.
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("filterList").toList().size() == 2
                   && PresetEditor::settle(panel);
        }));
    }

    // Clicking an entry opens its tool on the panel's source with the entry's
    // property; apply replaces that entry, cancel keeps it.
    void editingAnEntry()
    {
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        panel->addItem("Vignette", entryProperty({{"level", 2}}));
        panel->addItem("Sharpen", entryProperty({{"level", 3}}));
        panel->updateImage();
        QVERIFY(PresetEditor::settle(panel));
        panel->items()[1]->click();
        InvertWidget *tool = e.tools.value("Sharpen");
        QVERIFY(tool && tool->isSubMode());
        // Unlike an added tool, an edited one gets the plain source: the Vignette entry ahead of
        // it is not applied.
        QVERIFY(KernelHarness::firstDifference(tool->subModeImage(), panel->sourceImage()).isEmpty());
        QVERIFY(LvTest::waitFor([&] { return !tool->results.isEmpty(); }));
        QCOMPARE(tool->level, 3);
        tool->cancelButton()->click();
        QCOMPARE(panel->items()[1]->actionProperty().value("level").toInt(), 3);

        panel->items()[1]->click();
        // tool still points to the double from the first opening, whose result remains in the
        // list; the reopened tool therefore has at least 2 results, and at least 3 after the
        // change.
        QVERIFY(LvTest::waitFor([&] { return tool->results.size() >= 2; }));
        tool->level = 7;
        tool->changeControl();
        QVERIFY(LvTest::waitFor([&] { return tool->results.size() >= 3; }));
        tool->applyButton()->click();
        QCOMPARE(PresetEditor::ids(panel), (QStringList{"Vignette", "Sharpen"}));
        QCOMPARE(panel->items()[1]->actionProperty().value("level").toInt(), 7);
        QCOMPARE(panel->items()[0]->actionProperty().value("level").toInt(), 2);
    }

    // "Up", "Down" and "Delete" by position; no choice changes nothing.
    void optionMenuStates_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("states");
        // A single entry is both first and last, so neither move is offered.
        QTest::newRow("only entry") << 1 << 0 << QStringList{"Up:0", "Down:0", "Delete:1"};
        QTest::newRow("first of three") << 3 << 0 << QStringList{"Up:0", "Down:1", "Delete:1"};
        QTest::newRow("middle of three") << 3 << 1 << QStringList{"Up:1", "Down:1", "Delete:1"};
        QTest::newRow("last of three") << 3 << 2 << QStringList{"Up:1", "Down:0", "Delete:1"};
    }
    void optionMenuStates()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QStringList, states);
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        for (int i = 0; i < count; ++i)
            panel->addItem(kChainTools[i], entryProperty({{"n", i}}));
        // The menu hook answers inside the click, so menuStates is filled when click() returns.
        // choice is unset, and the unchanged ids show that a dismissed menu does nothing.
        panel->items()[index]->optionButton()->click();
        QCOMPARE(e.menuStates, states);
        QCOMPARE(PresetEditor::ids(panel), kChainTools.mid(0, count));
    }

    // "up" on entry 2 of 3: the list, the layout and the saved chain follow; then
    // "down" and "delete".
    void movingAndDeleting()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        // n records the original position, so that after a move the parameters can be matched with
        // the id.
        panel->addItem("Sharpen", entryProperty({{"n", 0}}));
        panel->addItem("Vignette", entryProperty({{"n", 1}}));
        panel->addItem("ChannelMixer", entryProperty({{"n", 2}}));
        e.choice = "up";
        panel->items()[1]->optionButton()->click();
        const QStringList moved{"Vignette", "Sharpen", "ChannelMixer"};
        QCOMPARE(PresetEditor::ids(panel), moved);
        QCOMPARE(PresetEditor::layoutIds(panel), moved);
        QVERIFY(PresetEditor::settle(panel));
        e.answer = dir + "/moved.json";
        panel->saveButton()->click();
        QStringList saved;
        for (const QVariant &v : savedChain(e.answer))
            saved << v.toMap().value("id").toString();
        QCOMPARE(saved, moved);
        QCOMPARE(savedChain(e.answer)[0].toMap().value("parameters").toMap().value("n").toInt(), 1);

        e.choice = "down";
        panel->items()[0]->optionButton()->click();
        QCOMPARE(PresetEditor::layoutIds(panel), (QStringList{"Sharpen", "Vignette", "ChannelMixer"}));
        e.choice = "delete";
        EditorPropertyPresetItem *gone = panel->items()[1];
        QPointer<EditorPropertyPresetItem> watch(gone);
        gone->optionButton()->click();
        QCOMPARE(PresetEditor::ids(panel), (QStringList{"Sharpen", "ChannelMixer"}));
        QCOMPARE(PresetEditor::layoutIds(panel), (QStringList{"Sharpen", "ChannelMixer"}));
        // The entry leaves the list and the layout at once, but its deletion is deferred: the
        // click comes from its own option button, which must not be destroyed while its signal is
        // still being handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watch.isNull());
    }

    // A "Color" entry is written as the first step of its own chain when it has
    // one, else whole.
    void colorEntryWriting()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        const QVariantMap inner{{"id", "Color"}, {"parameters", QVariantMap{{"mode", "Color"}, {"clarity", 30}}}};
        // The three entries take three paths: this one has a chain, so only its first step is
        // written and "Other" is dropped; the next has an empty chain and the last has none, so
        // both are written whole.
        panel->addItem("Color", entryProperty({{"filterList", QVariantList{inner, QVariantMap{{"id", "Other"}}}}}));
        panel->addItem("Color", entryProperty({{"filterList", QVariantList()}, {"mode", "Color"}}));
        panel->addItem("Color", entryProperty({{"mode", "Color"}, {"contrast", 5}}));
        e.answer = dir + "/color.json";
        panel->saveButton()->click();
        const QVariantList chain = savedChain(e.answer);
        QCOMPARE(chain.size(), 3);
        QCOMPARE(chain[0].toMap(), inner);
        QCOMPARE(chain[1].toMap().value("id").toString(), QString("Color"));
        QCOMPARE(chain[1].toMap().value("parameters").toMap().value("mode").toString(), QString("Color"));
        QCOMPARE(chain[2].toMap().value("parameters").toMap().value("contrast").toInt(), 5);
    }

    // Opening files: any version, exactly "PRESET", unknown ids kept through a save
    // and a reload, too many entries refused, known keys bounded.
    void openingFiles()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        const QVariantMap blur{{"id", "Blur"}, {"parameters", QVariantMap{{"radius", 12}, {"mode", "box"}}}};
        // radius lies far above the bound and is cut to 1000 on opening, while amount comes
        // through as 120.
        const QVariantMap sharpen{{"id", "Sharpen"}, {"parameters", QVariantMap{{"radius", 5e9}, {"amount", 120}}}};
        e.answer = presetFile(dir, "v7.json", "PRESET", 7, {blur, sharpen});
        panel->openButton()->click();
        QVERIFY(toastShows("load ok"));
        QCOMPARE(PresetEditor::ids(panel), (QStringList{"Blur", "Sharpen"}));
        QCOMPARE(panel->items()[1]->actionProperty().value("radius").toDouble(), 1000.0);
        QCOMPARE(panel->items()[1]->actionProperty().value("amount").toInt(), 120);
        QVERIFY(PresetEditor::settle(panel));

        e.answer = dir + "/again.json";
        panel->saveButton()->click();
        QCOMPARE(savedChain(e.answer)[0].toMap(), blur);

        // Refused files leave the chain as it is.
        QVariantList tooLong;
        for (int i = 0; i < FilterPresetWorker::kMaxEntries + 1; ++i)
            tooLong << blur;
        for (const QString &bad : {presetFile(dir, "lower.json", "preset", 1, {blur}),
                                   presetFile(dir, "long.json", "PRESET", 1, tooLong), dir + "/missing.json"}) {
            // An earlier "load error" still on screen would satisfy toastShows() for the next
            // file.
            if (::toast())
                ::toast()->hide();
            e.answer = bad;
            panel->openButton()->click();
            QVERIFY2(toastShows("load error"), qPrintable(bad));
            QCOMPARE(PresetEditor::ids(panel), (QStringList{"Blur", "Sharpen"}));
        }

        e.answer = dir + "/again.json";
        panel->openButton()->click();
        QCOMPARE(PresetEditor::ids(panel), (QStringList{"Blur", "Sharpen"}));
        QCOMPARE(panel->items()[0]->actionProperty().parameters(), blur.value("parameters").toMap());
    }

    // The finished chain property carries no cache keys; leaving empties the chain;
    // apply commits the chain's result.
    void leavingAndApplying()
    {
        PresetEditor e;
        EditorPropertyPreset *panel = e.show();
        panel->addItem("ColorBalance", entryProperty({{"red1", 80}}));
        panel->updateImage();
        QVERIFY(PresetEditor::settle(panel));
        const ActionProperty finished = panel->lastActionProperty();
        // The start index is gone altogether, while the picture list key is still there, as
        // settle() waits for it, but holds a null pointer.
        QVERIFY(!finished.value("_presetStartIndex").isValid());
        QCOMPARE(finished.value("_presetImagePtrList").value<void *>(), nullptr);
        // Taken before the apply, because leaving empties the panel.
        const QImage result = panel->currentImage();
        panel->applyButton()->click();
        // The apply may finish after the click returns, so the test waits until the box has no
        // tool left.
        QVERIFY(LvTest::waitFor([&] { return e.box()->currentWidget() == nullptr; }));
        // The area may hold another pixel format, so its picture is converted first and the
        // comparison is of pixels alone.
        QVERIFY(KernelHarness::firstDifference(e.window.area()->qImage().convertToFormat(result.format()), result)
                    .isEmpty());
        QVERIFY(panel->items().isEmpty());

        panel = e.show();
        QVERIFY(panel->items().isEmpty());
        // An empty list is not enough; the entries' widgets must also have left the layout.
        QCOMPARE(panel->itemsLayout()->count(), 0);
        panel->addItem("Sharpen", entryProperty({{"n", 1}}));
        panel->cancelButton()->click();
        QVERIFY(panel->items().isEmpty());
        QVERIFY(panel->currentImage().isNull());
    }
};

} // namespace

LV_TEST_CLASS(TstPresetPanel)
#include "tst_presetpanel.moc"

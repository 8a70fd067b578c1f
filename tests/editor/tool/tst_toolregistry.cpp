// The tool registry: whole-string ids, titles, one new widget per call, refused
// duplicates, every entered row one of the tool vocabulary's, and the property box
// finding the tools through it without any other wiring.
#include "EditorTabDoubles.h"
#include "ToolVocabulary.h"

#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"

#include <QFrame>

using namespace EditorTest;

namespace {

// A tool without controls, for rows entered by the test.
class PlainTool : public EditorPropertyWidget
{
    Q_OBJECT

public:
    using EditorPropertyWidget::EditorPropertyWidget;

protected:
    ActionProperty makeProperty(bool) override { return ActionProperty(); }
    void onSourceImagePrepared() override {}
    void onFilterStarted(const QImage &, ActionProperty, bool) override {}
    void onFilterFinished(const QImage &, ActionProperty &, int) override {}
};

bool titleBarShown(const EditorPropertyWidget *widget)
{
    const auto *bar = widget->findChild<QFrame *>(QStringLiteral("editorPropertyTitle"));
    return bar && !bar->isHidden();
}

const ToolVocabulary::Row *vocabularyRow(const QString &id)
{
    for (const ToolVocabulary::Row &row : ToolVocabulary::kRows)
        if (id == QLatin1String(row.id))
            return &row;
    return nullptr;
}

} // namespace

class TstToolRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void lookupIsWholeStringAndCaseSensitive_data()
    {
        QTest::addColumn<QString>("id");
        for (const char *id : {"sharpen", " Sharpen", "Sharpen ", "Sharp", "HueSaturation", "", "BLUR"})
            QTest::newRow(id[0] ? id : "empty") << QString::fromLatin1(id);
    }
    void lookupIsWholeStringAndCaseSensitive()
    {
        QFETCH(QString, id);
        Window window;
        QVERIFY(!EditorPropertyFactory::contains(id));
        QVERIFY(!EditorPropertyFactory::createPropertyWidget(id, window.area()));
    }

    // Every entered row is a tool of the vocabulary under its class and title key;
    // a widget made from it has the translated title and the vocabulary's help id.
    void everyRowMatchesTheVocabulary()
    {
        const QStringList ids = EditorPropertyFactory::ids();
        for (const char *built : {"Sharpen", "Blur", "Bloom", "Vignette", "Resize"})
            QVERIFY2(ids.contains(QLatin1String(built)), built);
        Window window;
        for (const QString &id : ids) {
            const ToolVocabulary::Row *row = vocabularyRow(id);
            QVERIFY2(row, qPrintable(id));
            QCOMPARE(EditorPropertyFactory::titleKey(id), QString::fromLatin1(row->titleKey));
            QCOMPARE(EditorPropertyFactory::className(id), QString::fromLatin1(row->className));
            std::unique_ptr<EditorPropertyWidget> widget(EditorPropertyFactory::createPropertyWidget(id, window.area()));
            QVERIFY(widget);
            QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), QString::fromLatin1(row->className));
            QCOMPARE(widget->parentWidget(), static_cast<QWidget *>(window.area()));
            QCOMPARE(titleBarShown(widget.get()), row->titleKey[0] != 0);
            if (row->titleKey[0]) {
                QCOMPARE(widget->title(), QObject::tr(row->titleKey));
                QVERIFY(widget->title() != QLatin1String(row->titleKey)); // the text, not the key
            }
            QCOMPARE(widget->helpId(), QString::fromLatin1(row->helpId));
        }
    }

    void rowsEnteredLater()
    {
        Window window;
        const QString id = QStringLiteral("TstPlain");
        QVERIFY(EditorPropertyFactory::add<PlainTool>(id, QString()));
        // An empty title key leaves the title bar hidden.
        std::unique_ptr<EditorPropertyWidget> a(EditorPropertyFactory::createPropertyWidget(id, window.area()));
        std::unique_ptr<EditorPropertyWidget> b(EditorPropertyFactory::createPropertyWidget(id, window.area()));
        QVERIFY(a && b);
        QVERIFY(a != b);
        QVERIFY(!titleBarShown(a.get()));
        QVERIFY(a->title().isEmpty());

        // A second row under a taken id or a taken class is refused.
        const QStringList before = EditorPropertyFactory::ids();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused tool \"Sharpen\"")));
        QVERIFY(!EditorPropertyFactory::add(QStringLiteral("Sharpen"), QStringLiteral("x"), QStringLiteral("Other"),
                                            [](EditorArea *area) -> EditorPropertyWidget * { return new PlainTool(area); }));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused tool \"TstPlain2\"")));
        QVERIFY(!EditorPropertyFactory::add<PlainTool>(QStringLiteral("TstPlain2"), QString()));
        QCOMPARE(EditorPropertyFactory::ids(), before);
        QCOMPARE(EditorPropertyFactory::className(QStringLiteral("Sharpen")),
                 QStringLiteral("EditorPropertySharpen"));

        EditorPropertyFactory::remove(id);
        QVERIFY(!EditorPropertyFactory::contains(id));
        QVERIFY(!EditorPropertyFactory::createPropertyWidget(id, window.area()));
    }

    // The box of an editor tab makes its tools through the registry, once per id.
    void thePropertyBoxFindsTheTools()
    {
        ModeSlots modes;
        Window window;
        window.open(picture(120));
        EditorPropertyBox *box = window.area()->propertyBox();
        EditorPropertyWidget *blur = box->propertyWidget(QStringLiteral("Blur"));
        QVERIFY(blur);
        QCOMPARE(QString::fromLatin1(blur->metaObject()->className()), QStringLiteral("EditorPropertyBlur"));
        QCOMPARE(box->propertyWidget(QStringLiteral("Blur")), blur);
        QVERIFY(!box->propertyWidget(QStringLiteral("HueSaturation")));
    }
};

LV_TEST_CLASS(TstToolRegistry)
#include "tst_toolregistry.moc"

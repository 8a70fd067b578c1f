// The tag menu hook through which the editor's text objects reach the menu of
// metadata tags without knowing who makes it.
#include "LvTest.h"

#include "EditorLayerRegistry.h"

#include <QMenu>
#include <QWidget>
#include <memory>

class TstEditorLayerRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { EditorLayerRegistry::setTagMenuFactory(nullptr, nullptr); }

    void tagMenuThroughTheFactory()
    {
        QWidget owner;
        QAction outside(QStringLiteral("Copy"), nullptr);
        outside.setData(QStringLiteral("DATE"));
        QCOMPARE(EditorLayerRegistry::createTagMenu(&owner, "_ctx_cmd", QStringLiteral("texttag")),
                 static_cast<QMenu *>(nullptr));
        QCOMPARE(EditorLayerRegistry::tagFromAction(&outside), QString());

        // A stand-in: one entry carrying the caller's property, read back bracketed.
        EditorLayerRegistry::setTagMenuFactory(
            [](QWidget *parent, const char *name, const QVariant &value) {
                auto *menu = new QMenu(parent);
                QAction *entry = menu->addAction(QStringLiteral("Date"));
                entry->setProperty(name, value);
                entry->setData(QStringLiteral("DATE"));
                return menu;
            },
            [](QAction *action) { return "<" + action->data().toString() + ">"; });
        std::unique_ptr<QMenu> menu(EditorLayerRegistry::createTagMenu(&owner, "_ctx_cmd", QStringLiteral("texttag")));
        QVERIFY(menu);
        QCOMPARE(menu->parentWidget(), &owner);
        QAction *entry = menu->actions().value(0);
        QVERIFY(entry);
        QCOMPARE(entry->property("_ctx_cmd").toString(), QStringLiteral("texttag"));
        QCOMPARE(EditorLayerRegistry::tagFromAction(entry), QStringLiteral("<DATE>"));
        QCOMPARE(EditorLayerRegistry::tagFromAction(nullptr), QString());

        EditorLayerRegistry::setTagMenuFactory(nullptr, nullptr);
        QCOMPARE(EditorLayerRegistry::createTagMenu(&owner, nullptr, QVariant()), static_cast<QMenu *>(nullptr));
        QCOMPARE(EditorLayerRegistry::tagFromAction(entry), QString());
    }
};

LV_TEST_CLASS(TstEditorLayerRegistry)
#include "tst_editorlayerregistry.moc"

/*
 * Turns the provider's list of applications into menu entries and launches the one chosen. setMenu
 * remembers the file and stores each application's id in a property of its entry; a click reads
 * that id back and passes both to the provider. The provider is looked up anew for each request,
 * so a replacement takes effect at once.
 */
#include "OpenWithHelper.h"

#include <QAction>
#include <QHash>
#include <QMenu>

#include <algorithm>

OpenWithProvider *createSystemOpenWithProvider();

namespace {

OpenWithProvider *gProvider = nullptr;

OpenWithProvider *systemProvider()
{
    static OpenWithProvider *provider = createSystemOpenWithProvider();
    return provider;
}

// Menus read "&" as the mark of a shortcut letter.
QString menuText(const QString &text)
{
    // "A&B" becomes "A&&B", which the menu shows as "A&B".
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString displayName(const OpenWithApplication &app)
{
    if (!app.name.isEmpty())
        return app.name;
    QString name = app.id;
    // The suffix has 8 characters: "org.example.Viewer.desktop" is shown as "org.example.Viewer".
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

} // namespace

OpenWithProvider *OpenWithProvider::instance()
{
    return gProvider ? gProvider : systemProvider();
}

void OpenWithProvider::setInstance(OpenWithProvider *provider)
{
    gProvider = provider;
}

OpenWithHelper::OpenWithHelper(QObject *parent) : QObject(parent)
{
}

void OpenWithHelper::setMenu(const QString &filePath, QMenu *menu)
{
    mFilePath = filePath;
    const OpenWithList list = OpenWithProvider::instance()->applicationsFor(filePath);
    // Without a default application only the disabled placeholder appears, even if others are
    // registered.
    if (list.applications.isEmpty() || !list.hasDefault) {
        menu->addAction(QStringLiteral("<%1>").arg(tr("none")))->setEnabled(false);
        return;
    }

    const OpenWithApplication &def = list.defaultApplication;
    QAction *defaultEntry =
        new QAction(def.icon, menuText(displayName(def) + QStringLiteral(" (default)")), menu);
    // The id travels in the property because the visible text is escaped and decorated.
    defaultEntry->setProperty("_appPath", def.id);
    connect(defaultEntry, &QAction::triggered, this, &OpenWithHelper::onAppTriggered);
    menu->addAction(defaultEntry);

    struct Entry
    {
        QAction *action;
        QString name;
        QString id;
    };
    QList<Entry> entries;
    QHash<QString, int> nameCount;
    for (const OpenWithApplication &app : list.applications) {
        // The default already has its entry above, and an entry without an id could not be
        // launched.
        if (app.hidden || app.id.isEmpty() || app.id == def.id)
            continue;
        const QString name = displayName(app);
        ++nameCount[name];
        auto *action = new QAction(app.icon, menuText(name), menu);
        action->setProperty("_appPath", app.id);
        connect(action, &QAction::triggered, this, &OpenWithHelper::onAppTriggered);
        entries.append({action, name, app.id});
    }
    if (entries.isEmpty())
        return;
    menu->addSeparator();
    // The stable sort keeps applications with equal names in the provider's order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Texts are completed only now because the counts are final after the loop above. They compare
    // exact spelling, so "Viewer" and "viewer" do not count as duplicates.
    for (const Entry &entry : entries) {
        // Without bundle versions, the id tells two applications of one name apart.
        if (nameCount.value(entry.name) > 1)
            entry.action->setText(menuText(QStringLiteral("%1 (%2)").arg(entry.name, entry.id)));
        menu->addAction(entry.action);
    }
}

void OpenWithHelper::runApp(const QString &appPath)
{
    if (!mFilePath.isEmpty() && !appPath.isEmpty())
        OpenWithProvider::instance()->launch(appPath, mFilePath);
}

void OpenWithHelper::onAppTriggered()
{
    // sender() is null when the slot is called directly, and nothing is launched then.
    if (auto *action = qobject_cast<QAction *>(sender()))
        runApp(action->property("_appPath").toString());
}

/*
 * Connects menu entries to tool windows through a command string: each action carries it as a
 * property, and the same string keys the table of open windows. A window is created on first use
 * and brought to the front on later ones.
 */
#include "ToolMenuManager.h"

#include "MimeUtils.h"
#include "ToolWindowRegistry.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMimeData>

ToolMenuManager::ToolMenuManager(QWidget *parent)
    : QObject(parent)
    , mParentWidget(parent)
{
}

ToolMenuManager::~ToolMenuManager() = default;

void ToolMenuManager::createMenu(QMenu *menu)
{
    for (const ToolWindowRegistry::Entry &tool : ToolWindowRegistry::tools()) {
        auto *action = new QAction(tr(tool.titleKey.toUtf8().constData()), menu);
        action->setProperty("_cmd", tool.command);
        connect(action, &QAction::triggered, this, &ToolMenuManager::onMenuActionTriggered);
        menu->addAction(action);
    }
}

QWidget *ToolMenuManager::window(const QString &command) const
{
    return mWindows.value(command);
}

void ToolMenuManager::onMenuActionTriggered()
{
    if (QObject *action = sender())
        _open(action->property("_cmd").toString());
}

void ToolMenuManager::_open(const QString &command)
{
    QPointer<QWidget> &window = mWindows[command];
    // True for a tool not opened yet and for one whose window has been destroyed, since QPointer
    // then turns null.
    if (!window) {
        // The window may outlive a capture in flight; the manager may not.
        QPointer<ToolMenuManager> self(this);
        window = ToolWindowRegistry::create(command, mParentWidget, [self](const QImage &image, const QString &name) {
            if (self)
                self->onScreenCaptured(image, name);
        });
        if (!window) {
            // The lookup above inserted an empty entry. Removing it also ends the reference, so
            // window must not be used afterwards.
            mWindows.remove(command);
            return;
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void ToolMenuManager::onScreenCaptured(const QImage &image, const QString &filename)
{
    // Lives on the stack, so receivers have to read it during the emit.
    QMimeData data;
    MimeUtils::setMimeData(&data, image, filename);
    Q_EMIT tabRequested(QStringLiteral("editor"), data, QStringLiteral("open"));
}

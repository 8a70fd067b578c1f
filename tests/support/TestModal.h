// Acts on a modal dialog of the shell once it is running: the call that runs it
// blocks, so the action is set up first and waits for the dialog to appear. The
// same for a context menu, and the toast bubble, which lives on its own.
#pragma once

#include "CoToast.h"

#include <QApplication>
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

template<typename T> void whenModal(std::function<void(T *)> act, int timeoutMs = 5000)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, clock, timeoutMs] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        // A dialog that never came is left to the test's own checks.
        if (dialog)
            act(dialog);
    });
    timer->start();
}

// Reads the context menu that opens next while it lives: its entries as "text", or
// "text (off)" when disabled, a separator as "-"; closes it and then triggers the
// entry whose text is choose, if any.
class MenuReader
{
public:
    explicit MenuReader(const QString &choose = QString())
    {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, [this, choose] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            mTimer.stop();
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator()) {
                    entries << QStringLiteral("-");
                    continue;
                }
                entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
                if (!choose.isEmpty() && action->text() == choose)
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        mTimer.start();
    }

    QStringList entries;

private:
    QTimer mTimer;
};

// The toast bubble once one has been shown, else null.
inline CoToastWidget *toast()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *bubble = qobject_cast<CoToastWidget *>(widget))
            return bubble;
    return nullptr;
}

// A floating property dialog with a fixed-size content, for the dialog and dock
// tests, and a mouse drag on its title sent as events (no window manager needed).
#pragma once

#include "EditorCommonPropertyDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>

namespace DialogTest {

class Dialog : public EditorCommonPropertyDialog
{
public:
    explicit Dialog(QWidget *parent = nullptr)
        : EditorCommonPropertyDialog(parent)
    {
        setTitle(QStringLiteral("Text"), QString());
        auto *content = new QWidget;
        content->setFixedSize(220, 160);
        contentLayout()->addWidget(content);
    }

    bool visibleAnswer = true;
    int refreshes = 0;
    int saves = 0;

    void saveLastStates() override { ++saves; }

protected:
    bool onRefresh() override
    {
        ++refreshes;
        return visibleAnswer;
    }
};

inline QWidget *titleOf(EditorCommonPropertyDialog *dialog)
{
    return dialog->findChild<QWidget *>(QStringLiteral("titleButton"));
}

inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &global)
{
    const QPoint local = widget->mapFromGlobal(global);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses on the title and keeps the button down; moves go by offsets from the press.
class TitleDrag
{
public:
    explicit TitleDrag(EditorCommonPropertyDialog *dialog)
        : mTitle(titleOf(dialog))
        , mStart(mTitle->mapToGlobal(QPoint(8, mTitle->height() / 2)))
    {
        sendMouse(mTitle, QEvent::MouseButtonPress, mStart);
    }
    void moveBy(int dx, int dy) { sendMouse(mTitle, QEvent::MouseMove, mStart + QPoint(dx, dy)); }
    void release() { sendMouse(mTitle, QEvent::MouseButtonRelease, mStart); }

private:
    QWidget *mTitle;
    QPoint mStart;
};

} // namespace DialogTest

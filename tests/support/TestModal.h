// Acts on a modal dialog of the shell once it is running: the call that runs it
// blocks, so the action is set up first and waits for the dialog to appear. The
// same for a context menu, and the toast bubble, which lives on its own.
#pragma once

#include "CoToast.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest/QtTest>
#include <functional>
#include <memory>

// Polls for the widget that find returns and runs act on it once it is there, or
// once the event loop has polled for timeoutMs (with null): the call that shows the
// widget blocks, so the action is set up first. The wait counts polls, not wall
// time: on a starved machine the code before the blocking call may take longer
// than the timeout, and a poll can only run once an event loop does, so a dialog
// that is on its way is never given up on before it could be seen.
inline void whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act, int timeoutMs)
{
    constexpr int intervalMs = 10;
    auto *timer = new QTimer(qApp);
    timer->setInterval(intervalMs);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act, polls, timeoutMs] {
        QWidget *widget = find();
        if (!widget && ++*polls * intervalMs < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        act(widget);
    });
    timer->start();
}

template<typename T> void whenModal(std::function<void(T *)> act, int timeoutMs = 5000)
{
    whenShown([] { return qobject_cast<T *>(QApplication::activeModalWidget()); },
              [act](QWidget *widget) {
                  // A dialog that never came is left to the test's own checks.
                  if (widget)
                      act(static_cast<T *>(widget));
              },
              timeoutMs);
}

// The same for a dialog that is driven by keys: act runs once the dialog is also
// the active window. The window system activates a window some time after it is
// shown, and until then neither its focus widget nor its shortcuts see a key press,
// so a key sent earlier is lost. A dialog that never became active is rejected, and
// so is one that act leaves open (a key that did nothing, a failed check) once
// timeoutMs have passed after act (a button's shortcut clicks it only a moment
// later), so its modal loop always ends and the test's own checks tell what failed.
template<typename T> void whenModalActive(std::function<void(T *)> act, int timeoutMs = 5000)
{
    whenShown(
        [] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            return dialog && QApplication::activeWindow() == dialog ? dialog : nullptr;
        },
        [act, timeoutMs](QWidget *widget) {
            QPointer<T> dialog = static_cast<T *>(widget);
            if (!dialog) {
                if (auto *shown = qobject_cast<T *>(QApplication::activeModalWidget()))
                    shown->reject();
                return;
            }
            act(dialog);
            if (dialog && dialog->isVisible())
                QTimer::singleShot(timeoutMs, dialog, [dialog] {
                    if (dialog->isVisible())
                        dialog->reject();
                });
        },
        timeoutMs);
}

// Chooses path in a file dialog as a user does: its folder, then its name typed
// into the name field. (QFileDialog::selectFile leaves the name field alone while it
// has the focus, so the name it gave would depend on whether the dialog's window
// had been activated yet.)
inline void chooseFile(QFileDialog *dialog, const QString &path)
{
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name)
        qFatal("the file dialog has no name field");
    name->setText(info.fileName());
}

// The same for the popup menu that opens next: act runs while it is open (and may
// look at every action's state), then every open menu is closed.
inline void whenPopup(std::function<void(QMenu *)> act, int timeoutMs = 5000)
{
    whenShown([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); },
              [act](QWidget *widget) {
                  if (!widget)
                      return;
                  act(static_cast<QMenu *>(widget));
                  while (QWidget *popup = QApplication::activePopupWidget())
                      popup->close();
              },
              timeoutMs);
}

// Picks the entry of a file dialog's file type box as a user does with the
// keyboard: the box focused, then the down key until the entry is current.
inline void chooseFileType(QFileDialog *dialog, const QString &entry)
{
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (!types)
        qFatal("the file dialog has no file type box");
    types->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < types->count() && types->currentText() != entry; ++i)
        QTest::keyClick(types, Qt::Key_Down);
}

// Answers the next save dialog as a user does: the file type entry chosen first
// when one is given (chooseFileType), the path typed into its name field
// (chooseFile), then its save button. When the program then asks before replacing
// a file, replace answers it; after No the save dialog that comes again is
// cancelled. What the question said goes to *question.
inline void answerSaveDialog(const QString &typed, bool replace, QString *question,
                             const QString &fileType = QString())
{
    // Only this dialog's question: a poll left from an earlier call finds nothing.
    static int calls = 0;
    const int call = ++calls;
    whenModal<QFileDialog>([typed, replace, question, fileType, call](QFileDialog *dialog) {
        if (!fileType.isEmpty())
            chooseFileType(dialog, fileType);
        chooseFile(dialog, typed);
        // The question comes once the dialog has closed, or not at all, over the
        // window the dialog was over.
        const QPointer<QWidget> owner = dialog->parentWidget();
        const bool owned = owner;
        whenShown(
            [call, owner, owned]() -> QWidget * {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return call == calls && owned == bool(owner) && box && box->parentWidget() == owner
                               && box->button(QMessageBox::Yes) && box->button(QMessageBox::No)
                           ? box
                           : nullptr;
            },
            [replace, question](QWidget *widget) {
                if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                    *question = box->text();
                    if (!replace)
                        whenModal<QFileDialog>([](QFileDialog *again) { again->reject(); });
                    box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                }
            },
            1000);
        static_cast<QDialog *>(dialog)->accept();
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The questions (message boxes) that come in a test, each answered as it comes:
// its text and what a state gave at that moment kept, while the object lives (a
// question that never came leaves no answer behind for the next one).
struct QuestionAnswers : QObject
{
    QStringList asked;
    int stateAsked = -1;

    // The next question answered with button, state() kept in stateAsked; what was
    // asked before forgotten.
    void answerNext(QMessageBox::StandardButton button, const std::function<int()> &state, int timeoutMs = 60000)
    {
        asked.clear();
        const QPointer<QObject> alive = this;
        whenModal<QMessageBox>(
            [=](QMessageBox *box) {
                if (!alive)
                    return;
                asked << box->text();
                stateAsked = state();
                box->button(button)->click();
            },
            timeoutMs);
    }
};

// Types at a question as a user does: each letter to the widget in focus (a button
// of the box, which hands on what it does not take to the box), with Shift for the
// capitals, then key with modifiers unless key is 0. Whether the box was still open
// after the letters (a button a letter answers is clicked a moment later).
inline bool typeAtQuestion(QMessageBox *box, const QString &typed, int key = 0,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    auto focus = [box]() -> QWidget * { return QApplication::focusWidget() ? QApplication::focusWidget() : box; };
    for (const QChar c : typed)
        QTest::keyClick(focus(), c.toLatin1(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    const bool open = box->isVisible();
    if (key)
        QTest::keyClick(focus(), Qt::Key(key), modifiers);
    return open;
}

// A menu's entries as "text", or "text (off)" when disabled, a separator as "-".
inline QStringList menuEntries(const QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return entries;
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
            entries = menuEntries(menu);
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions())
                if (!choose.isEmpty() && !action->isSeparator() && action->text() == choose)
                    chosen = action;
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

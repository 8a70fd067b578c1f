#include "CoQuestion.h"

#include <QAbstractButton>
#include <QKeyEvent>

CoQuestionBox::CoQuestionBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
                             QWidget *parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
}

void CoQuestionBox::keyPressEvent(QKeyEvent *event)
{
    // What the box would click for a bare letter: the first button whose mnemonic it
    // is. A guarded one is not clicked; the letter goes nowhere.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        const int key = event->key() & ~Qt::KeyboardModifierMask;
        for (QAbstractButton *button : buttons()) {
            const QKeySequence mnemonic = button->shortcut();
            if (mnemonic.isEmpty() || key != int(mnemonic[0] & ~Qt::KeyboardModifierMask))
                continue;
            if (mGuarded & standardButton(button)) {
                event->accept();
                return;
            }
            break;
        }
    }
    QMessageBox::keyPressEvent(event);
}

namespace CoQuestion {

bool confirm(QWidget *parent, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    CoQuestionBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.guardLetters(QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace CoQuestion

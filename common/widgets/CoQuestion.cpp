#include "CoQuestion.h"

#include "FS.h"

#include <QAbstractButton>
#include <QFileInfo>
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

void CoQuestionBox::askAsLasting()
{
    setDefaultButton(QMessageBox::No);
    setEscapeButton(QMessageBox::No);
    guardLetters(standardButtons());
}

namespace CoQuestion {

bool confirm(QWidget *parent, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    return askLasting(parent, text, QMessageBox::Yes | QMessageBox::No, title, icon) == QMessageBox::Yes;
}

bool confirmReplace(QWidget *parent, const QString &caption, const QString &path)
{
    const QString text = QObject::tr("save/replacefile").arg(QFileInfo(path).fileName());
    return confirm(parent, text, caption, QMessageBox::Warning);
}

QMessageBox::StandardButton askLasting(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                       const QString &title, QMessageBox::Icon icon)
{
    CoQuestionBox box(icon, title, text, buttons, parent);
    box.askAsLasting();
    return QMessageBox::StandardButton(box.exec());
}

} // namespace CoQuestion

namespace {

// The file layer's questions before a step that cannot be undone (a permanent
// delete) are asked in this box.
int askFileLayer(QWidget *parent, const QString &title, const QString &text, int buttons)
{
    return CoQuestion::askLasting(parent, text, QMessageBox::StandardButtons(buttons), title);
}

[[maybe_unused]] const bool gLastingQuestionInstalled = (FS::setLastingQuestion(&askFileLayer), true);

} // namespace

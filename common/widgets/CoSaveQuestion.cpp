#include "CoSaveQuestion.h"

#include "CoLanguage.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>

namespace {
// The message box clicks a button whose mnemonic letter is typed on its own; a
// name typed ahead of the file dialog that the question came before would answer
// it. The answer that drops the changes takes its letter only with Alt, as the
// desktop's own dialogs do; a click, Alt with the letter or Tab and Space still
// give it.
class SaveQuestionBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QAbstractButton *discard = button(QMessageBox::No);
        if (!discard)
            discard = button(QMessageBox::Discard);
        const QKeySequence mnemonic = discard ? discard->shortcut() : QKeySequence();
        if (!mnemonic.isEmpty() && !(event->modifiers() & Qt::AltModifier)
            && event->key() == int(mnemonic[0] & ~Qt::KeyboardModifierMask)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};
} // namespace

namespace CoSaveQuestion {

Answer ask(QWidget *parent, const QString &text, const QString &detail, QMessageBox **shown)
{
    SaveQuestionBox box(QMessageBox::Warning, CoLanguage::value(QStringLiteral("save")), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    if (shown)
        *shown = &box;
    const int answer = box.exec();
    if (shown)
        *shown = nullptr;
    if (answer == QMessageBox::Yes)
        return Save;
    return answer == QMessageBox::No ? Discard : Cancel;
}

Answer askDiscard(QWidget *parent, const QString &text)
{
    SaveQuestionBox box(QMessageBox::Warning, CoLanguage::value(QStringLiteral("save")), text,
                        QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Discard ? Discard : Cancel;
}

} // namespace CoSaveQuestion

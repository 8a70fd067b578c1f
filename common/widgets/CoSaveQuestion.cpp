#include "CoSaveQuestion.h"

#include "CoLanguage.h"
#include "CoQuestion.h"

#include <QAbstractButton>

namespace CoSaveQuestion {

Answer ask(QWidget *parent, const QString &text, const QString &detail, QMessageBox **shown)
{
    // A name typed ahead of the file dialog that the question came before must not
    // drop the changes: No takes its letter only with Alt.
    CoQuestionBox box(QMessageBox::Warning, CoLanguage::value(QStringLiteral("save")), text,
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.guardLetters(QMessageBox::No);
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
    CoQuestionBox box(QMessageBox::Warning, CoLanguage::value(QStringLiteral("save")), text,
                      QMessageBox::Discard | QMessageBox::Cancel, parent);
    // The standard Discard has no letter at all; ours has one, for Alt.
    box.button(QMessageBox::Discard)->setText(CoLanguage::value(QStringLiteral("save/discardbutton")));
    box.guardLetters(QMessageBox::Discard);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Discard ? Discard : Cancel;
}

} // namespace CoSaveQuestion

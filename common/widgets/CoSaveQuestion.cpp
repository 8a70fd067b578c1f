#include "CoSaveQuestion.h"

#include "CoLanguage.h"

#include <QMessageBox>

namespace CoSaveQuestion {

Answer ask(QWidget *parent, const QString &text, const QString &detail, QMessageBox **shown)
{
    QMessageBox box(QMessageBox::Warning, CoLanguage::value(QStringLiteral("save")), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Yes);
    if (shown)
        *shown = &box;
    const int answer = box.exec();
    if (shown)
        *shown = nullptr;
    if (answer == QMessageBox::Yes)
        return Save;
    return answer == QMessageBox::No ? Discard : Cancel;
}

} // namespace CoSaveQuestion

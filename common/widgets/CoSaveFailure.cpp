/*
 * Shows why a save failed and can offer a second way to save. Both tellWriteFailure and
 * failureText take the reason from FS::writeFailureOf; the first shows it through tell, the second
 * only returns the text.
 */
#include "CoSaveFailure.h"

#include "FS.h"

#include <QMessageBox>
#include <QPushButton>

namespace CoSaveFailure {

bool tell(QWidget *parent, const QString &text, const QString &elsewhere, const QString &question)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("saveFailureMessage"));
    QPushButton *other = nullptr;
    if (!elsewhere.isEmpty()) {
        if (!question.isEmpty())
            box.setInformativeText(question);
        other = box.addButton(elsewhere, QMessageBox::AcceptRole);
        other->setObjectName(QStringLiteral("saveElsewhereButton"));
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // Compares the button itself, because exec() gives no standard button value for one added with
    // its own text. Without an offer, other is null and the answer is false.
    return other && box.clickedButton() == other;
}

QString failureText(const QString &path, const QString &fallback)
{
    const FS::WriteFailure failure = FS::writeFailureOf(path);
    return failure.reason == FS::WriteFailure::None ? fallback : FS::writeFailureText(failure);
}

bool tellWriteFailure(QWidget *parent, const QString &path)
{
    const FS::WriteFailure failure = FS::writeFailureOf(path);
    // Leaves before any box is shown, so the caller can put up its own message without the user
    // seeing two.
    if (failure.reason == FS::WriteFailure::None)
        return false;
    tell(parent, FS::writeFailureText(failure));
    return true;
}

} // namespace CoSaveFailure

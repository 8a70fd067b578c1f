#include "DirDialogs.h"

#include "CoConfig.h"

#include <QInputDialog>
#include <QMessageBox>

bool DirDialogs::askName(QWidget *parent, const QString &title, const QString &label, const QString &text,
                         QString *name)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setInputMethodHints(Qt::ImhNone);
    dialog.resize(qMax(MinDialogWidth, dialog.sizeHint().width()), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString typed = dialog.textValue();
    if (typed.isEmpty())
        return false;
    if (name)
        *name = typed;
    return true;
}

bool DirDialogs::confirmDelete(QWidget *parent, const QString &displayName)
{
    if (!CoConfig::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool())
        return true;
    QMessageBox box(parent);
    box.setText(tr("fileop/querydelete").arg(displayName));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

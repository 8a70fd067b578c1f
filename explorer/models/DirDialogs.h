#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

// The questions the folder views ask before a folder operation.
class DirDialogs
{
    Q_DECLARE_TR_FUNCTIONS(DirDialogs)

public:
    // The text typed into a name dialog; false when the user cancelled or left it
    // empty.
    static bool askName(QWidget *parent, const QString &title, const QString &label, const QString &text,
                        QString *name);
    // True when the folder may go: asked first while "Common/DeleteConfirmation"
    // (default on) is set, Yes being the default answer.
    static bool confirmDelete(QWidget *parent, const QString &displayName);

    static constexpr int MinDialogWidth = 320;
};

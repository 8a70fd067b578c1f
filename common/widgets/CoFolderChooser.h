#pragma once

#include <QString>

#include <functional>

class QWidget;

// The folder chooser of the panels and dialogs that let the user pick a folder
// (folders only). GUI thread only; tests answer it through the handler.
class CoFolderChooser
{
public:
    // The chosen folder, or an empty string when the user cancelled.
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &start);

    using Handler = std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;
    static void setHandlerForTesting(Handler handler);
};

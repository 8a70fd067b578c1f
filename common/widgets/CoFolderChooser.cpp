/*
 * The handler answers while one is set; otherwise Qt's dialog does, and clearing the handler with
 * null brings that dialog back.
 */
#include "CoFolderChooser.h"

#include <QFileDialog>

namespace {

CoFolderChooser::Handler gHandler;

} // namespace

QString CoFolderChooser::getExistingDirectory(QWidget *parent, const QString &caption, const QString &start)
{
    if (gHandler)
        return gHandler(parent, caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

void CoFolderChooser::setHandlerForTesting(Handler handler)
{
    gHandler = std::move(handler);
}

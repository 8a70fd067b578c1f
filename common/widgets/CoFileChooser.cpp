/*
 * Both public calls pack their arguments into one Request, and runFileChooser has it answered by
 * the handler, when one is set, or by Qt's own dialog. The handler is a single global that serves
 * opening and saving alike, so it stays in force for later calls until a null one replaces it.
 */
#include "CoFileChooser.h"

#include "CoQuestion.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

CoFileChooser::Handler gFileChooserHandler;

QString runFileChooser(CoFileChooser::Request &request)
{
    if (gFileChooserHandler)
        return gFileChooserHandler(request);
    if (request.save) {
        // The dialog's own replace question takes a bare letter; the program asks its own.
        for (;;) {
            const QString path = QFileDialog::getSaveFileName(request.parent, request.caption, request.folder,
                                                              request.filter, &request.selectedFilter,
                                                              QFileDialog::DontConfirmOverwrite);
            // Cancelling, a name that no file has yet, or a confirmed replacement ends the loop; a
            // refusal asks again.
            if (path.isEmpty() || !QFileInfo::exists(path)
                || CoQuestion::confirmReplace(request.parent, request.caption, path))
                return path;
            // The dialog accepts a full path as its start, so it reopens with the refused name
            // already filled in.
            request.folder = path;
        }
    }
    return QFileDialog::getOpenFileName(request.parent, request.caption, request.folder, request.filter,
                                        &request.selectedFilter);
}

QString chooseFile(bool save, QWidget *parent, const QString &caption, const QString &folder,
                   const QString &filter, QString *selectedFilter)
{
    CoFileChooser::Request request;
    request.save = save;
    request.parent = parent;
    request.caption = caption;
    request.folder = folder;
    request.filter = filter;
    if (selectedFilter)
        request.selectedFilter = *selectedFilter;
    const QString path = runFileChooser(request);
    // After a cancel the caller's filter stays as it was, even if the request's copy has changed.
    if (selectedFilter && !path.isEmpty())
        *selectedFilter = request.selectedFilter;
    return path;
}

} // namespace

QString CoFileChooser::getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                       const QString &filter, QString *selectedFilter)
{
    return chooseFile(false, parent, caption, folder, filter, selectedFilter);
}

QString CoFileChooser::getSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                       const QString &filter, QString *selectedFilter)
{
    return chooseFile(true, parent, caption, folder, filter, selectedFilter);
}

void CoFileChooser::setHandlerForTesting(Handler handler)
{
    gFileChooserHandler = std::move(handler);
}

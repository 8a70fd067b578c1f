/*
 * Opens the metadata dialogs modally and hands back what the user accepted. The two dialogs that
 * yield a field map share one template; the capture-time dialog, which yields two lists, goes
 * through the same sequence: create, run, check the guard, copy the result, schedule deletion.
 */
#include "MetaDataService.h"

#include "MetaDataEditDialog.h"
#include "MetaDataPasteDialog.h"
#include "MetaTimeEditDialog.h"

#include <QPointer>

namespace {

// Runs a dialog that yields fields for the batch run. The dialog goes with its
// parent should that close during the modal loop, hence the guard.
template<typename Dialog>
bool execMetaFieldsDialog(const QList<QString> &files, QWidget *parent, QVariantMap *fields)
{
    QPointer<Dialog> dialog = new Dialog(parent);
    // The guard is tested after exec() returns, since the parent may have deleted the dialog in
    // the meantime; a dialog that is gone counts as cancelled.
    const bool accepted = dialog->exec(files) == QDialog::Accepted && dialog;
    if (accepted && fields)
        *fields = dialog->parameters();
    if (dialog)
        dialog->deleteLater();
    return accepted;
}

} // namespace

bool MetaDataService::editMetaData(const QList<QString> &files, QWidget *parent, QVariantMap *fields)
{
    return execMetaFieldsDialog<MetaDataEditDialog>(files, parent, fields);
}

bool MetaDataService::pasteMetaData(const QList<QString> &files, QWidget *parent, QVariantMap *fields)
{
    return execMetaFieldsDialog<MetaDataPasteDialog>(files, parent, fields);
}

bool MetaDataService::editCaptureTimes(const QList<QString> &files, QWidget *parent, QList<QString> *paths,
                                       QList<QVariant> *times)
{
    QPointer<MetaTimeEditDialog> dialog = new MetaTimeEditDialog(parent);
    const bool accepted = dialog->exec(files) == QDialog::Accepted && dialog;
    if (accepted) {
        QList<QString> resultPaths;
        QList<QVariant> resultTimes;
        dialog->resultList(resultPaths, resultTimes);
        // Either list may be null if the caller has no use for it.
        if (paths)
            *paths = resultPaths;
        if (times)
            *times = resultTimes;
    }
    if (dialog)
        dialog->deleteLater();
    return accepted;
}

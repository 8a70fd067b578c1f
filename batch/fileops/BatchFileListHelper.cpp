/*
 * Sets up the list view and drop hint of a batch dialog, picks files for it and handles its row
 * selection. No state is kept between calls: each function works on the widgets passed in, and new
 * widgets belong to the given dialog.
 */
#include "BatchFileListHelper.h"

#include "CoSandbox.h"
#include "CoStandardPaths.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>

#include <algorithm>

namespace BatchFileListHelper
{

QTreeView *newListView(QWidget *dialog, const QString &name, QAbstractItemModel *model)
{
    auto *view = new QTreeView(dialog);
    view->setObjectName(name);
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setIndentation(0);
    view->setAlternatingRowColors(true);
    // An explicit minimum replaces the view's own size hint as the layout's lower limit.
    view->setMinimumHeight(1);
    view->setModel(model);
    return view;
}

QStringList chooseFiles(QWidget *parent)
{
    const QStringList files = QFileDialog::getOpenFileNames(parent, QString(), CoStandardPaths::home());
    if (files.isEmpty() || !CoSandbox::isEnabled())
        return files;
    // Each folder is asked for once: /a/1.jpg, /a/2.jpg and /b/3.jpg give two requests.
    QStringList folders;
    for (const QString &file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString &folder : qAsConst(folders)) {
        // One refusal drops the whole choice, files of folders already granted included.
        if (!CoSandbox::instance()->askForAccessDir(folder, false, nullptr, nullptr))
            return QStringList();
    }
    return files;
}

QList<int> selectedRowsLastFirst(const QAbstractItemView *view)
{
    QList<int> rows;
    const QModelIndexList selected = view->selectionModel()->selectedRows(0);
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // With rows 5, 3 and 1, removing 5 first leaves 3 and 1 valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

void selectRows(QAbstractItemView *view, int first, int last)
{
    QAbstractItemModel *model = view->model();
    QItemSelectionModel *selection = view->selectionModel();
    selection->clearSelection();
    selection->select(QItemSelection(model->index(first, 0), model->index(last, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QModelIndex current = model->index(first, 0);
    // NoUpdate moves only the current index, so the rows just selected stay selected.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    view->scrollTo(current);
    view->viewport()->update();
}

QLabel *newDropHint(QWidget *dialog)
{
    auto *hint = new QLabel(QObject::tr("dropfileshere"), dialog);
    hint->setObjectName(QStringLiteral("dropHint"));
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba( 0, 0, 0, 48 ); padding: 4px; border-radius: 8px; color: #ffffff; }"));
    hint->adjustSize();
    return hint;
}

void centreDropHint(QLabel *hint, const QWidget *view)
{
    hint->adjustSize();
    // Global coordinates link the two widgets, as the view need not share the hint's parent.
    const QPoint centre = hint->parentWidget()->mapFromGlobal(view->mapToGlobal(view->rect().center()));
    // A 100 by 40 hint centred on (200, 150) goes to (150, 130).
    hint->move(centre - QPoint(hint->width() / 2, hint->height() / 2));
}


} // namespace BatchFileListHelper

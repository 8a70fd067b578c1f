#pragma once

#include <QList>
#include <QStringList>

class QAbstractItemModel;
class QAbstractItemView;
class QLabel;
class QTreeView;
class QWidget;

// What the batch dialogs with a list of files that the user fills share: choosing
// files to add, removing the selected rows, selecting what was added, the drop hint
// over an empty list.
namespace BatchFileListHelper
{

// The list of a batch dialog: flat rows of one height in alternating colours,
// shrinking as far as the dialog needs.
QTreeView *newListView(QWidget *dialog, const QString &name, QAbstractItemModel *model);

// Files chosen in an open dialog starting at the home folder; empty when none
// were chosen or access to one of their folders was refused (sandboxed only).
QStringList chooseFiles(QWidget *parent);
// The selected rows of the view's column 0, last first, for removing one by one.
QList<int> selectedRowsLastFirst(const QAbstractItemView *view);
// Selects the rows first to last, makes first current and shows it.
void selectRows(QAbstractItemView *view, int first, int last);
// The "drop files here" label, a child of the dialog outside its layout.
QLabel *newDropHint(QWidget *dialog);
// Centres the hint on the view.
void centreDropHint(QLabel *hint, const QWidget *view);

} // namespace BatchFileListHelper

#pragma once

#include <QList>
#include <QString>

// What a view of files tells its action table: the files a command applies to, the
// files of its list by pick/reject flag (0 unflagged, 1 picked, 2 rejected), and a
// first chance to carry out a command itself. A view inherits it beside its widget
// base; the table never owns or deletes its handler.
class ViewerActionHandler
{
public:
    // Absolute paths of the files a command applies to (the selection).
    virtual QList<QString> selectedPathList() = 0;
    // How many files of the view's list carry the flag; 0 for any other value and in
    // views without a list.
    virtual int flaggedPathCount(int flag) = 0;
    virtual QList<QString> flaggedPathList(int flag) = 0;
    // True when the view carried the command out itself; false lets the table do it.
    virtual bool handleAction(int actionCode) = 0;

protected:
    ~ViewerActionHandler() = default;
};

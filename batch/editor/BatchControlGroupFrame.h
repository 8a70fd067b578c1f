#pragma once

#include "EditorSideFrame.h"

#include <QString>

// One collapsible group of the recipe panel: the editor catalogue's group (a title
// line whose button opens and closes the content below it) with a mark beside the
// title that shows whether the group changes the photos. The mark is only a
// display: the mouse passes through it. The look follows the style sheets through
// "_expanded" on the title frame.
class BatchControlGroupFrame : public EditorSideFrame_GroupFrame
{
    Q_OBJECT

public:
    // Takes the content frame over (it becomes a hidden child of the group).
    BatchControlGroupFrame(const QString &title, QFrame *content, QWidget *parent);

    CoIconButton *markButton() const { return mMarkButton; }
    bool isModified() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The user opened or closed the group.
    void clicked();

public Q_SLOTS:
    void setModified(bool modified);

private:
    CoIconButton *mMarkButton;
};

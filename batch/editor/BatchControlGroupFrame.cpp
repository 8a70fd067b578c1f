/*
 * Keeps two facts about a group on one button: its enabled state stores whether the group is
 * modified, and its checked state follows whether the group is open. The base class's toggled
 * signal drives the second and is passed on as clicked. An event filter keeps the mouse from
 * changing either.
 */
#include "BatchControlGroupFrame.h"

#include "CoIconButton.h"

#include <QEvent>
#include <QLayout>

BatchControlGroupFrame::BatchControlGroupFrame(const QString &title, QFrame *content, QWidget *parent)
    : EditorSideFrame_GroupFrame(title, content, parent)
{
    content->setObjectName(QStringLiteral("content"));
    mMarkButton = new CoIconButton(QStringLiteral("batch_check"), titleFrame());
    mMarkButton->setObjectName(QStringLiteral("markButton"));
    mMarkButton->setIconModeExtra(CoIconButton::extraNormalUsesSelectedColor);
    mMarkButton->setIconModeExtra(CoIconButton::extraNoHoverPressed);
    mMarkButton->setCheckable(true);
    mMarkButton->setEnabled(false);
    mMarkButton->installEventFilter(this);
    titleFrame()->layout()->addWidget(mMarkButton);

    connect(this, &EditorSideFrame_GroupFrame::toggled, this, [this](bool open) {
        mMarkButton->setChecked(open);
        Q_EMIT clicked();
    });
}

bool BatchControlGroupFrame::isModified() const
{
    return mMarkButton->isEnabled();
}

void BatchControlGroupFrame::setModified(bool modified)
{
    mMarkButton->setEnabled(modified);
}

bool BatchControlGroupFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mMarkButton) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // Left unaccepted, the press goes on to the title line under the mark.
            event->ignore();
            // Returning true stops the event before the button sees it, so a click cannot check or
            // uncheck the mark apart from the group's open state.
            return true;
        default:
            break;
        }
    }
    return EditorSideFrame_GroupFrame::eventFilter(watched, event);
}

#pragma once

#include <QFrame>
#include <QString>

class CoIconButton;

// One collapsible group of the recipe panel: a title line whose button opens and
// closes the content below it, and a mark beside the title that shows whether the
// group changes the photos. The mark is only a display: the mouse passes through it.
// The look follows the style sheets through "_expanded" on the title frame.
class BatchControlGroupFrame : public QFrame
{
    Q_OBJECT

public:
    // Takes the content frame over (it becomes a hidden child of the group).
    BatchControlGroupFrame(const QString &title, QFrame *content, QWidget *parent);

    QFrame *titleFrame() const { return mTitleFrame; }
    CoIconButton *titleButton() const { return mTitleButton; }
    CoIconButton *markButton() const { return mMarkButton; }
    QFrame *contentFrame() const { return mContent; }
    bool isModified() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The user opened or closed the group.
    void clicked();

public Q_SLOTS:
    void setModified(bool modified);

private Q_SLOTS:
    void onButtonClicked();

private:
    QFrame *mTitleFrame;
    CoIconButton *mTitleButton;
    CoIconButton *mMarkButton;
    QFrame *mContent;
};

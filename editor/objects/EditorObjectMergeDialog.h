#pragma once

#include <QDialog>

class CoIconButton;

// The question before objects that reach beyond the picture are merged into it:
// clip them to the picture, or expand the canvas so that every object fits.
// Accepted only through one of the two pictures; isExpand() tells which.
class EditorObjectMergeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditorObjectMergeDialog(QWidget *parent = nullptr);

    bool isExpand() const { return mExpand; }
    CoIconButton *clipButton() const { return mClipButton; }
    CoIconButton *expandButton() const { return mExpandButton; }

private Q_SLOTS:
    void onButtonClicked();

private:
    bool mExpand = true;
    CoIconButton *mClipButton = nullptr;
    CoIconButton *mExpandButton = nullptr;
};

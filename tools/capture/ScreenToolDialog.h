#pragma once

#include <QDialog>
#include <QPoint>

// The small tool dialogs of the screen tools: above every other window, without a
// maximise button, and back where they were each time they are shown again.
class ScreenToolDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ScreenToolDialog(QWidget *parent);

    void setVisible(bool visible) override;

private:
    QPoint mRememberedPos;
    bool mHasRememberedPos = false;
};

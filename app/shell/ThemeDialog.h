#pragma once

#include <QDialog>

class QAbstractButton;
class QButtonGroup;

// The theme chooser: a preview button per theme, three to a row. A click stores the
// theme and accepts, the current theme too, so that the window is rebuilt.
class ThemeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ThemeDialog(QWidget *parent = nullptr);

    QButtonGroup *buttonGroup() const { return mButtons; }

private Q_SLOTS:
    void onButtonClicked(QAbstractButton *button);

private:
    QButtonGroup *mButtons = nullptr;
};

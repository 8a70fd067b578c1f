/*
 * Sets the window flags once and, in setVisible(), carries the position from a hide to the next
 * show.
 */
#include "ScreenToolDialog.h"

ScreenToolDialog::ScreenToolDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
}

void ScreenToolDialog::setVisible(bool visible)
{
    if (!visible) {
        // Hiding an already hidden dialog must not overwrite the position remembered before.
        if (isVisible()) {
            mRememberedPos = pos();
            mHasRememberedPos = true;
        }
        QDialog::setVisible(false);
        return;
    }
    QDialog::setVisible(true);
    if (mHasRememberedPos)
        move(mRememberedPos);
}

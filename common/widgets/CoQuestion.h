#pragma once

#include <QMessageBox>
#include <QString>

class QKeyEvent;
class QWidget;

// A message box in which chosen answers take their letter only with Alt. The box
// clicks a button whose mnemonic letter is typed on its own, so a letter typed
// ahead of the question (a name meant for the dialog it came before, a key held
// down) would answer it. A guarded answer still comes from a click, Alt with its
// letter, or Tab to it and Space. GUI thread only.
class CoQuestionBox : public QMessageBox
{
public:
    CoQuestionBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *parent);

    // The standard buttons whose letters are taken only with Alt.
    void guardLetters(StandardButtons buttons) { mGuarded = buttons; }
    // The box of a question before a step that cannot be undone: No is the default
    // and Escape, and no button takes a letter typed on its own.
    void askAsLasting();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    StandardButtons mGuarded = NoButton;
};

// The questions asked before a step that cannot be taken back. GUI thread only.
namespace CoQuestion {

// Asks text over parent (whose style sheet carries the theme), with title as the
// window's, before a step that cannot be undone: files deleted or written over, the
// settings or the thumbnails thrown away. Yes goes ahead, No (the default, Return)
// keeps everything; Escape and the window's close button answer No. Neither answer
// takes a letter typed on its own. True for Yes.
bool confirm(QWidget *parent, const QString &text, const QString &title = QString(),
             QMessageBox::Icon icon = QMessageBox::Question);

// Asks before path, which exists, is replaced by a file saved under its name, as
// confirm asks (caption is the save dialog's). True for Yes.
bool confirmReplace(QWidget *parent, const QString &caption, const QString &path);

// The same with other buttons (No among them): No is the default and Escape, and
// no button takes a letter typed on its own. The button chosen.
QMessageBox::StandardButton askLasting(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                       const QString &title = QString(),
                                       QMessageBox::Icon icon = QMessageBox::Question);

} // namespace CoQuestion

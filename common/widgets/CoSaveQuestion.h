#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The question a screen asks before work that is not saved goes (another file
// opened over it, the program quit): Yes saves, No drops the changes, Cancel keeps
// everything as it is. Yes is the default (Return), Cancel answers Escape and the
// window's close button, and No takes no letter typed on its own, only a click or
// Alt with its letter. GUI thread only.
namespace CoSaveQuestion {

enum Answer { Save, Discard, Cancel };

// Asks text over parent, whose style sheet carries the theme (a box without a
// parent would keep the plain style), with detail (what the work is, such as the
// photo's name) below it when given. While the box is open,
// *shown (when given) points at it, and is null again afterwards.
Answer ask(QWidget *parent, const QString &text, const QString &detail = QString(), QMessageBox **shown = nullptr);

// The question for work that cannot be saved: Discard drops it, Cancel (the
// default, and Escape) keeps it; Discard takes its letter only with Alt, as No does
// above. Never answers Save.
Answer askDiscard(QWidget *parent, const QString &text);

} // namespace CoSaveQuestion

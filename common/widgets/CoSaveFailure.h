#pragma once

#include <QString>

class QWidget;

// What a screen tells the user when a file could not be saved: the file's name and
// why (FS::writeFailureText), with, where a picture could go elsewhere, a button
// that offers to save it there. OK (the default, and Escape) closes the message.
// GUI thread only.
namespace CoSaveFailure {

// Tells text over parent; with elsewhere (the button's text, "Save As" and the
// like) and question (what it would do) the message offers it. True when the user
// chose it.
bool tell(QWidget *parent, const QString &text, const QString &elsewhere = QString(),
          const QString &question = QString());

// After a write of the file at path failed on this thread: the file's name and why,
// where the file layer noted it for that file (FS::writeFailureOf), else fallback.
QString failureText(const QString &path, const QString &fallback);
// The same told in a message over parent; true where the file layer noted why,
// false (nothing shown) where it did not, for the caller's own message.
bool tellWriteFailure(QWidget *parent, const QString &path);

} // namespace CoSaveFailure

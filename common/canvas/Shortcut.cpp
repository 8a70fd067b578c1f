/*
 * Builds the bracketed key text that ends a tool tip, from one key sequence or from two.
 */
#include "Shortcut.h"

QString Shortcut::tooltip(const QKeySequence &key)
{
    // The match is on the whole sequence, so Ctrl+Return still takes the native notation.
    const bool plainKey = key == QKeySequence(Qt::Key_Return) || key == QKeySequence(Qt::Key_Escape);
    const QString text = key.toString(plainKey ? QKeySequence::PortableText : QKeySequence::NativeText);
    return QStringLiteral(" (") + text + QLatin1Char(')');
}

QString Shortcut::tooltip(const QKeySequence &key1, const QKeySequence &key2)
{
    return QStringLiteral(" (") + key1.toString(QKeySequence::NativeText) + QLatin1Char(',') +
           key2.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

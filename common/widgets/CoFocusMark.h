#pragma once

#include <QObject>

class QPainter;
class QRect;
class QWidget;

// The keyboard's focus made visible. The widget that takes the focus by Tab,
// Backtab or a shortcut carries the property "_keyFocus" = true until the focus
// leaves it or a click lands on it; the themes' style sheets select on it for the
// controls they draw, and the controls that paint themselves draw the mark through
// paint(). A focus a click gives shows no mark, as the pointer shows where the user
// is.
class CoFocusMark : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kProperty = "_keyFocus";

    // Watches the application's focus changes from now on; once is enough.
    static void install();
    static bool isInstalled();
    // Whether the widget has the focus and came to it by the keyboard.
    static bool isShown(const QWidget *widget);
    // The mark over rect, as the widget's style draws a focus frame: the theme's
    // outline where its style sheet gives one.
    static void paint(QPainter *painter, const QRect &rect, QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CoFocusMark(QObject *parent);
    static void _mark(QWidget *widget, bool on);
};

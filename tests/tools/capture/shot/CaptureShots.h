// The set-up that the screenshots of the screen tools share: the settings of a
// theme's run, a picture on the desktop behind everything, and the main window with
// a tool opened from its tools menu beside it.
#pragma once

#include "WidgetGallery.h"

#include "CoConfig.h"
#include "MainWindow.h"
#include "ToolMenuManager.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <cstdio>

namespace CaptureShots
{

inline void useTheme(const QString &theme)
{
    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
}

// The picture fills the desktop below every other window.
inline void showBackdrop(QLabel &backdrop, const QImage &picture, const QRect &desktop)
{
    backdrop.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    backdrop.setPixmap(QPixmap::fromImage(picture));
    backdrop.setGeometry(desktop);
    backdrop.show();
    Gallery::settle(300);
}

// Shows the window at geometry and opens the tool's entry of its tools menu; the
// tool's window placed at top on the right of the main window, or null (with a
// message naming program) when there is none.
inline QWidget *openTool(
    MainWindow &window, const QRect &geometry, const char *command, int top, const char *program)
{
    window.show();
    Gallery::settle(500);
    window.setGeometry(geometry);
    Gallery::settle(400);
    for (QAction *action : window.toolsMenu()->actions())
        if (action->property("_cmd").toString() == QLatin1String(command))
            action->trigger();
    QWidget *tool = window.toolMenuManager()->window(QString::fromLatin1(command));
    if (!tool || !tool->isVisible()) {
        std::fprintf(stderr, "%s: the tools menu did not open \"%s\"\n", program, command);
        return nullptr;
    }
    tool->move(window.frameGeometry().right() + 24, top);
    Gallery::settle(500);
    return tool;
}

} // namespace CaptureShots

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QWidget;

// The tool windows that are not tabs (screen capture, the screen colour picker,
// batch renaming), registered by their modules at start-up and opened from the
// main window's tools menu. A tool that captures images hands each capture to the
// callback its factory receives; the shell turns it into an editor request.
// GUI thread only.
class ToolWindowRegistry
{
public:
    using CaptureHandler = std::function<void(const QImage &image, const QString &filename)>;
    // A new tool window with the given parent; onCaptured stays valid for the
    // window's life.
    using Factory = std::function<QWidget *(QWidget *parent, const CaptureHandler &onCaptured)>;

    struct Entry
    {
        QString command;  // "screencapture", "colorpicker", "rename"
        QString titleKey; // translation key of the menu entry
        Factory factory;
    };

    // The commands a tool may be registered under, in menu order.
    static const QStringList &commands();

    // False (and nothing stored) for a command outside the list, an empty title key
    // or a null factory. A second registration replaces the first.
    static bool registerTool(const QString &command, const QString &titleKey, Factory factory);
    static void unregisterTool(const QString &command);
    static bool hasTool(const QString &command);
    // The registered tools in menu order.
    static QList<Entry> tools();
    // A new window of the tool, or null when the command has no factory.
    static QWidget *create(const QString &command, QWidget *parent, const CaptureHandler &onCaptured);
};

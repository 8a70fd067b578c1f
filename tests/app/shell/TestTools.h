// Tool windows that stand in for the real ones in the shell's tests.
#pragma once

#include "ToolWindowRegistry.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>

class TestToolWindow : public QDialog
{
public:
    TestToolWindow(const QString &command, QWidget *parent, ToolWindowRegistry::CaptureHandler onCaptured)
        : QDialog(parent)
        , mOnCaptured(std::move(onCaptured))
    {
        setObjectName(command);
    }
    // What a capture tool does when a capture is not meant for the clipboard.
    void capture(const QImage &image, const QString &name) { mOnCaptured(image, name); }

private:
    ToolWindowRegistry::CaptureHandler mOnCaptured;
};

// Registers a tool window double for each command for the life of the object and
// keeps the windows it made.
class TestTools
{
public:
    explicit TestTools(const QStringList &commands)
        : mCommands(commands)
    {
        const QHash<QString, QString> titles{{"screencapture", "screencapture/title"},
                                             {"colorpicker", "colorpicker/title"},
                                             {"rename", "cmd/rename"}};
        for (const QString &command : commands) {
            ToolWindowRegistry::registerTool(
                command, titles.value(command),
                [this, command](QWidget *parent, const ToolWindowRegistry::CaptureHandler &onCaptured) {
                    auto *window = new TestToolWindow(command, parent, onCaptured);
                    made.append(window);
                    return window;
                });
        }
    }
    ~TestTools()
    {
        for (const QString &command : mCommands)
            ToolWindowRegistry::unregisterTool(command);
    }

    QList<QPointer<TestToolWindow>> made;

private:
    QStringList mCommands;
};

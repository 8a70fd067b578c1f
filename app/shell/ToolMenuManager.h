#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QImage;
class QMenu;
class QMimeData;
class QWidget;

// Fills tools menus (the menu bar's, the tools button's pop-up) with the registered
// tool windows, opens the chosen window, keeps each one for reuse, and turns a
// finished screen capture into a request to open the image in the editor.
class ToolMenuManager : public QObject
{
    Q_OBJECT

public:
    // The windows are created with parent (the main window) as theirs.
    explicit ToolMenuManager(QWidget *parent);
    ~ToolMenuManager() override;

    // Appends one entry per registered tool; several menus share the windows.
    void createMenu(QMenu *menu);
    // The tool's window once it has been opened, else null.
    QWidget *window(const QString &command) const;

Q_SIGNALS:
    void tabRequested(const QString &tab, const QMimeData &mimeData, const QString &mode);

private Q_SLOTS:
    void onMenuActionTriggered();
    void onScreenCaptured(const QImage &image, const QString &filename);

private:
    void _open(const QString &command);

    QWidget *mParentWidget = nullptr;
    QHash<QString, QPointer<QWidget>> mWindows;
};

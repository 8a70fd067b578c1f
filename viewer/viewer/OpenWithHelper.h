#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QMenu;

// One application that can open a file, as the desktop lists it. The name is display
// text only; the application is named to the system by its id alone.
struct OpenWithApplication
{
    QString id;   // the desktop-file id ("org.example.Viewer.desktop")
    QString name; // its display name
    QIcon icon;
    bool hidden = false; // registered, but not meant to be offered in menus
};

// What the desktop knows of the applications for one file.
struct OpenWithList
{
    QList<OpenWithApplication> applications; // every one registered for the file's type, in the system's order
    bool hasDefault = false;
    OpenWithApplication defaultApplication;
};

// The desktop's application registry: which applications open a file and opening it
// in one of them. The process uses one provider, the system's (GIO) unless replaced.
class OpenWithProvider
{
public:
    virtual ~OpenWithProvider() = default;
    virtual OpenWithList applicationsFor(const QString &filePath) = 0;
    // Hands the file to the application as a file, never through a command line that
    // a shell would read; false when the application is unknown or cannot start.
    virtual bool launch(const QString &applicationId, const QString &filePath) = 0;

    static OpenWithProvider *instance();
    // Replaces the provider (not owned); null restores the system's.
    static void setInstance(OpenWithProvider *provider);
};

// Fills the open-with submenu of one file: the default application first with
// " (default)", a separator, then the others sorted by name without regard to case;
// names that occur twice among those carry their id. Every entry opens the file the
// helper last filled a menu for.
class OpenWithHelper : public QObject
{
    Q_OBJECT

public:
    explicit OpenWithHelper(QObject *parent);

    void setMenu(const QString &filePath, QMenu *menu);
    void runApp(const QString &appPath);

private Q_SLOTS:
    void onAppTriggered();

private:
    QString mFilePath;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class FactoryResetDialog;
class MainWindow;

// The windows of the application and the routing of files handed over from
// outside. The application object owns one and passes its file-open events here;
// it needs no application subclass of its own, so it can be driven directly.
class MainApplicationPrivate : public QObject
{
    Q_OBJECT

public:
    struct Route
    {
        bool extension = false; // the editor-only window, else the normal one
        bool overwrite = false; // the result replaces the handed-over file
    };

    // Case-sensitive: ".lvqext" anywhere goes to the extension window without
    // overwrite; the hand-over folders below home go there with overwrite.
    static Route classify(const QString &path, const QString &home);
    static QStringList handOverPrefixes();

    explicit MainApplicationPrivate(QObject *parent = nullptr);
    ~MainApplicationPrivate() override;

    // Ctrl held at launch: the factory-reset dialog opens instead of any window.
    void setFactoryResetAtLaunch(bool reset) { mFactoryReset = reset; }
    bool isFactoryResetAtLaunch() const { return mFactoryReset; }

    MainWindow *mainWindow() const { return mMainWindow; }
    MainWindow *extensionWindow() const;
    FactoryResetDialog *factoryResetDialog() const { return mResetDialog; }

    void openFile(const QString &path);
    // A second launch without files: bring the window to the front.
    void activate();
    void createMainWindow();
    bool createMainPhotosWindow();

public Q_SLOTS:
    void onInit();

private Q_SLOTS:
    void onMainWindowDestroyed(QObject *object);
    void onRestart(bool restartProcess);

private:
    MainWindow *mMainWindow = nullptr;
    QPointer<MainWindow> mExtensionWindow;
    FactoryResetDialog *mResetDialog = nullptr;
    bool mFactoryReset = false;
    bool mInitDone = false;
};

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CoSandboxPrivate;
class QMimeData;

// Folder-access grants: whether a folder may be read, asking the user for access
// where it may not, and the grants recorded or dropped, announced by added and
// removed. A Linux process is never sandboxed, so every folder counts as accessible
// and nothing is asked; the sandboxed branches run under setEnabledForTesting.
//
// canAccessDir, isEnabled and instance may be called from worker threads; the
// prompting members belong to the GUI thread.
class CoSandbox : public QObject
{
    Q_OBJECT

public:
    static CoSandbox *instance();
    static bool isEnabled();
    // Tests only: pretend the process runs sandboxed (or not).
    static void setEnabledForTesting(bool enabled);
    // Tests only: folders (and everything below them) the pretended sandbox keeps
    // out of reach until the user picks them in the access panel.
    static void setDeniedDirsForTesting(const QStringList &dirs);
    // Folders shown on the way in the store's listings; only before instance().
    static void setPresetDirs(const QStringList &dirs);

    ~CoSandbox() override;

    bool isRootOpen() const;
    // A folder the user has just picked in a dialog of the caller's own.
    bool addDir(const QString &path);
    bool removeDir(const QString &path);
    // True when names holds what the grants reveal of the folder; false when the
    // caller lists the folder itself.
    bool listDir(const QString &path, QStringList &names);
    bool canAccessDir(const QString &path);
    // grantedPath receives the folder that was granted (empty on refusal), asked
    // whether the user was asked; both may be null.
    bool askForAccessDir(const QString &path, bool allowOther, QString *grantedPath, bool *asked);
    // Asks for the folders of dropped or pasted local files, stopping at a refusal.
    bool askForAccessMimeData(const QMimeData *data);
    // Offers a first folder at start-up when sandboxed and nothing is granted yet.
    bool initialize(const QString &initialDir);

Q_SIGNALS:
    void added(const QString &path);
    void removed(const QString &path);

private:
    CoSandbox();
    bool _addDir(const QString &path);
    bool _removeDir(const QString &path);

    CoSandboxPrivate *mStore;

    static CoSandbox *mInstance;
    static QStringList mPresetDirs;
};

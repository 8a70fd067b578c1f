#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class QPixmap;
class QWidget;

// The sections of an ini file of the resource folder, in file order: name and keys.
using CoResourceIniSections = QList<QPair<QString, QMap<QString, QString>>>;

// One theme of themes.ini: its id (section name and folder name), the folder as it
// was resolved when the list was read, and the key=value lines of its section.
struct CoResourceThemeEntry
{
    QString name;
    QString path;
    QMap<QString, QString> properties;
};

// Content under ":/res": the registered resource bundle or, for development, an
// external folder that holds "res". Every reader of ":/res" content passes its
// path through path(), every themed image name through themePath().
//
// State changes happen on the GUI thread only; worker threads may call the path
// look-ups, which only read it.
class CoResource
{
public:
    // ------------------------------------------------ bundle and resource paths
    static QString resourcePath();
    static void loadResourcePath();
    static void setResourcePath(const QString &path);
    static void loadResourcePathConfig(bool &enabled, QString &path);
    static void saveResourcePathConfig(bool enabled, const QString &path);

    // Registers a ".rsc" bundle (header and scrambled body) or a plain ".rcc" file;
    // true when Qt accepted it. Nothing is ever unregistered.
    static bool loadBinaryResource(const QString &file);
    // The shipped-files folder: "share/lumivandrax" beside the program's folder.
    static QString shippedFilesPath();
    // "resource.rsc" in the shipped-files folder.
    static QString defaultBundlePath();

    // ":/x" becomes root + "/x" and "qrc:///x" becomes "file://" + root + "/x" when
    // an external folder is set; "@2x" images are preferred on dense screens.
    static QString path(const QString &path);
    // A content file named by outside data (stored maps, recipes): path, after the
    // mapping of path(), cleaned of "." and "..", when it lies below path(root);
    // empty otherwise.
    static QString contentFile(const QString &path, const QString &root);
    // The one test of a file named by outside data against the folder it must stay
    // in: path cleaned of "." and ".." when it lies below root, and, on disk, when
    // it still does with every symbolic link resolved (the nearest existing folder
    // of a file not there yet); empty otherwise. Resource paths (":/") have no links.
    static QString fileBelow(const QString &path, const QString &root);
    // The files of a content folder (not those of its subfolders) whose names match
    // nameFilters (all when empty; case aside), in the order sort asks, each let
    // through fileBelow against the folder: a link that leads out of it is left
    // out, one that stays inside is listed. The one listing of content folders.
    static QFileInfoList filesBelow(const QString &folder, const QStringList &nameFilters = QStringList(),
                                    QDir::SortFlags sort = QDir::NoSort);
    static bool getHdpiUsage();
    static void setHdpiUsage(bool use);
    static QString fixPathByDpi(const QString &path);
    // Tests only: the scale factor the "@2x" rule sees (0 means fetch it again).
    static void setScaleFactorForTesting(double factor);

    // ---------------------------------------------------------------- themes
    static QString theme();
    static QString themeName();
    static QList<CoResourceThemeEntry> themeList();
    static CoResourceThemeEntry findTheme(const QString &id);
    static void loadTheme(const QString &defaultId);
    static bool setTheme(const QString &id);

    // Reads the ini form of themes.ini and the scheme files: a trimmed line that
    // starts with "[" opens a section named by the text up to "]"; other lines of a
    // section are "key=value", split at the first "=" (not the first character), key
    // and value kept exactly; blank lines and lines starting with "#" or ";" are
    // skipped, as are lines before the first section. A section counts when it has
    // a name and a key; a later key replaces an earlier one. At most maxSections.
    static CoResourceIniSections parseIniSections(const QString &text, int maxSections = 1 << 30);

    // An image of the current theme, else of "basic"; usedTheme receives the theme
    // the result belongs to.
    static QString themePath(const QString &name, QString *usedTheme = nullptr);
    static QString themePath(const QString &theme, const QString &name);
    static QString themePath1x(const QString &name, QString *usedTheme = nullptr);
    static QString themePath1x(const QString &theme, const QString &name);

    // The 4 x 4 tile painted under transparent colours; shared, never freed.
    static QPixmap *backgroundPattern();

    // ----------------------------------------------------------- style sheets
    static bool readStyleSheetFromCss(const QString &cssPath, QString &text);
    static void processDefinedCss(const QString &definePath, QString &text);
    static bool setStyleSheetFromCssList(QWidget *widget, const QStringList &cssPaths, const QString &definePath);

private:
    static bool _registerBundle(const QString &file);
    static QString _themeBase();
    static bool _selectTheme(const QString &id);
    static QString _at2x(const QString &path);
    // The current theme, or "basic" when the current one lacks the image (its "@2x"
    // form counts when dense is set).
    static QString _themeOf(const QString &name, bool dense, QString *usedTheme);
};

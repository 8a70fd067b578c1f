#pragma once

#include <QString>

#include <functional>

class QWidget;

// The open and save file dialogs of the tool panels and editor widgets that read or
// write one file of their own kind (presets, lookup tables, curves). GUI thread only;
// tests answer it through the handler.
class CoFileChooser
{
public:
    // What the dialog is asked. selectedFilter goes in as the proposed filter and
    // comes back as the one the user chose.
    struct Request
    {
        bool save = false;
        QWidget *parent = nullptr;
        QString caption;
        QString folder;
        QString filter;
        QString selectedFilter;
    };

    // The chosen file, or an empty string when the user cancelled. selectedFilter
    // may be null.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                   const QString &filter, QString *selectedFilter = nullptr);
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                   const QString &filter, QString *selectedFilter = nullptr);

    // Answers the request instead of the user (and may set its selectedFilter); null
    // brings the dialogs back.
    using Handler = std::function<QString(Request &request)>;
    static void setHandlerForTesting(Handler handler);
};

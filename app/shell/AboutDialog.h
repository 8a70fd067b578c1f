#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class CoIconButton;
class QLabel;

// The program's name and version, its build time in UTC, the web and mail
// addresses, and a link to the log of the running session, which can be copied.
// Links are blue unless the theme sets "qproperty-linkColor" (dark themes do).
class AboutDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor)

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    QColor linkColor() const { return mLinkColor; }
    void setLinkColor(const QColor &color);

    // "Lumivandra X 2.9".
    static QString fullNameWithVersion();
    // "yyyy-MM-dd hh:mm:ss UTC".
    static QString buildTimeText();
    static QString contactAddress();

private Q_SLOTS:
    void onShowLogs();
    void onCopyToClipboard();

private:
    void _applyLinkColor();

    QLabel *mText = nullptr;
    CoIconButton *mLogsButton = nullptr;
    QColor mLinkColor = QColor(0, 0, 255);
};

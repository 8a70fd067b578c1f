#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QTextEdit;

// Locales by their English display names ("English - United States" is "en_US"),
// sorted by name in byte order.
class LOCALE_DB
{
public:
    static int countLocale();
    // Empty for a row out of range.
    static QString nameNth(int n);
    static QString localeNth(int n);
    // The first row whose name (or code) matches exactly, case-sensitively; else "".
    static QString localeByName(const QString &name);
    static QString nameByLocale(const QString &code);
};

// Developer testing mode: the system's short and long date-time formats for every
// locale of LOCALE_DB, to check the formats the language dialog offers.
class LocaleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LocaleDialog(QWidget *parent = nullptr);

    QListWidget *localeList() const { return mList; }
    QLabel *detailLabel() const { return mDetail; }
    QTextEdit *formatView() const { return mFormats; }

private Q_SLOTS:
    void onSelectionChanged();

private:
    QListWidget *mList = nullptr;
    QLabel *mDetail = nullptr;
    QTextEdit *mFormats = nullptr;
};

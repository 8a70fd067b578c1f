#pragma once

#include <QDialog>

class QLineEdit;
class QTextEdit;

// Asks the name and description of a new album.
class ShareCreateAlbumDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShareCreateAlbumDialog(QWidget *parent = nullptr);

    // The name trimmed of surrounding white space, and the description as plain text.
    void result(QString &name, QString &description) const;
    using QDialog::result;

private:
    QLineEdit *mName = nullptr;
    QTextEdit *mDescription = nullptr;
};

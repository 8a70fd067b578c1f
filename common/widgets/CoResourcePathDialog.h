#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class Ui_CoResourcePathDialog;

// Developer dialog: switches between the registered resource bundle and an external
// resource folder, and exports the registered tree as a starting point for one.
// Ends Accepted only when the choice changed (the caller then rebuilds its window).
class CoResourcePathDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CoResourcePathDialog(QWidget *parent = nullptr);
    ~CoResourcePathDialog() override;

    void updateButtonState();

    // Copies the tree of "source" into "target" (created as needed), replacing what
    // is there; returns the source files that could not be copied.
    static QStringList copyTree(const QString &source, const QString &target);

private Q_SLOTS:
    void onButtonClicked();
    void onCheckBoxClicked(bool checked);
    void onAccepted();
    void onExportButtonClicked();

private:
    Ui_CoResourcePathDialog *mForm;
    QPushButton *mExportButton;
    bool mEnabledAtOpen = false;
    QString mPathAtOpen;
};

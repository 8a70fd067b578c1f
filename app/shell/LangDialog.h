#pragma once

#include <QDialog>
#include <QStringList>

class CoIconButton;
class QComboBox;
class QListWidget;
class QPushButton;

// The interface language and the date-time format, chosen together; OK stays off
// until one of them differs from what the dialog opened with. A language file
// dropped on the dialog replaces the texts from the next rebuild on. In developer
// testing mode the current texts can be exported and the locale formats viewed.
class LangDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LangDialog(QWidget *parent = nullptr);

    void setExportEnabled(bool enabled);
    void updateUI();

    QListWidget *languageList() const { return mList; }
    QComboBox *formatBox() const { return mFormats; }
    QPushButton *okButton() const { return mOkButton; }
    QPushButton *exportButton() const { return mExportButton; }
    CoIconButton *localeButton() const { return mLocaleButton; }
    QStringList codes() const { return mCodes; }

protected:
    bool event(QEvent *event) override;

private Q_SLOTS:
    void onOk();
    void onDoubleClicked();
    void onRowChanged();
    void onComboBoxChanged(int index);
    void onExportButtonClicked();
    void onLocaleButtonClicked();

private:
    bool _takeDroppedFile(const QList<QUrl> &urls);

    QListWidget *mList = nullptr;
    QComboBox *mFormats = nullptr;
    CoIconButton *mLocaleButton = nullptr;
    QPushButton *mOkButton = nullptr;
    QPushButton *mExportButton = nullptr;
    QStringList mCodes;
    int mInitialRow = 0;
    int mInitialFormat = 0;
};

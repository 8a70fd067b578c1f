#pragma once

#include "SaveNameConfig.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// The file naming panel of the save dialogs: a basic page (keep the name, a prefix,
// a suffix, or a replacement) and an advanced page (prefix, name format letters,
// separator, date, time, serial number, suffix), with a line under them that shows
// what the rule makes of "example.jpg" (and that the result is refused, when it
// keeps the name where that is not allowed).
class SaveNameWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SaveNameWidget(QWidget *parent = nullptr);

    // Binds the panel to the owner's key; the defaults fill a blank prefix or suffix.
    void initConfig(const QString &key, const QString &defaultPrefix, const QString &defaultSuffix);
    SaveNameConfig config() const { return mConfig; }
    // The extension (without dot) of the example line's result.
    void setExampleExtension(const QString &extension);
    // Whether the unchanged source name is allowed (not when results go next to
    // the sources).
    void setOriginalEnabled(bool enabled);
    // False, with the focus on what needs fixing (a blank prefix or suffix filled
    // with the default), when the input cannot be used; while the unchanged name is
    // not allowed, a message says first that the photos would be written over.
    bool checkInput();

Q_SIGNALS:
    void configChanged();

private Q_SLOTS:
    void updateWidgets();
    void updateConfig();
    void updateFromConfig();
    void updateExample();
    void onTabButtonClicked(int id);

private:
    QWidget *_buildBasicPage();
    QWidget *_buildAdvancedPage();
    QLineEdit *_newNameEdit(const QString &placeholder = QString());

    QButtonGroup *mTabGroup;
    QStackedWidget *mPages;
    QWidget *mBasicPage;
    QRadioButton *mOriginalRadio;
    QRadioButton *mPrefixRadio;
    QLineEdit *mPrefixEdit;
    QRadioButton *mSuffixRadio;
    QLineEdit *mSuffixEdit;
    QRadioButton *mReplaceRadio;
    QLineEdit *mReplaceFromEdit;
    QLineEdit *mReplaceToEdit;
    QWidget *mAdvancedPage;
    QLineEdit *mAdvancedPrefixEdit;
    QComboBox *mNameFormatCombo;
    QLineEdit *mAdvancedSuffixEdit;
    QLabel *mSeparatorLabel;
    QWidget *mSeparatorRow;
    QButtonGroup *mSeparatorGroup;
    QLabel *mDateLabel;
    QComboBox *mDateTypeCombo;
    QComboBox *mDateFormatCombo;
    QLabel *mTimeLabel;
    QComboBox *mTimeFormatCombo;
    QLabel *mStartingNumberLabel;
    QSpinBox *mStartingNumberSpin;
    QComboBox *mDigitsCombo;
    QLabel *mExampleLabel;
    SaveNameConfig mConfig;
    bool mUpdating = true;
    bool mOriginalEnabled = true;
    QString mExampleExtension;
};

#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QVariant>

#include "FileItem.h"

class ImageFileModelFilter;
class ListRatingFrame;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// The custom filter of the viewer's list: file kinds, orientations, formats, flags,
// ratings, a capture month or year, a camera, parts of the file name and keywords
// at once, each option with the number of the folder's files that have it and the
// number the whole filter lets through.
//
// Its result (filterData) is a map: "namePrefix", "nameSuffix" and "nameContains"
// (trimmed texts, always present), "filter" (64-bit option bits, bit n for the
// checked option of code n), "rating" (mask of ratings 0 to 5), and only when
// chosen "keywordInclude" and "keywordExclude" (lower case), "date" (year * 100, or
// year * 100 + month), "make" and "model".
class ListCustomFilterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ListCustomFilterDialog(QWidget *parent = nullptr);

    // Fills the lists and counts from the folder's files and counters, then the
    // controls from data (the active custom filter, or an invalid value).
    void setData(const QList<FileItem> &files, const QMap<int, int> &counters, const QVariant &data);
    QVariant filterData() const;

    QList<QCheckBox *> optionBoxes() const { return mOptions; }
    QCheckBox *optionBox(int code) const;
    ListRatingFrame *ratingFrame() const { return mRatingFrame; }
    QComboBox *dateBox() const { return mDateBox; }
    QComboBox *cameraBox() const { return mCameraBox; }
    QComboBox *keywordIncludeBox() const { return mKeywordInclude; }
    QComboBox *keywordExcludeBox() const { return mKeywordExclude; }
    QLineEdit *prefixEdit() const { return mPrefixEdit; }
    QLineEdit *suffixEdit() const { return mSuffixEdit; }
    QLineEdit *containsEdit() const { return mContainsEdit; }
    QLabel *prefixCountLabel() const { return mPrefixCount; }
    QLabel *suffixCountLabel() const { return mSuffixCount; }
    QLabel *containsCountLabel() const { return mContainsCount; }
    QLabel *resultLabel() const { return mResultLabel; }
    QDialogButtonBox *buttonBox() const { return mButtons; }

public Q_SLOTS:
    void onValueChanged();
    void onResetButtonClicked();

private:
    QCheckBox *_addOption(int code, const QString &text);
    QLineEdit *_addNameRow(QGridLayout *grid, int row, const QString &label, QLabel **count);
    QComboBox *_newComboBox(int minWidth, int maxWidth);
    void _fillKeywordBoxes();
    void _fillDateBox();
    void _fillCameraBox();
    void _restore(const QVariantMap &data);
    static void _selectData(QComboBox *box, const QVariant &data);

    QLineEdit *mPrefixEdit = nullptr;
    QLineEdit *mSuffixEdit = nullptr;
    QLineEdit *mContainsEdit = nullptr;
    QLabel *mPrefixCount = nullptr;
    QLabel *mSuffixCount = nullptr;
    QLabel *mContainsCount = nullptr;
    QComboBox *mKeywordInclude = nullptr;
    QComboBox *mKeywordExclude = nullptr;
    QList<QCheckBox *> mOptions;
    ListRatingFrame *mRatingFrame = nullptr;
    QComboBox *mDateBox = nullptr;
    QComboBox *mCameraBox = nullptr;
    QLabel *mResultLabel = nullptr;
    QDialogButtonBox *mButtons = nullptr;

    QList<FileItem> mFiles;
    ImageFileModelFilter *mFilter = nullptr;
    bool mUpdating = false;

    // What one pass over the files collects.
    QMap<int, int> mDateCounts;
    QMap<QString, QMap<QString, int>> mCameraCounts;
    struct Keyword
    {
        QString spelling;
        int count = 0;
    };
    QMap<QString, Keyword> mKeywords;
};

#pragma once

#include <QFrame>
#include <QVariant>
#include <QVariantMap>

class CoIconButton;
class CoPopup;
class QAbstractItemModel;
class QComboBox;
class QGridLayout;
class QLabel;
class QListView;
class QVBoxLayout;

// One metadata field of the edit dialog, for one or many files: a title, the
// choice to leave the field, edit it or delete it, the editing widgets of the
// derived class, a read-only twin showing what the files hold, the list of values
// found in the files behind the more button, an optional comment and an indicator
// that lights while the editor would change something.
class MetaDataEditBaseFrame : public QFrame
{
    Q_OBJECT

public:
    // Modes: the index of the mode box.
    enum Mode { LeaveAsIs = 0, Edit = 1, Delete = 2 };

    explicit MetaDataEditBaseFrame(const QString &title, QWidget *parent = nullptr);

    // 0 base, 1 line, 2 text, 3 rating, 4 GPS.
    virtual int type() const { return 0; }
    // One file: always in edit mode, without the mode box.
    virtual void setDisplayMode(bool single);
    virtual bool isChanged() const = 0;
    virtual QVariant value() const = 0;

    int titleWidthHint() const;
    void setTitleWidth(int width);
    void setTitleAlignment(Qt::Alignment alignment);
    void setMoreButtonEnabled(bool enabled);
    CoIconButton *moreButton() const { return mMoreButton; }
    CoIconButton *modifiedIndicator() const { return mIndicator; }
    QComboBox *modeBox() const { return mModeBox; }
    void setComment(const QString &comment);
    int mode() const;
    void setMode(int mode);
    // Fills the editor from the values found in the files (value text to an entry
    // map; the empty text stands for files without the field), then settles the mode.
    void load(const QVariantMap &map);
    QGridLayout *contentLayout() const { return mContentLayout; }

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void changed();

public Q_SLOTS:
    virtual void modeChanged(int mode);
    virtual void showMoreMenu();
    void emitChanged();

protected:
    virtual void loadData(const QVariantMap &map) = 0;
    // The read-only twin's text outside edit mode.
    static QString statusText(int mode, bool multipleValues, const QString &loaded);
    // A popup below the more button holding a list of the model; the caller adds
    // to the layout and shows it with showListPopup.
    CoPopup *newListPopup(QAbstractItemModel *model, QListView **view, QVBoxLayout **layout);
    void showListPopup(CoPopup *popup);
    // Closes (and so releases) the popup that holds the sender, if it is one.
    static void hidePopupOf(QObject *sender);

private Q_SLOTS:
    void onComboBoxChanged();

private:
    QLabel *mTitle = nullptr;
    QLabel *mTitle2 = nullptr;
    QComboBox *mModeBox = nullptr;
    CoIconButton *mMoreButton = nullptr;
    bool mMoreButtonEnabled = true;
    QGridLayout *mLayout = nullptr;
    QGridLayout *mContentLayout = nullptr;
    QLabel *mComment = nullptr;
    CoIconButton *mIndicator = nullptr;
};

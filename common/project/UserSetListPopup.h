#pragma once

#include "CoPopup.h"

#include <QMap>
#include <QModelIndex>
#include <QVariant>

class UserSetListPopupPrivate;
class UserSetListView;

// The popup through which the user picks one of the saved items of a type and
// manages them: rename, move up and down (or drag), delete. The chosen item's
// stored value leaves with selected(). For text templates (type 1) three check
// boxes choose which parts of the template to apply (its text, its style, its
// position); the options text names the checked parts, and, when the text object
// has registered a preview, the template is shown applied to the current object.
class UserSetListPopup : public CoPopup
{
    Q_OBJECT

public:
    UserSetListPopup(int type, QWidget *parent);
    ~UserSetListPopup() override;

    // Type 1 only: the state (project form) of the text object the template would be
    // applied to, and the object layer's metadata tag map for the preview.
    void setTextData(const QVariantMap &state, const QMap<QString, QString> &tagMap);

    UserSetListView *listView() const;
    // For type 1 the checked parts joined by "," ("text,style,position"); else 0.
    QVariant options() const;

Q_SIGNALS:
    void selected(QString value, QVariant options);

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onListDoubleClicked(QModelIndex index);
    void onListCurrentChanged(QModelIndex current, QModelIndex previous);
    void onTextCheckBoxClicked();
    void onButtonClicked();

private:
    void updateOptions();
    void updatePreview();
    void updateButtons();
    void _rename(int row);
    void _makeCurrent(int row);

    UserSetListPopupPrivate *d;
};

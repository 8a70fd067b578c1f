#pragma once

#include "ActionProperty.h"
#include "CoIconButton.h"

#include <QImage>

// One entry of the preset tool's chain: a button labelled with the raw tool id,
// holding the entry's tool property and a slot for a stage image, with an option
// button at its right edge (optionClicked) for moving and deleting the entry.
class EditorPropertyPresetItem : public CoIconButton
{
    Q_OBJECT

public:
    explicit EditorPropertyPresetItem(QWidget *parent = nullptr);

    QString id() const { return mId; }
    // Also the button's text.
    void setId(const QString &id);
    QImage image() const { return mImage; }
    void setImage(const QImage &image) { mImage = image; }
    // The slot's address, the form in which "_presetImagePtrList" carries it.
    QImage *imagePtr() { return &mImage; }
    ActionProperty actionProperty() const { return mActionProperty; }
    void setActionProperty(const ActionProperty &property) { mActionProperty = property; }
    CoIconButton *optionButton() const { return mOptionButton; }

Q_SIGNALS:
    void optionClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString mId;
    QImage mImage;
    ActionProperty mActionProperty;
    CoIconButton *mOptionButton;
};

#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <QVariantMap>

class CoIconButton;
class CoScrollArea;
class CollagePropFrame;
class CollageTemplateListFrame;
class CollageWidget;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectPropertyDialog;
class QAbstractButton;
class QButtonGroup;
class QPropertyAnimation;

// The side panel of the Collage tab: the collage properties, the index bar that
// jumps to a group of templates, the template chooser in its scroll area and the
// insert button that adds stickers, images, figures, texts and pasted objects. It
// owns the object property dialog, renders the collage and single regions for
// saving and sharing and saves the collage as a picture.
class CollageControlFrame : public QFrame
{
    Q_OBJECT

public:
    CollageControlFrame(CollageWidget *collage, QWidget *parent);

    // The collage with its objects at full size, without the empty-region pattern;
    // null when it cannot be held.
    QImage makeImage() const;
    // One region alone without objects; null without that region.
    QImage makeRegionImage(int index) const;
    void saveImage();

    // The collage project map: the property frame's with the objects.
    QVariantMap saveState() const;
    // Applies a project map; false, with nothing changed, when its size, template
    // or one of its objects is refused.
    bool restoreState(const QVariantMap &state);

    void refreshPropertyDialog();
    EditorObjectPropertyDialog *propertyDialog();
    EditorObjectPropertyDialog *existingPropertyDialog() const { return mPropertyDialog; }

    CollagePropFrame *propFrame() const { return mPropFrame; }
    CollageTemplateListFrame *templateList() const { return mTemplateList; }
    CoScrollArea *scrollArea() const { return mScrollArea; }
    QButtonGroup *indexButtons() const { return mIndexButtons; }
    CoIconButton *insertButton() const { return mInsertButton; }

Q_SIGNALS:
    void contextMenuRequested(QPoint globalPos);

public Q_SLOTS:
    void processVisibilityChange(bool visible);

private Q_SLOTS:
    void onButtonClicked();
    void onObjectAddButtonClicked();
    void onSelectionChanged(QList<EditorObjectItem *> itemList);
    void onIndexButtonClicked(QAbstractButton *button);
    void onScrollChanged(int value);

private:
    void _anchorPropertyDialog();
    void _pasteObject();

    CollageWidget *mCollage;
    EditorObjectControlItem *mObjectLayer;
    CollagePropFrame *mPropFrame;
    QButtonGroup *mIndexButtons;
    CoScrollArea *mScrollArea;
    CollageTemplateListFrame *mTemplateList;
    CoIconButton *mInsertButton;
    QPropertyAnimation *mScrollAnimation;
    EditorObjectPropertyDialog *mPropertyDialog = nullptr;
    // Objects of a project are being loaded: their selection opens no dialog.
    bool mRestoring = false;
};

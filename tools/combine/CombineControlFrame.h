#pragma once

#include "CoBrush.h"
#include "ShareAction.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QModelIndex>

class CoBrushButton;
class CoColorButton;
class CoFontComboBox;
class CoIconButton;
class CoSliderBox;
class CombineGraphicsItem;
class CombineListModel;
class CombineWidget;
class GraphicsView;
class HIconListContextMenuHelper;
class HIconListView;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

// The panel at the right of the Combine tab: the combine type, the size rule with
// its custom sizes, the grid's columns, margin, spacing, rounding, background and
// the title strip with the selected picture's title. It shows the size of the
// result, renders and saves it (asking the JPEG quality), hands it to the share
// menu, turns presses on the canvas into selections and menus, and shows the busy
// overlay while the strip's image commands run.
class CombineControlFrame : public QFrame, public ShareAction
{
    Q_OBJECT

public:
    CombineControlFrame(HIconListView *strip, CombineListModel *model, CombineGraphicsItem *item,
                        GraphicsView *view, CombineWidget *tab);

    // The combined picture at full size (null when there is none or it cannot be held).
    QImage makeImage() const;
    // "-down", "-side" or "-tile" by the combine type.
    QString makeSuffix() const;
    // The save dialog, then the picture written; whether it was.
    bool saveImage();

    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

    HIconListContextMenuHelper *menuHelper() const { return mMenuHelper; }
    QLabel *resultLabel() const { return mResultLabel; }

Q_SIGNALS:
    void contextMenuRequested(QPoint globalPos);
    void listContextMenuRequested(QString menu);
    // The user edited the selected picture's title.
    void titleEdited();

private Q_SLOTS:
    void onTypeButtonClicked(QAbstractButton *button);
    void onSizeTypeButtonClicked(QAbstractButton *button);
    void onColumnComboBoxChanged(int index);
    void onSizeComboBoxTextChanged(const QString &text);
    void onBrushChanged(CoBrush brush);
    void onSliderBoxValueChanged(double value);
    void onCheckBoxClicked(bool checked);
    void onSpinBoxChanged(int value);
    void onFontChanged(QFont font);
    void onColorChanged(QColor color);
    void onLineEditTextChanged(const QString &text);
    void onItemChanged(QRect rect, int code);
    void onItemClicked(QModelIndex index, Qt::MouseButton button, QPointF scenePos);
    void onListClicked(const QModelIndex &index);
    void onListSelectionChanged();
    void onListRowCountChanged();
    void onFilterStarted();
    void onFilterFinished();
    void onFilterProgressChanged(int progress);

private:
    QComboBox *_sizeComboBox(int value, const char *name);
    void updateSizeComboBox();
    void updateTitleWidgets();
    QModelIndexList _selectedRows() const;

    HIconListView *mStrip;
    CombineListModel *mModel;
    CombineGraphicsItem *mItem;
    GraphicsView *mView;
    CombineWidget *mTab;
    HIconListContextMenuHelper *mMenuHelper;

    QButtonGroup *mTypeGroup;
    QButtonGroup *mSizeGroup;
    QLabel *mResultLabel;
    QRadioButton *mCustomRadio;
    QRadioButton *mOriginalRadio;
    QRadioButton *mFirstRadio;
    QComboBox *mWidthCombo;
    QComboBox *mHeightCombo;
    QWidget *mTileSizeWidget;
    QComboBox *mTileWidthCombo;
    QComboBox *mTileHeightCombo;
    QWidget *mColumnsWidget;
    QComboBox *mColumnCombo;
    CoSliderBox *mMarginBox;
    CoSliderBox *mSpacingBox;
    CoSliderBox *mRoundBox;
    CoBrushButton *mBrushButton;
    QCheckBox *mTitleCheck;
    QSpinBox *mTitleSizeSpin;
    CoFontComboBox *mFontCombo;
    CoColorButton *mColorButton;
    QLineEdit *mTitleEdit;
};

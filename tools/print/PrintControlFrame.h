#pragma once

#include "PrintDialog.h"
#include "PrintSizePreset.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QPageLayout>
#include <QPageSize>

#include <memory>
#include <vector>

class CoColorButton;
class CoElidedLabel;
class CoFontComboBox;
class DpiComboBox;
class GraphicsView;
class HIconListContextMenuHelper;
class HIconListView;
class PrintGraphicsItem;
class PrintListModel;
class PrintWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;

// The dialog in which a custom cell size is typed, in whole millimetres.
class PrintCustomSizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrintCustomSizeDialog(QWidget *parent = nullptr);

    // Shows size (each side held to 1 ... 1000) and runs the dialog; 1 when accepted.
    int exec(const QSize &size);
    QSize resultSize() const;

    QSpinBox *widthSpinBox() const { return mWidth; }
    QSpinBox *heightSpinBox() const { return mHeight; }

private:
    using QDialog::exec;

    QSpinBox *mWidth;
    QSpinBox *mHeight;
};

// The side panel of the Print tab: printer, paper and page orientation, the layout
// mode with the cell size (paper-photo sizes or a custom size), cell orientation,
// rows and columns, spacing, scaling, auto rotation, cell border and captions. Each
// option goes straight to the page layout item, which keeps and stores it; the
// panel keeps one printer object per installed printer, holding that printer's
// paper and orientation while the program runs. It turns canvas presses into strip
// selections and menus, shows the busy overlay while the strip's quick filters run,
// and prints.
class PrintControlFrame : public QFrame
{
    Q_OBJECT

public:
    PrintControlFrame(HIconListView *strip, PrintListModel *model, PrintGraphicsItem *item, GraphicsView *view,
                      PrintWidget *tab);
    ~PrintControlFrame() override;

    // The system print dialog on the chosen printer, then the job with its progress;
    // nothing without a printer or pages.
    void print();

    // The paper-photo sizes of the resource list.
    static QList<PrintSizePreset> loadSizeList();
    // The preview resolution handed to the page layout in place of the screen's
    // physical one (0: the screen's).
    static void setPreviewDpiForTesting(int dpi);

    HIconListContextMenuHelper *menuHelper() const { return mMenuHelper; }
    QLabel *noPrinterLabel() const { return mNoPrinterLabel; }
    QFrame *contentFrame() const { return mContent; }
    QComboBox *printerComboBox() const { return mPrinterCombo; }
    QComboBox *paperComboBox() const { return mPaperCombo; }
    QComboBox *pageOrientationComboBox() const { return mPageOrientationCombo; }
    QComboBox *cellSizeComboBox() const { return mCellSizeCombo; }
    QLineEdit *titleLineEdit() const { return mTitleEdit; }
    // The printer object of the named printer (null when it is not listed).
    QPrinter *printerOf(const QString &name) const;
    // Reads the installed printers again (the tab calls it when it is entered, the
    // printer box before its list opens, and print() first): printers set up or
    // removed meanwhile come and go, the chosen one stays chosen while it is there.
    // Without a printer the page shows on the locale's paper.
    void reloadPrinters();

Q_SIGNALS:
    void contextMenuRequested(QPoint globalPos);
    void listContextMenuRequested(QString menu);

private Q_SLOTS:
    void onLayoutModeChanged();
    void onScaleModeChanged();
    void onComboBoxChanged(int index);
    void onComboBoxActivated(int index);
    void onOrientationButtonClicked(int id);
    void onSpinBoxChanged(int value);
    void onCheckBoxClicked(bool checked);
    void onLineEditTextChanged(const QString &text);
    void onFontChanged(QFont font);
    void onColorChanged(QColor color);
    void onItemChanged(QRectF rect, int code);
    void onItemClicked(QModelIndex index, Qt::MouseButton button, QPointF scenePos);
    void onFilterStarted();
    void onFilterFinished();
    void onFilterProgressChanged(int progress);
    void onListClicked(const QModelIndex &index);
    void onListSelectionChanged();
    void onListRowCountChanged();

private:
    struct PrinterEntry
    {
        PrintPrinterSource::Printer info;
        std::unique_ptr<QPrinter> printer;
        // The printer's paper sizes by name, ascending.
        QList<QPageSize> pageSizes;
    };

    void loadPrinterList();
    // The entries of printers, taking the printer objects of kept (when given) for
    // the printers listed there.
    void loadPrinterList(const QList<PrintPrinterSource::Printer> &printers, std::vector<PrinterEntry> *kept);
    void _fillPrinterBox(const QString &preferred);
    void _showPrinterState(bool save);
    int _previewDpi() const;
    PrinterEntry *_currentEntry();
    void updatePrinter(bool save);
    void updatePageLayout();
    // The paper information label (size and printing area) of layout.
    void _showPaperInfo(const QPageLayout &layout);
    void updatePageOrientation(const QPageLayout::Orientation &orientation);
    void updateTitleWidgets();
    void _selectPresetEntry();
    QModelIndexList _selectedRows() const;

    HIconListView *mStrip;
    PrintListModel *mModel;
    HIconListContextMenuHelper *mMenuHelper;
    PrintGraphicsItem *mItem;
    GraphicsView *mView;
    PrintWidget *mTab;
    std::vector<PrinterEntry> mPrinters;
    int mInitialPrinter = -1;

    QLabel *mNoPrinterLabel;
    QFrame *mContent;
    QComboBox *mPrinterCombo;
    QComboBox *mPaperCombo;
    QComboBox *mPageOrientationCombo;
    QLabel *mPaperLabel;
    QButtonGroup *mLayoutModeGroup;
    QWidget *mSizePanel;
    QComboBox *mCellSizeCombo;
    QButtonGroup *mCellOrientationGroup;
    QWidget *mTilePanel;
    QComboBox *mRowsCombo;
    QComboBox *mColumnsCombo;
    CoElidedLabel *mCellSizeLabel;
    CoElidedLabel *mSpacingLabel;
    QSpinBox *mSpacingSpin;
    QButtonGroup *mScaleModeGroup;
    DpiComboBox *mDpiCombo;
    QCheckBox *mAutoRotateCheck;
    QCheckBox *mCellBorderCheck;
    QCheckBox *mTitleCheck;
    QSpinBox *mTitleSizeSpin;
    CoFontComboBox *mFontCombo;
    CoColorButton *mColorButton;
    QLineEdit *mTitleEdit;
};

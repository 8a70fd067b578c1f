// The Print tab on screen (offscreen platform) over PDF printers that a test
// lists, for the tests that drive its panel, bar and canvas.
#pragma once

#include "../combine/CombineFixture.h"
#include "PrintFixture.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "GraphicsView.h"
#include "HIconListView.h"
#include "PrintBottomFrame.h"
#include "PrintControlFrame.h"
#include "PrintDialog.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"
#include "PrintWidget.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QPrinter>
#include <functional>
#include <memory>

namespace PrintTabFixture {

// Printers listed by name, each a PDF printer writing name.pdf into a folder and
// starting on its first paper size. The system print dialog is answered by
// confirmHook (accept when unset), which may change the page layout or move the
// printer to another listed name as a user would.
class TabPrinterSource : public PrintPrinterSource
{
public:
    QList<Printer> printers() override { return list; }
    QPrinter *createPrinter(const QString &name) override
    {
        for (const Printer &p : list) {
            if (p.name != name)
                continue;
            auto *printer = new QPrinter(QPrinter::HighResolution);
            PrintFixture::setUpPdfPrinter(*printer, pdfPath(name), 72);
            printer->setPageSize(p.pageSizes.value(0, QPageSize(QPageSize::A4)));
            printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            made.insert(printer, name);
            return printer;
        }
        return nullptr;
    }
    QString printerName(const QPrinter *printer) override { return made.value(printer); }
    bool confirm(QPrinter *printer, QWidget *) override
    {
        ++confirmed;
        return confirmHook ? confirmHook(printer) : true;
    }

    QString pdfPath(const QString &name) const { return pdfDir + QLatin1Char('/') + name + QStringLiteral(".pdf"); }
    // Moves a printer to another listed printer, as choosing it in the dialog does.
    void moveTo(QPrinter *printer, const QString &name)
    {
        made.insert(printer, name);
        printer->setOutputFileName(pdfPath(name));
    }

    static Printer printer(const QString &name, bool isDefault, const QList<QPageSize> &sizes)
    {
        return Printer{name, name + QStringLiteral(" printer"), isDefault, sizes};
    }

    QList<Printer> list;
    QString pdfDir;
    int confirmed = 0;
    std::function<bool(QPrinter *)> confirmHook;
    QHash<const QPrinter *, QString> made;
};

// A (default; A4 first, then A5, Letter and A6) and B (A5 first, then A4).
inline void listTwoPrinters(TabPrinterSource &source)
{
    source.list = {TabPrinterSource::printer(QStringLiteral("A"), true,
                                             {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5),
                                              QPageSize(QPageSize::Letter), QPageSize(QPageSize::A6)}),
                   TabPrinterSource::printer(QStringLiteral("B"), false,
                                             {QPageSize(QPageSize::A5), QPageSize(QPageSize::A4)})};
}

inline void resetPrintTabSettings()
{
    CoConfig::deleteCategory(QStringLiteral("Print"));
    CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
}

struct PrintTab
{
    std::unique_ptr<PrintWidget> tab;

    explicit PrintTab(const QSize &size = QSize(1200, 800))
        : tab(new PrintWidget)
    {
        tab->resize(size);
        tab->show();
        QTest::qWait(10);
    }

    template<typename T> T *control(const char *name) { return LvTest::child<T>(tab.get(), name); }
    PrintGraphicsItem *item() { return tab->graphicsItem(); }
    PrintListModel *model() { return tab->listModel(); }
    PrintControlFrame *panel() { return tab->controlFrame(); }
    GraphicsView *view() { return tab->graphicsView(); }
    QItemSelectionModel *selection() { return tab->listView()->selectionModel(); }

    // Photos named p0.png ... straight into the list.
    void addPhotos(int count, const QSize &size = QSize(60, 40))
    {
        QList<QPair<QImage, QString>> named;
        for (int i = 0; i < count; ++i)
            named << qMakePair(CombineFixture::photo(size),
                               QStringLiteral("p%1.png").arg(model()->rowCount() + named.size()));
        model()->loadImages(named, -1, nullptr, nullptr);
    }

    void selectRows(const QList<int> &rows)
    {
        selection()->clear();
        for (int row : rows)
            selection()->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QList<int> selectedRows()
    {
        QList<int> rows;
        for (const QModelIndex &index : selection()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The viewport point at the centre of a photo's cell.
    QPoint cellPoint(int row)
    {
        return view()->mapFromScene(item()->rectOfIndex(model()->index(row, 0)).center());
    }
};

// Chooses an entry of a combo box with the keyboard, as a user does.
// Chooses an entry of a combo box with the arrow keys, as a user does; each step
// activates the entry it reaches.
inline void chooseEntry(QComboBox *combo, int index)
{
    combo->setFocus();
    for (int steps = combo->count(); steps > 0 && combo->currentIndex() < index; --steps)
        QTest::keyClick(combo, Qt::Key_Down);
    for (int steps = combo->count(); steps > 0 && combo->currentIndex() > index; --steps)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Presses a button of a dialog's button box.
inline void pressDialogButton(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    if (box && box->button(which))
        QTest::mouseClick(box->button(which), Qt::LeftButton);
}

} // namespace PrintTabFixture

// The Print tab in the main window on a real display (the test runs it under
// Xvfb), per theme: seven photos in size mode with captions on a PDF printer's A4
// paper, one photo selected with its caption being edited, the canvas at 200 %
// with the navigator. Saves the screenshots into the folder given as argument.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "HIconListView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "PrintBottomFrame.h"
#include "PrintControlFrame.h"
#include "PrintDialog.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"
#include "PrintWidget.h"
#include "ToolsModule.h"
#include "ViewerModule.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using Gallery::settle;

// Prefix of the error messages below, and the program name handed to the Gallery helpers.
const char *const kProgram = "lv_printtab_shot";

// One PDF printer on A4, so that the panel shows a printer on any machine.
class ShotPrinterSource : public PrintPrinterSource
{
public:
    // The id "pdf" is the one printerName() answers, so a QPrinter made by this source can be
    // matched to this entry.
    QList<Printer> printers() override
    {
        return {Printer{QStringLiteral("pdf"), QStringLiteral("PDF file"), true,
                        {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5), QPageSize(QPageSize::Letter)}}};
    }
    QPrinter *createPrinter(const QString &) override
    {
        // The new printer goes to the caller; this class keeps no pointer to it.
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        // The margins leave 200 x 287 mm of A4, room for two columns of 89 mm (178 mm) and two
        // rows of 127 mm (254 mm), the 2 x 2 cells checked in shootTheme().
        printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        return printer;
    }
    QString printerName(const QPrinter *) override { return QStringLiteral("pdf"); }
};

// Returns the number of failed checks, or 1 at once when the photos or the tab are missing and
// nothing useful could be shot.
int shootTheme(const QString &out, const QString &theme)
{
    // Static, so the photos written for the first theme are found and reused by the next, and the
    // source stays valid if an early return skips the reset at the end.
    static QTemporaryDir folder;
    static ShotPrinterSource source;
    PrintDialog::setPrinterSource(&source);
    PrintControlFrame::setPreviewDpiForTesting(96);
    const QSize sizes[] = {QSize(1600, 1200), QSize(1200, 1600), QSize(1600, 1000), QSize(1500, 1500),
                           QSize(1800, 1200), QSize(1000, 1400), QSize(1600, 1100)};
    QStringList files;
    for (int i = 0; i < 7; ++i) {
        // The names run from IMG_5100 to IMG_5106, so row 2 is IMG_5102, the caption expected
        // below.
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(5100 + i));
        if (!QFileInfo::exists(path) && !Gallery::landscape(sizes[i]).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }

    // The settings are written before the window is built, so that it starts on this theme, tab
    // and folder.
    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("print"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    // Drops print settings left by the previous theme. It has to come before the two preset sizes,
    // which it would otherwise delete, and the captions must start switched off because the click
    // below toggles them.
    CoConfig::deleteCategory(QStringLiteral("Print"));
    CoConfig::setValue(QStringLiteral("Print/PortraitPresetWidth"), 89.0);
    CoConfig::setValue(QStringLiteral("Print/PortraitPresetHeight"), 127.0);
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder.path()));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());

    MainWindow window(false);
    window.resize(1500, 950);
    window.show();
    settle(500);
    window.showTab(QStringLiteral("print"));
    // The cast gives null for a missing tab or one of another type; without this check the lines
    // below would use a null pointer.
    auto *tab = qobject_cast<PrintWidget *>(window.tabs().value(QStringLiteral("print")));
    if (!tab || window.currentTab() != QLatin1String("print") || !tab->isVisible()) {
        std::fprintf(stderr, "%s: the main window shows no print tab\n", kProgram);
        return 1;
    }

    // From here on a failed check is counted instead of returned, so the screenshot is still saved
    // and shows what went wrong.
    int failures = 0;
    tab->loadFiles(files);
    tab->findChild<QCheckBox *>(QStringLiteral("titleCheckBox"))->click();
    QItemSelectionModel *selection = tab->listView()->selectionModel();
    // Selects the third photo alone, since the caption box is enabled for a single selected photo.
    selection->setCurrentIndex(tab->listModel()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    auto *caption = tab->findChild<QLineEdit *>(QStringLiteral("titleLineEdit"));
    if (tab->listModel()->rowCount() != 7 || !caption->isEnabled() || caption->text() != QLatin1String("IMG_5102")) {
        std::fprintf(stderr, "%s: the tab does not show the seven photos with a caption to edit\n", kProgram);
        ++failures;
    }
    caption->setText(QStringLiteral("Harbour at dawn"));
    // 89 x 127 mm cells with captions: two columns and two rows on A4, seven photos on two pages.
    if (tab->graphicsItem()->pageCount() != 2 || tab->graphicsItem()->cellPerPage() != 4) {
        std::fprintf(stderr, "%s: expected 4 cells per page on 2 pages, got %d on %d\n", kProgram,
                     tab->graphicsItem()->cellPerPage(), tab->graphicsItem()->pageCount());
        ++failures;
    }
    tab->bottomFrame()->zoomSlider()->setValue(2.0);
    settle(300);
    // The lower half of the selected cell, with its edited caption.
    const QRectF cell = tab->graphicsItem()->rectOfIndex(tab->listModel()->index(2, 0));
    // Centres on the cell's right edge, three quarters of the way down: a cell from 0 to 400 gives
    // y = 400 - 100 = 300.
    tab->graphicsView()->centerOn(QPointF(cell.right(), cell.bottom() - cell.height() / 4));
    if (auto *middle = tab->findChild<QScrollArea *>(QStringLiteral("middle")))
        middle->ensureWidgetVisible(caption);
    settle(1500);
    if (qAbs(tab->graphicsView()->zoom() - 2.0) > 0.01 || !tab->navigation() || !tab->navigation()->isVisible()) {
        std::fprintf(stderr, "%s: the canvas is not at 200 %% with the navigator\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, QStringLiteral("%1/printtab_%2.png").arg(out, theme), kProgram))
        ++failures;
    PrintDialog::setPrinterSource(nullptr);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // The registrations come before runThemeShots(), whose callback builds the main window and
    // looks up its print tab.
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

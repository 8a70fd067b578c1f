// Shows the loupe on a real display (the test runs it under Xvfb) over a folder of
// generated photos: one cell with its information pane and control bar, two cells
// side by side with the right one current, its flag menu under the pointer and the
// navigator of a zoomed pair, and one cell over a photo cut short, which shows as
// damaged. Saves one screenshot of each per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "FS.h"
#include "ImageFileModel.h"
#include "ImageZoomViewLoader.h"
#include "LoupeView.h"
#include "LoupeZoomView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::settle;

const char kProgram[] = "lv_loupe_shot";

// The gallery's landscape, and tinted variants of it.
QImage photo(QSize size, const QColor &tint)
{
    QImage image = Gallery::landscape(size);
    if (tint.alpha() > 0) {
        QPainter p(&image);
        p.fillRect(image.rect(), tint);
    }
    return image;
}

struct Folder
{
    QTemporaryDir dir;
    bool ok = false;
    Folder()
    {
        ok = photo(QSize(3000, 2000), Qt::transparent).save(dir.filePath("1_day.jpg"), "jpg", 90)
            && photo(QSize(3000, 2000), QColor(10, 20, 70, 150)).save(dir.filePath("2_dusk.jpg"), "jpg", 90)
            && photo(QSize(2000, 3000), QColor(120, 60, 0, 90)).save(dir.filePath("3_tall.jpg"), "jpg", 90)
            && photo(QSize(3000, 2000), QColor(0, 90, 40, 80)).save(dir.filePath("4_green.jpg"), "jpg", 90)
            && photo(QSize(3000, 2000), QColor(90, 0, 60, 60)).save(dir.filePath("5_cut.jpg"), "jpg", 90);
        // The last one loses the second half of its data, as a copy broken off does.
        QFile cut(dir.filePath("5_cut.jpg"));
        ok = ok && cut.open(QIODevice::ReadWrite) && cut.resize(cut.size() / 2);
    }
};

bool waitShown(LoupeView *loupe)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000) {
        bool all = true;
        for (int k = 0; k < loupe->viewCount(); ++k) {
            const QString path = loupe->cell(k)->imagePath();
            if (path.isEmpty() || loupe->loader()->imageData(path).loading || loupe->cell(k)->contentWidth() == 0)
                all = false;
        }
        if (all)
            return true;
        settle(30);
    }
    return false;
}

int shootTheme(const QString &out, const QString &theme)
{
    static Folder folder;
    if (!folder.ok) {
        std::fprintf(stderr, "%s: cannot write the photos\n", kProgram);
        return 1;
    }
    QWidget window;
    window.setGeometry(20, 20, 1200, 800);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *area = new QWidget(&window);
    layout->addWidget(area);
    ImageFileModel model;
    QItemSelectionModel selection(&model);
    QSignalSpy listed(&model, &ImageFileModel::finished);
    model.loadFiles(FS::PathInfo::fromPath(folder.dir.path()));
    if (!listed.wait(20000) || model.rowCount() != 5) {
        std::fprintf(stderr, "%s: the folder was not listed\n", kProgram);
        return 1;
    }
    window.show();
    settle(300);
    LoupeView loupe(&model, &selection, nullptr, area);
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    loupe.start();
    int failures = 0;
    if (!waitShown(&loupe)) {
        std::fprintf(stderr, "%s: the photos were not decoded\n", kProgram);
        return 1;
    }
    settle(900);
    if (!Gallery::shoot(&window, out + QStringLiteral("/loupe-oneup-%1.png").arg(theme), kProgram))
        ++failures;

    loupe.setViewCount(2);
    loupe.forward(false);
    if (!waitShown(&loupe))
        ++failures;
    settle(900);
    // The equal pair zoomed in together, the right cell current with its flag menu
    // under the pointer.
    LoupeZoomView *right = loupe.cell(1);
    right->setScale(right->fitScale() * 3);
    settle(600);
    right->setHoverMenuEnabled(true);
    right->updateHoverFrame(right->mapToGlobal(right->rect().center()));
    settle(300);
    if (!Gallery::shoot(&window, out + QStringLiteral("/loupe-twoup-%1.png").arg(theme), kProgram))
        ++failures;

    // One cell on the damaged photo: the failure icon with its text, no picture.
    right->setHoverMenuEnabled(false);
    loupe.setViewCount(1);
    selection.setCurrentIndex(model.index(4, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    loupe.updateCurrent(0);
    QElapsedTimer timer;
    timer.start();
    auto *failedText = loupe.cell(0)->findChild<QLabel *>(QStringLiteral("failedText"));
    while (timer.elapsed() < 15000 && !(failedText && failedText->isVisible()))
        settle(30);
    if (!failedText || !failedText->isVisible() || loupe.cell(0)->contentWidth() != 0) {
        std::fprintf(stderr, "%s: the cut photo does not show as damaged\n", kProgram);
        ++failures;
    }
    settle(600);
    if (!Gallery::shoot(&window, out + QStringLiteral("/loupe-damaged-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

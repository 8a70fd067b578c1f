// Shows the file commands' context menu over a JPEG and the rename dialog on a real
// display (the test runs it under Xvfb), per theme: the menu as the program offers
// it now (only the commands whose modules are present), the menu with every service
// registered (the whole table), and the rename dialog. Saves the screenshots into
// the folder given as argument.
#include "WidgetGallery.h"

#include "../ViewerActionsDoubles.h"

#include "TestModal.h"
#include "ViewerActions.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_vieweractions_shot";

// Opens the context menu over the photo and shoots it with the window.
bool shootMenu(QWidget *window, ViewerActions *table, const FileItem &item, const QPoint &at, const QString &file)
{
    bool ok = false;
    whenPopup([&](QMenu *menu) {
        settle(400);
        const QRect area = window->frameGeometry().united(menu->geometry()).adjusted(-2, -2, 2, 2);
        ok = Gallery::shootArea(area, file, kProgram);
    });
    table->showContextMenu(at, 1, &item, true);
    return ok;
}

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("IMG_2041.jpg"));
    if (!QFileInfo::exists(photo) && !Gallery::landscape(QSize(1200, 800)).save(photo, "jpg", 90)) {
        std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
        return 1;
    }
    int failures = 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(30, 30, 760, 560);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    auto *picture = new QLabel(&window);
    picture->setPixmap(QPixmap::fromImage(Gallery::landscape(QSize(420, 280))));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 1);
    auto *caption = new QLabel(QStringLiteral("IMG_2041.jpg"), &window);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);

    RecordingHandler handler;
    handler.selection = {photo};
    handler.flagged = {{0, {photo, photo, photo}}, {1, {photo}}, {2, {}}};
    ViewerActions table({0, 1, 2, 3, 5, 6, 9}, false, &window);
    table.setHandler(&handler);
    FileItem item(photo);
    item.hasExif = 1;
    item.rating = 3;
    item.flag = 1;
    window.show();
    settle(300);
    const QPoint at = window.mapToGlobal(QPoint(300, 120));

    if (!shootMenu(&window, &table, item, at, QStringLiteral("%1/vieweractions_menu_%2.png").arg(out, theme)))
        ++failures;
    {
        ServiceDoubles services;
        if (!shootMenu(&window, &table, item, at, QStringLiteral("%1/vieweractions_menu_all_%2.png").arg(out, theme)))
            ++failures;

        bool shot = false;
        whenModal<QDialog>([&](QDialog *dialog) {
            settle(400);
            if (auto *edit = dialog->findChild<QLineEdit *>())
                edit->selectAll();
            settle(100);
            shot = Gallery::shoot(dialog, QStringLiteral("%1/vieweractions_rename_%2.png").arg(out, theme), kProgram);
            dialog->reject();
        });
        table.triggerAction(18);
        if (!shot)
            ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

// Pops the menu of metadata tags up over a plain window on a real display (the test
// runs it under Xvfb), per theme, with its date submenu and that submenu's first
// "More" submenu open, and saves the screenshots into the folder given as argument.
#include "WidgetGallery.h"

#include "ExifTagMapper.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

using Gallery::settle;
using Gallery::waitUntil;

const char *const kProgram = "lv_tagmenu_shot";

// Hovers the submenu entry of menu until its submenu shows (the arrow key when the
// hover is not enough).
QMenu *openSubmenu(QMenu *menu, QAction *entry)
{
    QMenu *sub = entry->menu();
    menu->setActiveAction(entry);
    if (!waitUntil([sub] { return sub->isVisible(); }, 1000))
        QTest::keyClick(menu, Qt::Key_Right);
    return waitUntil([sub] { return sub->isVisible(); }, 2000) ? sub : nullptr;
}

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(20, 20, 900, 760);
    Gallery::applyStyle(&window);
    window.show();
    settle(500);

    std::unique_ptr<QMenu> menu(ExifTagMapper::createMenu(&window, "_ctx_cmd", QStringLiteral("texttag")));
    menu->popup(window.mapToGlobal(QPoint(30, 60)));
    if (!waitUntil([&menu] { return menu->isVisible(); }, 2000)) {
        std::fprintf(stderr, "%s: the menu did not open\n", kProgram);
        return 1;
    }
    settle(300);
    QMenu *dates = openSubmenu(menu.get(), menu->actions().value(0));
    QAction *moreEntry = nullptr;
    if (dates) {
        for (QAction *action : dates->actions())
            if (!moreEntry && action->menu())
                moreEntry = action;
    }
    QMenu *more = dates && moreEntry ? openSubmenu(dates, moreEntry) : nullptr;
    if (!more) {
        std::fprintf(stderr, "%s: the date submenu or its \"More\" did not open\n", kProgram);
        menu->close();
        return 1;
    }
    settle(400);
    const QRect area = window.frameGeometry()
                           .united(menu->geometry())
                           .united(dates->geometry())
                           .united(more->geometry());
    const bool shot
        = Gallery::shootArea(area.adjusted(-2, -2, 2, 2), QStringLiteral("%1/tagmenu_%2.png").arg(out, theme), kProgram);
    menu->close();
    settle(200);
    return shot ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

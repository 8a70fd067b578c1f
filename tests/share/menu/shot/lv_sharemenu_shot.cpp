// The editor tab with a photo on a real display (the test runs it under Xvfb), per
// theme: its more menu open with the preview, copy, paste and share items, and the
// share menu of this desktop popped up beside it. Saves the screenshots into the
// folder given as argument.
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorBottomFrame.h"
#include "EditorWidget.h"
#include "ShareHelper.h"
#include "SharePicker.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_sharemenu_shot";

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1100, 720);
    Gallery::applyStyle(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new EditorWidget(&window);
    tab->setWaitingWidget(new CoWaitingWidget(&window));
    layout->addWidget(tab, 1);
    window.show();
    QApplication::setActiveWindow(&window);
    settle(500);
    tab->editorArea()->loadImage(QStringLiteral("/photos"), QStringLiteral("landscape.jpg"),
                                 IMG::Image(Gallery::landscape(QSize(3000, 2000))));
    settle(500);

    EditorBottomFrame *bottom = tab->editorArea()->bottomFrame();
    auto *more = bottom->findChild<QMenu *>(QStringLiteral("moreMenu"));
    auto *moreButton = bottom->findChild<CoIconButton *>(QStringLiteral("moreButton"));
    ShareMenuHelper *helper = bottom->shareHelper();
    if (!more || !moreButton || !helper) {
        std::fprintf(stderr, "%s: the editor has no more menu with share items\n", kProgram);
        return 1;
    }
    QStringList commands;
    QAction *share = nullptr;
    for (QAction *item : more->actions()) {
        const QString command = item->property("_shareCommand").toString();
        if (!command.isEmpty())
            commands << command;
        if (command == QLatin1String("share"))
            share = item;
    }
    int failures = 0;
    if (commands != QStringList({"fullscreenpreview", "copy", "paste", "share"}) || !share) {
        std::fprintf(stderr, "%s: the more menu's share items are wrong: %s\n", kProgram,
                     qPrintable(commands.join(QLatin1Char(','))));
        return 1;
    }

    // While the more menu is open: the share menu beside it, then the shot, then both closed.
    QTimer::singleShot(800, &window, [&] {
        const QRect menuRect = more->geometry();
        QCursor::setPos(menuRect.right() + 8, menuRect.bottom() - menuRect.height() / 4);
        settle(100);
        share->trigger();
        settle(800);
        auto *picker = window.findChild<QMenu *>(QStringLiteral("shareMenu"));
        if (!picker || !picker->isVisible() || picker->actions().size() != 2) {
            std::fprintf(stderr, "%s: the share menu does not show its two entries\n", kProgram);
            ++failures;
        }
        const QRect area = picker ? window.frameGeometry().united(picker->geometry()) : window.frameGeometry();
        if (!Gallery::shootArea(area, out + QStringLiteral("/sharemenu-%1.png").arg(theme), kProgram))
            ++failures;
        if (picker)
            picker->close();
        more->close();
    });
    moreButton->click();
    settle(300);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // A stand-in mail helper first on PATH, so that the menu offers mail wherever the
    // shot is taken; it is never started.
    QTemporaryDir bin;
    const QString fake = bin.filePath(QStringLiteral("xdg-email"));
    QFile script(fake);
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\nexit 0\n");
    script.close();
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
    ShareHelper::registerModule();
    const int failures = Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
    SharePicker::removeWrittenFiles();
    return failures;
}

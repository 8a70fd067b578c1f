// The rename dialog on a real display (the test runs it under Xvfb), per theme:
// five photos with their old and new names side by side under a replace rule, one
// of them marked because its new name is the name of another listed photo. Saves the
// screenshot into the folder given as argument.
#include "WidgetGallery.h"

#include "BatchRenameDialog.h"
#include "BatchRenameListModel.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_rename_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    QStringList files;
    for (const char *name : {"DSC_0412.JPG", "DSC_0413.JPG", "DSC_0414.JPG", "Lisbon-0413.JPG", "DSC_0415.JPG"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (!Gallery::landscape(QSize(64, 48)).save(path, "jpg", 80)) {
            std::fprintf(stderr, "%s: cannot write the photos\n", kProgram);
            return 1;
        }
        files << path;
    }

    BatchRenameDialog dialog(QStringLiteral("Shot%1/Rename").arg(theme));
    dialog.move(40, 40);
    Gallery::applyStyle(&dialog);
    dialog.show();
    settle(300);
    dialog.model()->loadFiles(files, -1, nullptr, nullptr);
    auto *replace = dialog.findChild<QRadioButton *>(QStringLiteral("replaceRadio"));
    auto *from = dialog.findChild<QLineEdit *>(QStringLiteral("replaceFromEdit"));
    auto *to = dialog.findChild<QLineEdit *>(QStringLiteral("replaceToEdit"));
    if (!replace || !from || !to) {
        std::fprintf(stderr, "%s: the naming panel has no replace rule\n", kProgram);
        return 1;
    }
    replace->click();
    from->setText(QStringLiteral("DSC_"));
    to->setText(QStringLiteral("Lisbon-"));
    dialog.resize(760, 560);
    settle(300);
    if (dialog.model()->firstConflict() != 1) {
        std::fprintf(stderr, "%s: the colliding name is not marked\n", kProgram);
        return 1;
    }
    const QColor warning = dialog.warningColor();
    if (dialog.model()->index(1, 1).data(Qt::ForegroundRole).value<QColor>() != warning) {
        std::fprintf(stderr, "%s: the theme's warning colour is not used\n", kProgram);
        return 1;
    }
    std::printf("%s: %s warning colour %s\n", kProgram, qPrintable(theme), qPrintable(warning.name()));
    return Gallery::shoot(&dialog, QStringLiteral("%1/rename_dialog_%2.png").arg(out, theme), kProgram) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

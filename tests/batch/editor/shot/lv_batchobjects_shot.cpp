// The batch editor's inserted objects on a real display (the test runs it under
// Xvfb), per theme: a text object and an image object over the previewed photo,
// listed in the insert group, and the popup of object kinds open beside the next
// empty row. Saves the screenshots into the folder given as argument.
#include "BatchShot.h"

#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "BatchControlObjectListFrame.h"
#include "BatchModule.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoIconButton.h"
#include "EditorObjectItem.h"
#include "EditorObjectLayer.h"
#include "EditorObjectTextItem.h"
#include "EditorWidget.h"
#include "ViewerModule.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_batchobjects_shot";

// A badge: a round orange stamp with a white ring, to lay over the photo.
QImage objectsShotBadge()
{
    QImage image(360, 360, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(235, 120, 40));
    p.setPen(QPen(Qt::white, 18));
    p.drawEllipse(QRectF(20, 20, 320, 320));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 10));
    p.drawEllipse(QRectF(80, 80, 200, 200));
    return image;
}

CoIconButton *objectsShotKind(QWidget *popup, const char *command)
{
    return popup ? popup->findChild<CoIconButton *>(QLatin1String(command) + QStringLiteral("Button")) : nullptr;
}

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("DSC_7140.jpg"));
    if (!QFileInfo::exists(path) && !Gallery::landscape(QSize(2400, 1600)).save(path, "jpg", 88)) {
        std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
        return 1;
    }

    BatchShot::prepare(theme, folder.path());
    MainWindow window(false);
    BatchWidget *tab = BatchShot::showTab(window, QSize(1500, 1000), kProgram);
    if (!tab)
        return 1;
    BatchControlFrame *panel = tab->controlFrame();
    tab->loadFiles({path});
    if (!Gallery::waitUntil([&] { return tab->processing()->state() == BatchWidgetPrivate::State::Idle &&
                                         !tab->previewImage().isNull(); },
                            60000)) {
        std::fprintf(stderr, "%s: the photo is not previewed\n", kProgram);
        return 1;
    }
    BatchControlObjectListFrame *list = panel->objectList();
    if (!list || !panel->insertGroup() || !panel->insertGroup()->isVisible()) {
        std::fprintf(stderr, "%s: the recipe offers no insert group\n", kProgram);
        return 1;
    }
    panel->insertGroup()->titleButton()->click();
    settle(200);
    if (auto *scroll = panel->findChild<QScrollArea *>())
        scroll->ensureWidgetVisible(panel->insertGroup(), 0, 0);
    settle(200);

    // Row 0: a text object from the popup, showing the photo's name.
    QTest::mouseClick(list->rowAddButton(0), Qt::LeftButton);
    settle(200);
    QTest::mouseClick(objectsShotKind(panel->objectPopup(), "text"), Qt::LeftButton);
    settle(200);
    auto *text = qobject_cast<EditorObjectTextItem *>(list->itemAt(0));
    // Row 1: the badge from the clipboard.
    QApplication::clipboard()->setImage(objectsShotBadge());
    QTest::mouseClick(list->rowAddButton(1), Qt::LeftButton);
    settle(200);
    QTest::mouseClick(objectsShotKind(panel->objectPopup(), "clipboard"), Qt::LeftButton);
    settle(200);
    EditorObjectItem *badge = list->itemAt(1);
    if (!text || !badge) {
        std::fprintf(stderr, "%s: the objects were not added from the popup\n", kProgram);
        return 1;
    }
    text->setText(QStringLiteral("[NAMEEXT]"));
    badge->setAnchor(EditorObjectItem::anchorFromId(QStringLiteral("bottom-right")));
    tab->objectControlItem()->clearSelection();
    settle(300);

    int failures = 0;
    if (list->visibleObjectCount() != 2 || !panel->insertGroup()->isModified()) {
        std::fprintf(stderr, "%s: the rows do not show two objects switched on\n", kProgram);
        ++failures;
    }
    // The popup of kinds beside the next empty row.
    QTest::mouseClick(list->rowAddButton(2), Qt::LeftButton);
    settle(600);
    if (!panel->objectPopup() || !panel->objectPopup()->isVisible()) {
        std::fprintf(stderr, "%s: the popup of object kinds is not shown\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, QStringLiteral("%1/batchobjects_%2.png").arg(out, theme), kProgram))
        ++failures;
    if (panel->objectPopup())
        panel->objectPopup()->close();
    QApplication::clipboard()->clear();
    settle(100);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    BatchModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

// The batch editor's recipe on a real display (the test runs it under Xvfb), per
// theme: the colour filter group open with magic colour checked and its sliders shown, the
// filter group open below it with a sharpen level and a vignette chosen, over a
// previewed photo that the recipe has changed. Saves the screenshots into the
// folder given as argument.
#include "BatchShot.h"

#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "BatchModule.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorWidget.h"
#include "FilterBatchParameter.h"
#include "TnListModel.h"
#include "ViewerModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_batchrecipe_shot";

// The control of a filter's parameter, or null.
QWidget *recipeControl(const BatchControlFrame *panel, const QString &filter, const QString &parameter)
{
    for (const BatchFilterRecord *record : panel->filterRecords()) {
        if (record->name != filter)
            continue;
        for (QWidget *widget : record->widgets) {
            auto *p = static_cast<FilterBatchParameter *>(widget->property("_paramPtr").value<void *>());
            if (p && p->name() == parameter)
                return widget;
        }
    }
    return nullptr;
}

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("DSC_7100.jpg"));
    if (!QFileInfo::exists(path) && !Gallery::landscape(QSize(2400, 1600)).save(path, "jpg", 88)) {
        std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
        return 1;
    }

    BatchShot::prepare(theme, folder.path());
    MainWindow window(false);
    BatchWidget *tab = BatchShot::showTab(window, QSize(1500, 1420), kProgram);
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
    const QImage plain = tab->previewImage();

    auto *magic =
        qobject_cast<QCheckBox *>(recipeControl(panel, QStringLiteral("Color"), QStringLiteral("magiccolor")));
    auto *contrast =
        qobject_cast<CoSliderBox *>(recipeControl(panel, QStringLiteral("Color"), QStringLiteral("contrast")));
    auto *saturation =
        qobject_cast<CoSliderBox *>(recipeControl(panel, QStringLiteral("Color"), QStringLiteral("saturation")));
    auto *sharpen =
        qobject_cast<QComboBox *>(recipeControl(panel, QStringLiteral("Sharpen"), QStringLiteral("amount")));
    auto *vignette =
        qobject_cast<QComboBox *>(recipeControl(panel, QStringLiteral("Vignette"), QStringLiteral("amount")));
    if (!magic || !contrast || !saturation || !sharpen || !vignette || !panel->categoryGroup(0)->isVisible() ||
        !panel->categoryGroup(1)->isVisible()) {
        std::fprintf(stderr, "%s: the recipe offers no colour or filter group\n", kProgram);
        return 1;
    }
    panel->categoryGroup(0)->titleButton()->click();
    panel->categoryGroup(1)->titleButton()->click();
    settle(200);
    // The magic colour box clicked and the levels picked from the keyboard, as the user does.
    QTest::mouseClick(magic, Qt::LeftButton, {}, QPoint(4, magic->height() / 2));
    auto waitIdle = [&] {
        return Gallery::waitUntil(
            [&] { return tab->processing()->state() == BatchWidgetPrivate::State::Idle; }, 60000);
    };
    waitIdle();
    saturation->setValue(30);
    waitIdle();
    contrast->setValue(20);
    waitIdle();
    QTest::keyClick(sharpen, Qt::Key_Down);
    QTest::keyClick(sharpen, Qt::Key_Down);
    waitIdle();
    QTest::keyClick(vignette, Qt::Key_Down);
    QTest::keyClick(vignette, Qt::Key_Down);
    settle(300);

    int failures = 0;
    if (!waitIdle() || tab->previewImage() == plain) {
        std::fprintf(stderr, "%s: the preview does not show the recipe\n", kProgram);
        ++failures;
    }
    const QList<CoSliderBox *> magicSliders = {
        qobject_cast<CoSliderBox *>(recipeControl(panel, QStringLiteral("Color"), QStringLiteral("magiccolor/amountDrk"))),
        qobject_cast<CoSliderBox *>(recipeControl(panel, QStringLiteral("Color"), QStringLiteral("magiccolor/amountBrt")))};
    for (CoSliderBox *slider : magicSliders) {
        if (!slider || !slider->isVisible()) {
            std::fprintf(stderr, "%s: the magic colour sliders are not shown\n", kProgram);
            ++failures;
            break;
        }
    }
    // The colour group from its title down, as far as the panel shows.
    if (auto *scroll = panel->findChild<QScrollArea *>())
        scroll->ensureWidgetVisible(panel->categoryGroup(0), 0, 0);
    settle(800);
    if (!Gallery::shoot(&window, QStringLiteral("%1/batchrecipe_%2.png").arg(out, theme), kProgram))
        ++failures;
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

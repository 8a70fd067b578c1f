// The Animated GIF tab in the main window on a real display (the test runs it
// under Xvfb), per theme: four frames, the side column with a caption typed in and
// anchored at the bottom centre over the preview; then Save from the bar and the
// save dialog once it has rendered, its page showing the GIF with the info row and
// the loop box. Saves the screenshots into the folder given as argument.
#include "WidgetGallery.h"
#include "AniGifShotPhotos.h"

#include "AniGifBottomFrame.h"
#include "AniGifControlFrame.h"
#include "AniGifFrame.h"
#include "AniGifListModel.h"
#include "AniGifSaveDialog.h"
#include "AniGifWidget.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoWebView.h"
#include "EditorWidget.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_anigifsave_shot";

using AniGifShot::kTints;
using AniGifShot::tinted;

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(6100 + i));
        if (!QFileInfo::exists(path) && !tinted(Gallery::landscape(QSize(1600, 1200)), kTints[i]).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }

    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("anigif"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder.path()));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());

    MainWindow window(false);
    window.resize(1500, 950);
    window.show();
    settle(500);
    window.showTab(QStringLiteral("anigif"));
    auto *tab = qobject_cast<AniGifWidget *>(window.tabs().value(QStringLiteral("anigif")));
    if (!tab || !tab->isVisible() || !tab->controlFrame() || !tab->controlFrame()->isVisible()) {
        std::fprintf(stderr, "%s: the main window shows no animated GIF tab with its side column\n", kProgram);
        return 1;
    }
    int failures = 0;
    tab->loadFiles(files);
    AniGifListModel *model = tab->listModel();
    // The files are read off the window's thread.
    if (!Gallery::waitUntil([&] { return model->rowCount() == 4; }, 30000)) {
        std::fprintf(stderr, "%s: the tab does not hold the four frames\n", kProgram);
        return 1;
    }
    for (int row = 0; row < 4; ++row)
        model->setData(model->index(row, 0), int(AniGifListItem::Fade), AniGifListModel::EffectRole);
    AniGifFrame *preview = tab->preview();
    preview->pause();

    AniGifControlFrame *controls = tab->controlFrame();
    controls->captionEdit()->setFocus();
    QTest::keyClicks(controls->captionEdit(), QStringLiteral("Summer by the lake"));
    QTest::mouseClick(controls->anchorGroup()->buttons().at(7), Qt::LeftButton);
    QTest::mouseClick(controls->outlineBox(), Qt::LeftButton, {}, QPoint(6, controls->outlineBox()->height() / 2));
    if (preview->text() != QLatin1String("Summer by the lake") || preview->textPosition() != QPoint(1, 2) ||
        !preview->textOutline()) {
        std::fprintf(stderr, "%s: the caption did not reach the preview\n", kProgram);
        ++failures;
    }
    settle(800);
    if (!Gallery::shootArea(window.frameGeometry(), QStringLiteral("%1/anigifsave_tab_%2.png").arg(out, theme),
                            kProgram))
        ++failures;

    bool rendered = false;
    auto *poll = new QTimer(&window);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<AniGifSaveDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isEnabled() || !dialog->isPageLoaded())
            return;
        poll->stop();
        rendered = true;
        // The GIF starts playing in the page after the load.
        settle(2000);
        if (!dialog->webView()->isPageShown()) {
            std::fprintf(stderr, "%s: the save dialog shows no page: %s\n", kProgram,
                         qPrintable(dialog->webView()->messageText()));
            ++failures;
        }
        if (!Gallery::shootArea(dialog->frameGeometry(), QStringLiteral("%1/anigifsave_dialog_%2.png").arg(out, theme),
                                kProgram))
            ++failures;
        dialog->reject();
    });
    poll->start();
    QTimer::singleShot(120000, poll, [&] {
        if (auto *dialog = qobject_cast<AniGifSaveDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QTest::mouseClick(tab->bottomFrame()->saveButton(), Qt::LeftButton);
    if (!rendered) {
        std::fprintf(stderr, "%s: the save dialog did not render\n", kProgram);
        ++failures;
    }
    delete poll;
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program runs: the web engine's own sandbox rules, contexts shared.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

// Shows the smart-object list on a real display (the test runs it under Xvfb on a
// 1280 x 860 screen) over the editor tab with a photo, beside the pictures that
// smart-object engines rendered from the bundle's teapot, globe and rainbow arch
// descriptions, with an entry of the list selected. Saves one screenshot per theme
// into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "EditorObjectSmartEngine.h"
#include "EditorObjectSmartListPopup.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_smartlist_shot";

// The picture an engine renders for a description of the bundle, or a null image.
QImage renderSmart(const QString &description, const QSizeF &size)
{
    EditorObjectSmartEngine engine;
    engine.load({ { QStringLiteral("path"),
        CoResource::path(QStringLiteral(":/res/object/smart/")) + description } });
    if (!engine.isValid())
        return QImage();
    QImage picture;
    QObject::connect(&engine, &EditorObjectSmartEngine::imageUpdated, [&](QImage image) { picture = image; });
    engine.requestUpdate(QRectF(QPointF(0, 0), size), true);
    QElapsedTimer clock;
    clock.start();
    while (picture.isNull() && clock.elapsed() < 20000)
        settle(50);
    return picture;
}

// The rendered pictures on a light card, each over its description's name.
class SmartSamples : public QWidget
{
public:
    SmartSamples(const QList<QPair<QString, QImage>> &samples, QWidget *parent)
        : QWidget(parent)
        , mSamples(samples)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 255, 200));
        int x = 10;
        for (const auto &sample : mSamples) {
            painter.drawImage(QPoint(x, 10), sample.second);
            painter.setPen(Qt::black);
            painter.drawText(QRect(x, 10 + sample.second.height(), sample.second.width(), 20),
                Qt::AlignCenter, sample.first);
            x += sample.second.width() + 10;
        }
    }

private:
    QList<QPair<QString, QImage>> mSamples;
};

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;

    const QList<QPair<QString, QImage>> samples {
        { QStringLiteral("Teapot"), renderSmart(QStringLiteral("pro/Teapot-Gilded.len"), QSizeF(200, 200)) },
        { QStringLiteral("Globe"), renderSmart(QStringLiteral("pro/Globe.len"), QSizeF(200, 200)) },
        { QStringLiteral("Rainbow"), renderSmart(QStringLiteral("free/Rainbow-Arch.len"), QSizeF(260, 200)) }
    };
    // Where each picture must be opaque: the meshes' middle, the top of the arch's band.
    const QPoint opaqueAt[] = {QPoint(100, 100), QPoint(100, 100), QPoint(130, 88)};
    for (int i = 0; i < samples.size(); ++i) {
        const QImage &image = samples.at(i).second;
        if (image.isNull() || qAlpha(image.pixel(opaqueAt[i])) != 255) {
            std::fprintf(stderr, "%s: the %s picture is empty\n", kProgram, qPrintable(samples.at(i).first));
            ++failures;
        }
    }
    auto *card = new SmartSamples(samples, &editor.window);
    card->setGeometry(30, 80, 720, 240);
    card->show();
    card->raise();

    EditorObjectSmartListPopup popup(&editor.window);
    popup.setAnchorWidget(card, Qt::AlignBottom | Qt::AlignLeft, Qt::AlignTop | Qt::AlignLeft, 8);
    popup.prepareShow();
    popup.show();
    settle(600);
    auto *cells = popup.list()->listWidget();
    if (cells->cells.size() < 6) {
        std::fprintf(stderr, "%s: the list shows %d entries\n", kProgram, int(cells->cells.size()));
        ++failures;
    } else {
        QTest::mouseClick(
            cells, Qt::LeftButton, Qt::NoModifier, cells->cells.at(7 % cells->cells.size()).hitRect.center());
    }
    settle(600);
    if (!Gallery::shootArea(editor.window.frameGeometry().united(popup.frameGeometry()),
            out + QStringLiteral("/editor-smartlist-%1.png").arg(theme), kProgram))
        ++failures;
    popup.reject();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

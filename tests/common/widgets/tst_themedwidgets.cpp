// The common widgets with the shipped themes of the built bundle: their style
// rules apply without a complaint, the theme's values reach the widgets'
// properties, and the compiled-in glyphs are found.
#include "LvTest.h"

#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "CoWaitingWidget.h"

namespace {

// Global because a Qt message handler is a plain function and cannot carry state of its own. It is
// cleared before the handler goes in, so one theme's messages do not count against the next.
QStringList gWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The offscreen platform's notices say nothing about the widgets.
    if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith(QLatin1String("This plugin does not support")))
        gWarnings << message;
}

// Gives the expected colour from the current theme's own definitions, so the checks hold for both
// themes without fixed colours. Comments are processed before defined values, and the value is
// read last. The file is loaded again on each call, which picks up a change of theme.
QColor defined(const QString &key)
{
    CoLanguage::LangMap map;
    map.load(CoResource::themePath(QStringLiteral("theme.define")), false);
    map.processComment();
    map.processDefinedValue();
    return QColor(map.value(key));
}

} // namespace

class TstThemedWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Gallery::loadBundle());
    }

    void galleryTakesTheTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("basic") << "basic";
        QTest::newRow("darkgray") << "darkgray";
    }
    void galleryTakesTheTheme()
    {
        QFETCH(QString, theme);
        // The theme is chosen before the gallery is built and styled, and defined() reads its
        // colours later on.
        QVERIFY(Gallery::useTheme(theme));
        WidgetGallery gallery = Gallery::build();
        // Owns the window from here on, because a failing check returns early and would otherwise
        // leave it behind for the next row.
        std::unique_ptr<QWidget> owner(gallery.window);
        gWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        QVERIFY(Gallery::applyStyle(gallery.window));
        Gallery::present(gallery);
        QVERIFY(QTest::qWaitForWindowExposed(gallery.window));
        // grab() paints at once, so complaints that arise during drawing reach gWarnings while the
        // handler is still in place. The popup is grabbed separately.
        gallery.window->grab();
        gallery.popup->grab();
        qInstallMessageHandler(previous);
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join('\n')));

        // Theme values reach the slider properties, per look.
        const auto sliders = gallery.window->findChildren<CoSlider *>();
        // Keeps the loop below from passing with no sliders at all.
        QVERIFY(sliders.size() >= 3);
        for (CoSlider *slider : sliders) {
            // The two looks take their values from different theme keys and differ in handle
            // width, 12 against 3, so a rule applied to the wrong look fails here.
            if (slider->sliderType() == CoSlider::Normal) {
                QCOMPARE(slider->handleColor(), defined("SLIDER_HANDLE"));
                QCOMPARE(slider->grooveBackground().color(), defined("SLIDER_GROOVE"));
                QCOMPARE(slider->handleWidth(), 12);
            } else {
                QCOMPARE(slider->handleColor(), defined("SLIDER_BAR_HANDLE"));
                QCOMPARE(slider->grooveLowBackground().color(), defined("SLIDER_BAR_LOW"));
                QCOMPARE(slider->handleWidth(), 3);
            }
        }

        // The compiled-in glyphs load and are tinted with the theme's colours.
        CoIconButton *close = gallery.popup->closeButton();
        QVERIFY(close->isGlyphMode());
        QCOMPARE(close->iconSize(), QSize(10, 10));
        auto *cancel = gallery.overlay->findChild<CoIconButton *>("close");
        QVERIFY(cancel->isGlyphMode());
        QCOMPARE(cancel->iconSize(), QSize(16, 16));
        const QImage tinted = cancel->pixmapOfIndex(0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor normal = defined("ICO_NOR_COLOR");
        bool found = false;
        // Looks for one fully opaque pixel in exactly the theme's colour, since the smoothed edge
        // of a glyph blends into its surroundings. Making a QColor from a pixel drops the alpha,
        // which is why that is tested separately. Both loops stop at the first hit.
        for (int y = 0; y < tinted.height() && !found; ++y)
            for (int x = 0; x < tinted.width() && !found; ++x)
                found = qAlpha(tinted.pixel(x, y)) == 255 && QColor(tinted.pixel(x, y)).rgb() == normal.rgb();
        QVERIFY(found);
        // Four sets of eight colours make 32 lookups; the failure text names the set and the
        // index.
        for (const char *set : {"", "BOX", "TAB", "APPLY"})
            for (int i = 0; i < 8; ++i)
                QVERIFY2(_COLORSETS::instance().colorset(QString::fromLatin1(set))->color(i) != 0xFFFF00FF,
                         qPrintable(QStringLiteral("%1 %2").arg(set).arg(i)));
        QVERIFY(gallery.overlay->isProgressVisible());

    }
};

LV_TEST_CLASS(TstThemedWidgets)
#include "tst_themedwidgets.moc"

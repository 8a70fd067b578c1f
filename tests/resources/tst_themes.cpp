// The shipped themes, read from the built bundle as the application reads them:
// every style sheet resolves completely and Qt accepts it.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "StyleResource.h"
#include "TabMenuFrame.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace {

// A Qt message handler is a plain function with no object to write to, so the messages are
// gathered in a list at namespace level. The list outlasts a test row and has to be cleared before
// each use.
QStringList gWarnings;

// Keeps everything above debug and info. While it is installed nothing is passed on to the
// previous handler, so the messages appear only where a test prints the list.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        gWarnings << message;
}

// The paths follow the theme that is current at the time of the call, so setTheme() has to come
// first. The order matters too: in a style sheet the later of two equally specific rules wins.
QStringList sheetFiles()
{
    QStringList files;
    for (const char *name : {"common.css", "theme.css", "dialog.css", "common_post.css", "scrollbar_mac.css"})
        files << CoResource::themePath(QString::fromLatin1(name));
    return files;
}

// A colour of the current theme's definitions ("NAME = #rrggbb").
QColor definedColor(const QString &name)
{
    // An invalid QColor stands for both a file that cannot be opened and a name that is not
    // defined; callers check isValid() before comparing with it.
    QFile file(CoResource::themePath("theme.define"));
    if (!file.open(QIODevice::ReadOnly))
        return QColor();
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        const QStringList parts = line.split('=');
        // "ACCENT = #102030" splits into two parts that trim to "ACCENT" and "#102030". Lines
        // without "=" or with more than one are passed over, and trimming also drops a carriage
        // return at the line end.
        if (parts.size() == 2 && parts.at(0).trimmed() == name)
            return QColor(parts.at(1).trimmed());
    }
    return QColor();
}

// Counts the pixels whose red, green and blue differences add up to less than 24: differences of
// 8, 8 and 7 still count, 8, 8 and 8 do not. The margin takes in slightly blended pixels; alpha is
// not looked at.
int countNear(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) + qAbs(c.blue() - color.blue()) < 24)
                ++count;
        }
    return count;
}

// The colour of a text's strokes: the pixel farthest from the background.
QColor darkestOf(const QImage &image, const QColor &background)
{
    QColor best = background;
    // Starting below zero lets the first pixel win even if it equals the background; an empty
    // image gives the background back. On a dark background the result is the lightest pixel,
    // despite the name.
    int distance = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                          + qAbs(c.blue() - background.blue());
            if (d > distance) {
                distance = d;
                best = c;
            }
        }
    return best;
}

} // namespace

// Theme and scale factor are set through static calls and stay in force after a test function
// ends, so the tests that render style sheets set both themselves before building any path.
class TstThemes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The bundle comes first because the language files are then read from a path inside it.
        // If this check fails, Qt Test runs none of the test functions.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(CoResource::path(":/res"));
        CoLanguage::load("en");
    }

    void bothThemesAreListed()
    {
        QStringList names;
        for (const CoResourceThemeEntry &entry : CoResource::themeList()) {
            names << entry.name;
            for (const char *key : {"gridBackgroundStyle", "fullBackgroundStyle", "loupeBackgroundStyle"})
                QVERIFY2(!entry.properties.value(key).isEmpty(), qPrintable(entry.name + " " + key));
            // The form of themePath() with a theme name reaches each theme's file without making
            // that theme the current one.
            QVERIFY(QFile::exists(CoResource::themePath(entry.name, "theme.png")));
        }
        // The comparison covers the order and the number of themes as well as their names, so
        // adding a theme means extending this list.
        QCOMPARE(names, QStringList({"basic", "darkgray"}));
    }

    // Each theme's default background schemes name schemes of the shipped file,
    // and no two schemes share an id.
    void themeBackgroundsNameSchemes()
    {
        StyleResource::BackgroundStyle::resetList();
        const QList<StyleResource::BackgroundStyle> schemes = StyleResource::BackgroundStyle::list();
        QSet<QString> ids;
        for (const StyleResource::BackgroundStyle &scheme : schemes) {
            QVERIFY2(!ids.contains(scheme.id), qPrintable(scheme.id));
            ids.insert(scheme.id);
            for (const QColor &color : {scheme.color, scheme.frameColor, scheme.selectionFrameColor,
                                        scheme.selectionColor, scheme.selectionBackgroundColor, scheme.hoverColor,
                                        scheme.hoverBackgroundColor})
                QVERIFY2(color.isValid(), qPrintable(scheme.id));
            QVERIFY2(scheme.css.contains(QStringLiteral("background")), qPrintable(scheme.id));
        }
        // Without this an empty list would pass the loop above with nothing checked.
        QVERIFY(schemes.size() > 1);
        for (const CoResourceThemeEntry &entry : CoResource::themeList()) {
            for (const char *key : {"gridBackgroundStyle", "fullBackgroundStyle", "loupeBackgroundStyle"}) {
                const QString id = entry.properties.value(key);
                QVERIFY2(ids.contains(id), qPrintable(entry.name + " " + key + " " + id));
            }
        }
    }

    void styleSheetsResolve_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<double>("scale");
        QTest::newRow("basic") << "basic" << 1.0;
        QTest::newRow("darkgray") << "darkgray" << 1.0;
        // The dense row is the one that expects "@2x" images; the two rows at 1.0 expect that none
        // is used.
        QTest::newRow("darkgray, dense screen") << "darkgray" << 2.0;
    }
    void styleSheetsResolve()
    {
        QFETCH(QString, theme);
        QFETCH(double, scale);
        // Scale and theme are set before any sheet is read, since the image paths checked below
        // have to match the scale.
        CoResource::setScaleFactorForTesting(scale);
        QVERIFY(CoResource::setTheme(theme));

        const QString define = CoResource::themePath("theme.define");
        QString sheet;
        for (const QString &file : sheetFiles()) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QString text;
            QVERIFY2(CoResource::readStyleSheetFromCss(file, text), qPrintable(file));
            CoResource::processDefinedCss(define, text);
            sheet += text;
        }
        // A "[[" left over is a placeholder that found no value in theme.define; the message shows
        // the 40 characters from the first one on.
        QVERIFY2(!sheet.contains("[["), qPrintable(sheet.mid(sheet.indexOf("[["), 40)));
        QVERIFY(!sheet.contains("url(@"));
        // Captures the path between the double quotes of url("...").
        const QRegularExpression image("url\\(\"([^\"]+)\"\\)");
        int images = 0;
        for (auto it = image.globalMatch(sheet); it.hasNext(); ++images) {
            const QString path = it.next().captured(1);
            QVERIFY2(QFile::exists(path), qPrintable(path));
            // Compares two truth values: at 2.0 every image has to be an "@2x" file, at 1.0 none
            // may be.
            QCOMPARE(path.contains("@2x"), scale >= 2.0);
        }
        // Keeps the loop from passing because the pattern matched little or nothing.
        QVERIFY(images > 10);

        // Qt parses the whole sheet without a complaint.
        QWidget window;
        // One widget of each common kind gives the rules for it something to apply to. The layout
        // hands them to the window, which deletes them when it leaves scope.
        auto *layout = new QVBoxLayout(&window);
        auto *check = new QCheckBox("check");
        check->setChecked(true);
        layout->addWidget(check);
        layout->addWidget(new QRadioButton("radio"));
        layout->addWidget(new QComboBox);
        layout->addWidget(new QSpinBox);
        layout->addWidget(new QPushButton("push"));
        auto *list = new QListWidget;
        // Fifty entries are more than the list shows at once, so its scroll bar appears and is
        // styled as well.
        for (int i = 0; i < 50; ++i)
            list->addItem(QString::number(i));
        layout->addWidget(list);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Clearing after the window is shown leaves out messages from building it; only applying
        // the sheet and painting with it are watched.
        gWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        QVERIFY(CoResource::setStyleSheetFromCssList(&window, sheetFiles(), define));
        // Painting into a pixmap makes the styled widgets draw at once, so complaints raised only
        // while drawing arrive while the handler is still in place.
        window.grab();
        qInstallMessageHandler(previous);
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join('\n')));
    }

    // The main button of a tab's bottom bar (save, print) stands out in the accent
    // colour; disabled (nothing to save or print) it looks as disabled as open.
    void disabledMainButtonLooksDisabled_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("basic") << "basic";
        QTest::newRow("darkgray") << "darkgray";
    }
    void disabledMainButtonLooksDisabled()
    {
        QFETCH(QString, theme);
        CoResource::setScaleFactorForTesting(1.0);
        QVERIFY(CoResource::setTheme(theme));
        QWidget bar;
        // The object name is what an id selector (#tabBottomArea) matches, so it is set before the
        // sheet is applied.
        bar.setObjectName(QStringLiteral("tabBottomArea"));
        auto *layout = new QHBoxLayout(&bar);
        auto *menu = new TabMenuFrame(&bar);
        layout->addWidget(menu);
        QVERIFY(CoResource::setStyleSheetFromCssList(&bar, sheetFiles(), CoResource::themePath("theme.define")));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QAbstractButton *main = menu->saveButton();
        QAbstractButton *open = menu->openButton();
        const QColor accent = definedColor(QStringLiteral("ACCENT"));
        QVERIFY(accent.isValid());
        // The enabled button has to show the accent first; otherwise finding none of it after
        // disabling would prove nothing.
        QVERIFY(countNear(main->grab().toImage(), accent) > 10);
        main->setEnabled(false);
        open->setEnabled(false);
        // Lets the event loop handle what the change of state queued before the buttons are drawn.
        QTest::qWait(1);
        const QImage disabled = main->grab().toImage();
        QCOMPARE(countNear(disabled, accent), 0);
        // Its text has the colour of the disabled open button's text.
        const QColor text = darkestOf(open->grab().toImage(), bar.palette().color(QPalette::Window));
        // The text colour is taken from the open button's image as the pixel farthest from the
        // window colour, then looked for in the main button's image.
        QVERIFY(countNear(disabled, text) > 10);
    }

    // The style sheets unlock declarations by removing "mac-", the language code and
    // the theme prefix followed by "-" anywhere in the text: none may occur by chance.
    void noAccidentalMarkers()
    {
        QStringList markers{"mac-"};
        for (const auto &entry : CoLanguage::list()) {
            // Only the part before "_" counts: "pt_BR" gives the marker "pt-". The entry "auto" is
            // no language code and adds none.
            if (entry.first != QLatin1String("auto"))
                markers << entry.first.section('_', 0, 0) + "-";
        }
        // Reads the sheets of the source tree as they were written, before any marker is removed
        // from them.
        QDirIterator it(LvTest::sourceDir() + "/resources/res/themes", {"*.css"}, QDir::Files,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            ++files;
            for (const QString &marker : markers)
                QVERIFY2(!text.contains(marker, Qt::CaseInsensitive), qPrintable(file.fileName() + ": " + marker));
        }
        // A moved or renamed folder would leave the loop without files and the test passing; the
        // minimum prevents that.
        QVERIFY(files >= 6);
    }
};

LV_TEST_CLASS(TstThemes)
#include "tst_themes.moc"

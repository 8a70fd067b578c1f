// A gallery of object fills and vector figures on a real display (the test runs it
// under Xvfb on a 1280 x 860 screen): the duo, mono and poly gradients at 0, 30 and
// 90 degrees, then plain and compound figures (compiled into this program under
// ":/res/test/figures") fitted to a wide and a narrow rectangle and filled with
// gradients. Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "EditorGradient.h"
#include "EditorObjectShapeVector.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_gradientshapes_shot";

// Order matters: captions and failure messages find a figure's name by its index in the panel's
// list, and shootTheme takes the last entry to be the compound one. A new plain figure belongs
// before braces.csvg.
const char *const kFigures[] = { "ring.svg", "heart.svg", "star-f.svg", "drop.svg", "braces.csvg" };

// Only the stops are set; the gradient has no geometry of its own and just carries a colour list
// to setPolyGradients.
QGradient shotStops(const QGradientStops &stops)
{
    QGradient g;
    g.setStops(stops);
    return g;
}

// A duo gradient matches neither branch below, so it keeps the colours it has after restoring from
// an empty map.
EditorGradient shotGradient(int type, int angle)
{
    EditorGradient g;
    g.restore(QVariantMap());
    g.setEnabled(true);
    g.setType(type);
    g.setAngle(angle);
    if (type == EditorGradient::Mono)
        g.setMonoColor(QColor(40, 140, 255));
    if (type == EditorGradient::Poly)
        g.setPolyGradients(
            shotStops({ { 0, QColor(255, 40, 40) }, { 0.5, QColor(255, 220, 0) }, { 1, QColor(20, 170, 90) } }),
            shotStops({ { 0, QColor(255, 255, 255, 255) }, { 1, QColor(255, 255, 255, 110) } }));
    return g;
}

class GradientShapesPanel : public QWidget
{
public:
    explicit GradientShapesPanel(QWidget *parent)
        : QWidget(parent)
    {
        // Nothing is checked while loading; shootTheme later counts a figure with an empty size as
        // a failure.
        for (const char *name : kFigures) {
            EditorObjectShapeVector figure;
            figure.setFilePath(QStringLiteral(":/res/test/figures/") + QLatin1String(name));
            figures.append(figure);
        }
    }

    QVector<EditorObjectShapeVector> figures;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor text = palette().color(QPalette::WindowText);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        painter.setFont(font);

        const char *const kinds[] = { "duo", "mono", "poly" };
        const int angles[] = { 0, 30, 90 };
        // The loop index is passed on as the gradient type, so the captions are right only while
        // Duo, Mono and Poly have the values 0, 1 and 2.
        for (int kind = 0; kind < 3; ++kind) {
            for (int a = 0; a < 3; ++a) {
                // Nine swatches share one row, 124 apart and 110 wide. The last (kind 2, a 2)
                // starts at 30 + 8 * 124 = 1022 and ends at 1132, inside the 1180 wide window.
                const QRectF swatch(30 + (kind * 3 + a) * 124, 40, 110, 90);
                EditorGradient g = shotGradient(kind, angles[a]);
                painter.setPen(Qt::NoPen);
                painter.setBrush(g.createBrush(swatch));
                painter.drawRoundedRect(swatch, 8, 8);
                // Text is drawn with the pen, so the caption would vanish if NoPen were still set.
                painter.setPen(text);
                painter.drawText(QRectF(swatch.x(), swatch.bottom() + 4, swatch.width(), 18), Qt::AlignCenter,
                    QStringLiteral("%1 %2\u00b0").arg(QLatin1String(kinds[kind])).arg(angles[a]));
            }
        }

        for (int i = 0; i < figures.size(); ++i) {
            const double x = 30 + i * 224;
            const QRectF wide(x, 200, 200, 90);
            // The offset of 60 centres the 80 wide rectangle under the 200 wide one.
            const QRectF narrow(x + 60, 320, 80, 150);
            // Type and angle both follow the index: figure 3 wraps round to type 0 at 90 degrees,
            // figure 4 gets type 1 at 120.
            EditorGradient g = shotGradient(i % 3, 30 * i);
            for (const QRectF &rect : { wide, narrow }) {
                const QPainterPath path = figures[i].path(rect);
                painter.setBrush(g.createBrush(rect));
                painter.setPen(QPen(text, 1.5));
                painter.drawPath(path);
            }
            painter.setPen(text);
            painter.drawText(QRectF(x, 480, 200, 18), Qt::AlignCenter, QLatin1String(kFigures[i]));
        }

        // The same figures flipped and mirrored, as the shape commands compose them.
        for (int i = 0; i < figures.size(); ++i) {
            // The copy is transformed, not the stored figure, otherwise each repaint would turn it
            // again.
            EditorObjectShapeVector turned = figures[i];
            // Even figures are flipped top to bottom; odd ones are mirrored as well, which amounts
            // to a half turn.
            turned.transform(QTransform::fromScale(i % 2 ? -1 : 1, -1));
            const QRectF rect(30 + i * 224, 520, 200, 100);
            EditorGradient g = shotGradient(EditorGradient::Duo, 90);
            g.setDuoColor0(QColor(30, 60, 200));
            g.setDuoColor1(QColor(250, 250, 250, 60));
            painter.setBrush(g.createBrush(rect));
            painter.setPen(QPen(text, 1.5));
            painter.drawPath(turned.path(rect));
        }
    }
};

// Failed checks are counted without returning early, so the screenshot is still attempted and can
// show what went wrong.
int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1180, 660);
    Gallery::applyStyle(&window);
    QWidget *page = Gallery::tabPage(&window);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new GradientShapesPanel(page);
    layout->addWidget(panel);
    window.show();
    settle(500);

    int failures = 0;
    for (int i = 0; i < panel->figures.size(); ++i) {
        if (panel->figures[i].size().isEmpty()) {
            std::fprintf(stderr, "%s: the figure %s is empty\n", kProgram, kFigures[i]);
            ++failures;
        }
    }
    const EditorObjectShapeVector &braces = panel->figures.last();
    // The path may fall short of the 200 wide rectangle by up to one unit.
    if (!braces.isCompoundVector() || braces.path(QRectF(0, 0, 200, 90)).boundingRect().width() < 199) {
        std::fprintf(stderr, "%s: the compound figure does not fill a wide rectangle\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-gradientshapes-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}

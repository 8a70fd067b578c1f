/*
 * Recolours red pixels of a stroked block by one of two methods, chosen by the "method" entry of
 * the parameters. The radio buttons set mMethod, parameterChanged announces it, and parameters()
 * puts it into the map that processImage() reads. Since processImage() takes the method from that
 * map and not from the member, a block is processed with the settings handed over with it.
 */
#include "EditorBrushRedEye.h"

#include "CoSettings.h"
#include "EditorBrushFactory.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

LV_EDITOR_BRUSH(EditorBrushRedEye, 12, {});

EditorBrushRedEye::EditorBrushRedEye()
{
    setFlags(0xff, false);
    setFlags(UsesHardness | HasUndo | ApplyEachStroke, true);
    restoreConfig();
}

QString EditorBrushRedEye::name() const
{
    return tr("brush/redeye");
}

QWidget *EditorBrushRedEye::createControlWidget(QWidget *parent)
{
    // Outside testing there are no buttons, so mMethod stays 0 and method A is used.
    if (!CoSettings::isTesting())
        return nullptr;
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(parent);
    auto *a = new QRadioButton(QStringLiteral("A"), widget);
    auto *b = new QRadioButton(QStringLiteral("B"), widget);
    a->setChecked(mMethod == 0);
    b->setChecked(mMethod == 1);
    // The button ids are the values of mMethod, so idClicked delivers the method number directly.
    group->addButton(a, 0);
    group->addButton(b, 1);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushRedEye::onButtonClicked);
    return widget;
}

void EditorBrushRedEye::onButtonClicked(int id)
{
    if (id == mMethod)
        return;
    mMethod = id;
    emit parameterChanged();
}

QVariantMap EditorBrushRedEye::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("method"), mMethod);
    return map;
}

QImage EditorBrushRedEye::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                       int progressStart, int progressEnd)
{
    Q_UNUSED(progressStart)
    Q_UNUSED(progressEnd)
    const int method = parameters.value(QStringLiteral("method")).toInt();
    // The copy has the size of rect and starts at 0, 0. The conversion guarantees four bytes a
    // pixel, which the QRgb cast below relies on.
    QImage result = source.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int r = qRed(line[x]);
            const int g = qGreen(line[x]);
            const int b = qBlue(line[x]);
            const int a = qAlpha(line[x]);
            if (method == 1) {
                // Method B takes a pixel only if green is at most about half of red and blue is
                // not far stronger. For 200, 60, 60, v is 102 and w is 11, so it passes, and red
                // becomes int(71 / 1.0266666) = 69.
                const int v = int(r * 0.5133333);
                if (g > v)
                    continue;
                const int w = int(b * 0.1933333);
                if (v < w)
                    continue;
                // In a premultiplied format no channel may exceed alpha, hence each qMin with a.
                line[x] = qRgba(qMin(int((w + g) / 1.0266666), a), qMin(g, a), qMin(b, a), a);
            } else {
                const float luma = float((g * 0.6 + r * 0.25) + b * 0.15);
                const float redness = float(r * 1.3 + (g + b) * -0.5);
                // Unless the floor of 0.1 applies, luma <= limit amounts to luma <= redness. For
                // 200, 60, 60, luma is 95 and redness 200, so the limit is 305 and the pixel turns
                // to 60, 60, 60. A grey of 100 has redness 30 and the limit 0.1, and stays. Black
                // passes through the floor but remains black.
                const float limit = float(qMax(2.0 * double(redness) - double(luma), 0.1));
                if (!(luma <= limit))
                    continue;
                const int m = (g + b) / 2;
                line[x] = qRgba(qMin(m, a), qMin((g + m) / 2, a), qMin((b + m) / 2, a), a);
            }
        }
    }
    return result;
}

/*
 * Builds one slider row from an icon, a slider box and a second icon, appends it to the caller's
 * layout and returns the box, which the caller needs for connecting to and reading the value.
 */
#include "EditorTiltSliderRow.h"

#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"

#include <QHBoxLayout>
#include <QObject>

namespace {

CoIconButton *tiltRowIcon(QWidget *parent, const QString &name, bool quiet)
{
    auto *icon = new CoIconButton(name, parent);
    if (quiet)
        icon->setIconModeExtra(CoIconButton::extraNoHoverPressed);
    icon->setProperty("_style", QStringLiteral("minIcon"));
    // Keeps keyboard focus from stopping at a mere picture.
    icon->setFocusPolicy(Qt::NoFocus);
    return icon;
}

} // namespace

CoSliderBox *addTiltSliderRow(QBoxLayout *layout, QWidget *parent, const char *icon, const char *prefixKey, int min,
                              int max, bool quietIcons)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    // The key arrives at run time, so its translation is looked up in the QObject context.
    box->setPrefix(QObject::tr(prefixKey));
    box->setRange(min, 0, max);
    box->setTracking(false);
    // An icon argument of "tilt" would give "tilt_01" on the left and "tilt_02" on the right.
    const QString name = QString::fromLatin1(icon);
    row->addWidget(tiltRowIcon(parent, name + QLatin1String("_01"), quietIcons));
    row->addWidget(box, 1);
    row->addWidget(tiltRowIcon(parent, name + QLatin1String("_02"), quietIcons));
    layout->addLayout(row);
    return box;
}

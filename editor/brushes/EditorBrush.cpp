/*
 * Base behaviour for the editor's brushes: flag bits, settings stored under a key of the brush's
 * own, neutral defaults for the virtual hooks, and rows that fold extra controls. Saving and
 * restoring pass a map between CoConfig and the subclass's hooks. A fold row is a pair of buttons
 * held at the same index in two lists, and that index tells the subclass which row was toggled.
 */
#include "EditorBrush.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "FilterWorkerController.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

EditorBrush::EditorBrush(QObject *parent) : QObject(parent) {}

EditorBrush::~EditorBrush() = default;

void EditorBrush::setFlags(int bits, bool on)
{
    if (on)
        mFlags |= bits;
    else
        mFlags &= ~bits;
}

QString EditorBrush::configKey() const
{
    // configName is pure virtual here, so the key cannot be built while the base constructor runs.
    return QStringLiteral("Editor/Brush.") + configName();
}

void EditorBrush::saveConfig() const
{
    QVariantMap map;
    onSaveConfig(map);
    CoConfig::setValue(configKey(), map);
}

void EditorBrush::restoreConfig()
{
    onRestoreConfig(CoConfig::mapValue(configKey(), QVariantMap()));
}

QSize EditorBrush::blockSize(const QSize &imageSize) const
{
    Q_UNUSED(imageSize)
    return QSize(0, 0);
}

QWidget *EditorBrush::createControlWidget(QWidget *parent)
{
    Q_UNUSED(parent)
    return nullptr;
}

void EditorBrush::prepare(const QImage *source, QImage *result)
{
    Q_UNUSED(source)
    Q_UNUSED(result)
}

QVariantMap EditorBrush::parameters() const
{
    return {{QStringLiteral("opacity"), opacity()}, {QStringLiteral("opacityAdaptive"), opacityAdaptive()}};
}

// By default the pixels pass through unfiltered; parts of rect outside the source come back as
// zero pixels.
QImage EditorBrush::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                 int progressStart, int progressEnd)
{
    Q_UNUSED(parameters)
    Q_UNUSED(progressStart)
    Q_UNUSED(progressEnd)
    return source.copy(rect);
}

QVariant EditorBrush::processCommand(int id, const QVariant &value)
{
    Q_UNUSED(id)
    Q_UNUSED(value)
    return QVariant();
}

void EditorBrush::onMoreButtonToggled(int index, bool checked)
{
    Q_UNUSED(index)
    Q_UNUSED(checked)
}

void EditorBrush::emitProgressChanged(int progress)
{
    if (mWorkerController)
        mWorkerController->emitProgressChanged(progress);
}

int EditorBrush::addMoreButton(QVBoxLayout *layout)
{
    QWidget *owner = layout->parentWidget();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *toggle = new CoIconButton(QStringLiteral("common_expand"), owner);
    toggle->setProperty("_style", QStringLiteral("minIcon"));
    toggle->setCheckable(true);
    auto *caption = new CoIconButton(owner);
    caption->setProperty("_fontSize", QStringLiteral("small"));
    caption->setProperty("_style", QStringLiteral("minIcon"));
    caption->setText(tr("more"));
    for (QWidget *button : {static_cast<QWidget *>(toggle), static_cast<QWidget *>(caption)}) {
        // The style properties were set after construction, so the style is applied afresh for
        // style sheet rules that match on them.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    row->addWidget(toggle);
    row->addWidget(caption);
    row->addStretch(1);
    layout->addLayout(row);
    // The caption only forwards its click; the checked state lives in the toggle alone.
    connect(caption, &CoIconButton::clicked, toggle, &CoIconButton::toggle);
    connect(toggle, &CoIconButton::toggled, this, &EditorBrush::_onMoreButtonToggled);
    mMoreToggleButtons.append(toggle);
    mMoreTextButtons.append(caption);
    return mMoreToggleButtons.size() - 1;
}

void EditorBrush::_onMoreButtonToggled(bool checked)
{
    // A call that does not come from a listed toggle finds no index and is ignored.
    const int index = mMoreToggleButtons.indexOf(qobject_cast<CoIconButton *>(sender()));
    if (index < 0)
        return;
    mMoreTextButtons.at(index)->setText(checked ? tr("less") : tr("more"));
    onMoreButtonToggled(index, checked);
}

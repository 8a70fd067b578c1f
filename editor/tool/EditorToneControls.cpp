/*
 * Builds and updates the controls around a tone editor and keeps no state of its own: callers hold
 * the group, the button pair and the histogram, and pass them back in. The channel number links
 * the parts, since the ids in the button group are the numbers that showChannel takes.
 */
#include "EditorToneControls.h"

#include "CoIconButton.h"
#include "EditorPropertyWidget.h"
#include "HistogramFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>

QLayout *EditorToneControls::createChannelRow(QWidget *owner, QButtonGroup **group)
{
    static const char *const texts[4] = {"color/rgb", "color/red", "color/green", "color/blue"};
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    *group = new QButtonGroup(owner);
    (*group)->setExclusive(true);
    // No box is checked here, so the group's checkedId() is -1 until one is. The boxes get their
    // parent when the returned layout is set on a widget.
    for (int c = 0; c < 4; ++c) {
        auto *box = new QCheckBox(QCoreApplication::translate("EditorToneControls", texts[c]));
        box->setProperty("_channel", c);
        (*group)->addButton(box, c);
        row->addWidget(box, 0, Qt::AlignHCenter);
    }
    return row;
}

void EditorToneControls::showChannel(HistogramFrame *histogram, int channel)
{
    if (!histogram)
        return;
    // Histogram channels have no RGB entry and so lie one below the row's numbers: channel 2
    // enables only histogram channel 1.
    for (int c = 0; c < 3; ++c)
        histogram->setChannelEnabled(c, channel == 0 || channel == c + 1);
}

EditorToneControls::HistoryButtons EditorToneControls::createHistoryButtons(EditorPropertyWidget *panel,
                                                                            const std::function<void()> &undo,
                                                                            const std::function<void()> &redo)
{
    HistoryButtons buttons;
    const std::pair<CoIconButton **, const char *> made[] = {{&buttons.undo, "history/undo"},
                                                             {&buttons.redo, "history/redo"}};
    for (const auto &m : made) {
        *m.first = new CoIconButton;
        (*m.first)->setText(QCoreApplication::translate("EditorToneControls", m.second));
        (*m.first)->setEnabled(false);
    }
    // With panel as context object the connection ends when the panel is destroyed, so the
    // captured pointer is not used after that. The function is copied into the lambda.
    QObject::connect(buttons.undo, &QAbstractButton::clicked, panel, [panel, undo] {
        if (!panel->isTaskRunning())
            undo();
    });
    QObject::connect(buttons.redo, &QAbstractButton::clicked, panel, [panel, redo] {
        if (!panel->isTaskRunning())
            redo();
    });
    return buttons;
}

void EditorToneControls::showHistoryState(const HistoryButtons &buttons, QAbstractButton *reset, int undoCount,
                                          int redoCount, bool canReset)
{
    // Both history buttons must exist; only reset may be null.
    buttons.undo->setEnabled(undoCount > 0);
    buttons.redo->setEnabled(redoCount > 0);
    if (reset)
        reset->setEnabled(canReset);
}

/*
 * Asks for clip or expand in a modal dialog and hands the answer back through
 * EditorObjectDialogRegistry. A static initialiser registers the asker, so callers need not know
 * this class. Both buttons share one slot, which tells them apart by their "_mode" property.
 */
#include "EditorObjectMergeDialog.h"

#include "CoIconButton.h"
#include "EditorObjectDialogRegistry.h"

#include <QHBoxLayout>

namespace
{

const QString kMergeButtonStyle = QStringLiteral(
    "CoIconButton { background: transparent; margin: 0px; padding: 0px; qproperty-stretch: stretchIcon; } "
    "CoIconButton:hover { background-color: transparent; }");

[[maybe_unused]] const bool registeredMergeAsker = [] {
    EditorObjectDialogRegistry::setMergeAsker([](QWidget *parent, bool *expand) {
        EditorObjectMergeDialog dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Written only on acceptance; closing the dialog returns false and leaves the caller's
        // value alone.
        if (expand)
            *expand = dialog.isExpand();
        return true;
    });
    return true;
}();

} // namespace

EditorObjectMergeDialog::EditorObjectMergeDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("object/merge"));

    auto make = [this](const char *icon, const char *mode) {
        auto *button = new CoIconButton(QLatin1String(icon), this);
        button->setProperty("_mode", QLatin1String(mode));
        button->setStyleSheet(kMergeButtonStyle);
        connect(button, &CoIconButton::clicked, this, &EditorObjectMergeDialog::onButtonClicked);
        return button;
    };
    mClipButton = make("object_merge_clip", "clip");
    mExpandButton = make("object_merge_expand", "expand");

    auto *layout = new QHBoxLayout(this);
    // Three equal stretches keep both buttons evenly spaced at any width.
    layout->addStretch(1);
    layout->addWidget(mClipButton);
    layout->addStretch(1);
    layout->addWidget(mExpandButton);
    layout->addStretch(1);
    setMinimumSize(360, 160);
}

void EditorObjectMergeDialog::onButtonClicked()
{
    // Set before accept(), so handlers of its signals already see the choice; "clip" gives false.
    mExpand = sender() && sender()->property("_mode").toString() == QLatin1String("expand");
    accept();
}

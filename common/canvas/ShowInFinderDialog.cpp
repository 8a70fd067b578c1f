/*
 * Shows a modal notice with a reveal button, a close button and a check box that turns later
 * notices off. exec() first decides whether to show anything, from a hold count shared by all
 * notices and then from the stored setting. The path given at construction is used only when the
 * reveal button is clicked.
 */
#include "ShowInFinderDialog.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSys.h"
#include "FSPathInfo.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
ShowInFinderDialog::ModifierQuery &modifierQuery()
{
    static ShowInFinderDialog::ModifierQuery query;
    return query;
}

// The notices are shown and held back on the GUI thread only.
int gHeldBack = 0;
} // namespace

ShowInFinderDialog::HeldBack::HeldBack()
{
    ++gHeldBack;
}

ShowInFinderDialog::HeldBack::~HeldBack()
{
    --gHeldBack;
}

ShowInFinderDialog::ShowInFinderDialog(const QString &path, QWidget *parent)
    : QDialog(parent)
    , mPath(path)
{
    setWindowTitle(tr("status/completed"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto *reveal = new CoIconButton(this);
    reveal->setObjectName(QStringLiteral("showInFinderButton"));
    reveal->setText(tr("showinfinder"));
    auto *close = new CoIconButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(tr("close") + QStringLiteral(" (Esc)"));
    buttons->addWidget(reveal);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    layout->addSpacing(8);
    mCheckBox = new QCheckBox(tr("cmd/dontshowagain"), this);
    layout->addWidget(mCheckBox);
    connect(reveal, &QAbstractButton::clicked, this, &ShowInFinderDialog::onClicked);
    connect(close, &QAbstractButton::clicked, this, &QDialog::close);
}

void ShowInFinderDialog::setModifierQuery(const ModifierQuery &query)
{
    modifierQuery() = query;
}

int ShowInFinderDialog::exec()
{
    // Tested before the setting, so a modifier key held during a hold does not turn notices on
    // again.
    if (gHeldBack > 0)
        return 1;
    const QString key = QString::fromLatin1(kSettingKey);
    if (CoConfig::value(key, false).toBool()) {
        const ModifierQuery &query = modifierQuery();
        const Qt::KeyboardModifiers held = query ? query() : QGuiApplication::queryKeyboardModifiers();
        if (held == Qt::NoModifier)
            return 1;
        // Stored before the dialog runs, so notices stay on unless the box is checked when it
        // closes.
        CoConfig::setValue(key, false);
    }
    const int result = QDialog::exec();
    if (mCheckBox->isChecked())
        CoConfig::setValue(key, true);
    // Both buttons end in close(), which rejects the dialog, so they give 0 here, while a notice
    // that was not shown gives 1.
    return result != 0 ? 1 : 0;
}

void ShowInFinderDialog::onClicked()
{
    CoSys::openFinder(FS::PathInfo::fromPath(mPath));
    close();
}

/*
 * Asks the user for access to a folder and, when needed, whether to choose again. A static object
 * registers an adapter with CoSandboxPrompt during static initialisation, so calls made through
 * that interface arrive at the static functions here. Each of the two first looks for a handler
 * set by a test and opens a modal window only when there is none. The handlers are shared by the
 * entire process and stay until they are replaced.
 */
#include "CoSandboxPanel.h"

#include "CoSandboxPrompt.h"

#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>

namespace {

// An empty handler means that the real window is shown.
CoSandboxPanel::ChooseHandler gChoose;
CoSandboxPanel::RetryHandler gRetry;

const int kBannerWidth = 480;

QLabel *makeBanner(const QString &message, QWidget *parent)
{
    auto *banner = new QLabel(message, parent);
    banner->setObjectName(QStringLiteral("CoSandboxBanner"));
    banner->setWordWrap(true);
    banner->setAlignment(Qt::AlignCenter);
    banner->setTextInteractionFlags(Qt::NoTextInteraction);
    banner->setMinimumWidth(kBannerWidth);
    banner->setContentsMargins(0, 8, 0, 8);
    QFont font = banner->font();
    font.setBold(true);
    font.setPointSize(14);
    banner->setFont(font);
    // A label does not paint its Window colour unless told to fill its background; without this
    // the white text would have no coloured ground.
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.6, 0.2, 0.4, 1.0));
    palette.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(palette);
    return banner;
}

// The panel as the folder-access grants reach it.
class PanelPrompt : public CoSandboxPrompt
{
public:
    QString choose(const QString &title, const QString &message, const QString &initialDir) override
    {
        return CoSandboxPanel::choose(title, message, initialDir);
    }
    bool askRetry(const QString &title, const QString &text) override { return CoSandboxPanel::askRetry(title, text); }
};

// Must stay above gInstalled: objects in one source file are initialised in order, so the adapter
// is constructed before its address is handed out. Static storage keeps that address valid while
// the program runs.
PanelPrompt gPanelPrompt;
[[maybe_unused]] const bool gInstalled = (CoSandboxPrompt::setInstance(&gPanelPrompt), true);

} // namespace

QString CoSandboxPanel::choose(const QString &title, const QString &message, const QString &initialDir)
{
    if (gChoose)
        return gChoose(title, message, initialDir);
    // Our own dialog, so that the banner can sit inside it.
    QFileDialog dialog(nullptr, title, initialDir);
    dialog.setObjectName(QStringLiteral("CoSandboxPanel"));
    // A native dialog has no Qt layout to put the banner into, so the Qt one is forced before
    // layout() is asked for below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("sandbox/allow"));
    // rowCount() is the first row after the existing ones, so the banner goes below them and spans
    // all columns. Should the layout not be a grid, the dialog still works, only without the
    // banner.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(makeBanner(message, &dialog), grid->rowCount(), 0, 1, grid->columnCount());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    // cleanPath removes doubled separators and "." or ".." parts, so "/a//b/../c" is returned as
    // "/a/c".
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen.first());
}

bool CoSandboxPanel::askRetry(const QString &title, const QString &text)
{
    if (gRetry)
        return gRetry(title, text);
    // Closing the box or pressing Escape counts as Cancel, which gives false.
    return QMessageBox::question(nullptr, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

// Passing empty functions brings the real windows back.
void CoSandboxPanel::setHandlersForTesting(ChooseHandler choose, RetryHandler retry)
{
    gChoose = std::move(choose);
    gRetry = std::move(retry);
}

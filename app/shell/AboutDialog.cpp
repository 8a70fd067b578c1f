/*
 * Builds a modal dialog from a logo, a rich text label and a row of buttons, and opens a second
 * dialog with the log on request. The constructor creates the widgets first and fills in the label
 * last, through _applyLinkColor(), which setLinkColor() runs again whenever the colour changes.
 * Both dialogs get their close button from the same helper, while the log viewer's copy button is
 * handled by the about dialog itself.
 */
#include "AboutDialog.h"

#include "AppInfo.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSys.h"
#include "HelpUtil.h"
#include "MimeUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The button belongs to the given dialog and is its default, so Enter triggers it. Closing goes
// through reject(), as Escape does, which also ends a running exec().
QPushButton *newCloseButton(QDialog *dialog)
{
    auto *close = new QPushButton(QObject::tr("close"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    close->setAutoDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return close;
}
} // namespace

QString AboutDialog::fullNameWithVersion()
{
    return QStringLiteral("%1 %2").arg(AppInfo::displayName(), AppInfo::version());
}

QString AboutDialog::buildTimeText()
{
    // The suffix is fixed text and converts nothing: it is true because AppInfo::buildTime()
    // already returns UTC.
    return AppInfo::buildTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" UTC");
}

QString AboutDialog::contactAddress()
{
    return QStringLiteral("support@lumivandra.org");
}

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(AppInfo::displayName());

    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    // The dialog keeps to the layout's size hint: users cannot resize it, and it follows the label
    // when its text changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(QPixmap(CoResource::path(QStringLiteral(":/res/icons/lumivandra.png"))));
    // The pixmap is stretched to the label's fixed 128 by 128, whatever size the icon file has.
    logo->setScaledContents(true);
    logo->setFixedSize(128, 128);
    layout->addWidget(logo, 0, 0);

    mText = new QLabel(this);
    mText->setObjectName(QStringLiteral("aboutText"));
    mText->setTextFormat(Qt::RichText);
    mText->setWordWrap(false);
    // Through the desktop's helpers, which say so when no browser or mail program
    // can be started.
    connect(mText, &QLabel::linkActivated, this, [](const QString &link) { CoSys::openUrl(QUrl(link)); });
    mText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    layout->addWidget(mText, 0, 1);

    auto *row = new QHBoxLayout;
    mLogsButton = new CoIconButton(this);
    mLogsButton->setObjectName(QStringLiteral("logsButton"));
    mLogsButton->setText(tr("status/status"));
    mLogsButton->setCursor(Qt::PointingHandCursor);
    connect(mLogsButton, &CoIconButton::clicked, this, &AboutDialog::onShowLogs);
    row->addWidget(mLogsButton);
    row->addStretch(1);
    row->addWidget(newCloseButton(this));
    layout->addLayout(row, 1, 1);

    // Needs both mText and mLogsButton, so it comes after they are created. It also gives the
    // label its first text.
    _applyLinkColor();
    setModal(true);
}

void AboutDialog::setLinkColor(const QColor &color)
{
    // An invalid colour leaves the current one in place, and an equal one skips rebuilding the
    // text and the style sheet.
    if (!color.isValid() || color == mLinkColor)
        return;
    mLinkColor = color;
    _applyLinkColor();
}

void AboutDialog::_applyLinkColor()
{
    // HexRgb drops any transparency: the default QColor(0, 0, 255) becomes "#0000ff", a form both
    // the rich text and the style sheet accept.
    const QString link = mLinkColor.name(QColor::HexRgb);
    const QString web = HelpUtil::webHost().toHtmlEscaped();
    const QString mail = contactAddress().toHtmlEscaped();
    const QString copyright =
        QStringLiteral("Copyright &copy; %1 the Lumivandra X developers").arg(AppInfo::buildTime().date().year());
    // The colour is part of the label's HTML, so a new colour means setting the whole text again.
    // The arguments go into a single arg() call, which fills the places in one pass: a "%1" within
    // an inserted value stays as it is. The colour is the sixth argument although its place comes
    // first in the text.
    mText->setText(QStringLiteral("<style>a { color: %6; }</style>"
                                  "<h3>%1</h3><br/>Built on %2<br/><br/>WEB: <a href=\"%3\">%3</a><br/><br/>"
                                  "EMAIL: <a href=\"mailto:%4\">%4</a><br/><br/>%5<br/><br/>")
                       .arg(fullNameWithVersion().toHtmlEscaped(), buildTimeText(), web, mail, copyright, link));
    // The button is styled to look like a link and takes the same colour as the links in the
    // label.
    mLogsButton->setStyleSheet(
        QStringLiteral("background: transparent; border: none; padding: 0px; text-decoration: underline; color: %1;")
            .arg(link));
}

void AboutDialog::onShowLogs()
{
    auto *viewer = new QDialog(this);
    viewer->setObjectName(QStringLiteral("logViewer"));
    auto *layout = new QVBoxLayout(viewer);

    auto *edit = new QTextEdit(viewer);
    edit->setReadOnly(true);
    edit->setAcceptRichText(false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->document()->setUndoRedoEnabled(false);
    // A long log entry stays on one line and is reached by scrolling sideways.
    edit->setLineWrapMode(QTextEdit::NoWrap);
    // Set as plain text, so that angle brackets in a log entry show as written instead of being
    // taken for markup. The view is a snapshot: entries logged while it is open do not appear.
    edit->setPlainText(CoSettings::getLogs());
    layout->addWidget(edit);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *copy = new CoIconButton(viewer);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setText(tr("clipboard/copytoclipboard"));
    connect(copy, &CoIconButton::clicked, this, &AboutDialog::onCopyToClipboard);
    row->addWidget(copy);
    row->addWidget(newCloseButton(viewer));
    layout->addLayout(row);

    viewer->setFixedSize(400, 300);
    // Blocks in an event loop of its own until the viewer is closed. The viewer is deleted
    // afterwards, since as a child it would otherwise stay until the about dialog goes, one more
    // for each click.
    viewer->exec();
    viewer->deleteLater();
}

void AboutDialog::onCopyToClipboard()
{
    // Asks for the log again instead of taking the viewer's text, so this slot needs no access to
    // the viewer.
    MimeUtils::copyTextToClipboard(this, CoSettings::getLogs());
}

/*
 * Lets the user pick an interface language and a date-time format, and stores both only when OK is
 * pressed. The list and mCodes run in parallel, so the current row is the index of the code to
 * store. A new row moves the format box to that language's format, and updateUI then compares both
 * choices with the opening ones. The dialog's result tells the caller whether something changed. A
 * dropped language file takes a shorter way: it is registered and the dialog is accepted at once,
 * without onOk.
 */
#include "LangDialog.h"

#include "AppInfo.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoSettings.h"
#include "CoStandardPaths.h"
#include "CoToast.h"
#include "DateTimeUtil.h"
#include "FS.h"
#include "LocaleDialog.h"
#include "SaveUtils.h"
#include "WheelEventEater.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Holds the folder of the last chosen export path, not its file name; the home folder stands in
// until there is one.
const QString kExportPathKey = QStringLiteral("System/LanguageExportPath");
} // namespace

LangDialog::LangDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("language/title"));
    auto *layout = new QVBoxLayout(this);
    // The layout dictates the dialog's size, so it follows the export button being shown or hidden
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(10);

    mList = new QListWidget(this);
    mList->setObjectName(QStringLiteral("languageList"));
    mList->setMinimumHeight(230);
    // Row 0 is the automatic choice: the system's language when there is a file for it.
    mCodes << QString();
    mList->addItem(CoLanguage::langName(QString()));
    const QList<QPair<QString, QString>> languages = CoLanguage::list();
    // Code and name are added in the same pass to keep row and index equal; the first language
    // listed is row 1, after the automatic one.
    for (const auto &language : languages) {
        mCodes << language.first;
        mList->addItem(language.second);
    }
    const QString stored = CoLanguage::configLang();
    // A stored code that is no longer listed gives -1 from indexOf, which qMax turns into row 0.
    mInitialRow = stored.isEmpty() ? 0 : qMax(0, mCodes.indexOf(stored));
    // Selected before the signal is connected; otherwise onRowChanged would replace the user's
    // stored format with the language's own.
    mList->setCurrentRow(mInitialRow);
    connect(mList, &QListWidget::currentRowChanged, this, &LangDialog::onRowChanged);
    connect(mList, &QListWidget::itemDoubleClicked, this, &LangDialog::onDoubleClicked);
    layout->addWidget(mList);

    mFormats = new QComboBox(this);
    mFormats->setObjectName(QStringLiteral("formatBox"));
    WheelEventEater::instance()->addComboBox(mFormats);
    mFormats->addItems(DateTimeUtil::formatSampleList());
    mFormats->setMaxVisibleItems(20);
    mInitialFormat = DateTimeUtil::getFormatIndex();
    mFormats->setCurrentIndex(mInitialFormat);
    connect(mFormats, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LangDialog::onComboBoxChanged);
    layout->addWidget(mFormats);

    // Outside testing mode the button is not made, and localeButton() returns null.
    if (CoSettings::isTesting()) {
        mLocaleButton = new CoIconButton(this);
        mLocaleButton->setObjectName(QStringLiteral("localeButton"));
        mLocaleButton->setProperty("_style", QStringLiteral("button"));
        mLocaleButton->setText(tr("LOCALE"));
        connect(mLocaleButton, &CoIconButton::clicked, this, &LangDialog::onLocaleButtonClicked);
        layout->addWidget(mLocaleButton, 0, Qt::AlignLeft);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LangDialog::onOk);
    // Cancel has nothing to undo, since the choices live only in the widgets until onOk.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    mOkButton = buttons->button(QDialogButtonBox::Ok);
    mOkButton->setEnabled(false);
    // With ActionRole a click emits neither accepted nor rejected, so the dialog stays open after
    // an export.
    mExportButton = buttons->addButton(tr("language/export"), QDialogButtonBox::ActionRole);
    mExportButton->setObjectName(QStringLiteral("exportButton"));
    connect(mExportButton, &QPushButton::clicked, this, &LangDialog::onExportButtonClicked);
    layout->addWidget(buttons);

    adjustSize();
    mExportButton->hide();
    setAcceptDrops(true);
}

void LangDialog::setExportEnabled(bool enabled)
{
    mExportButton->setVisible(enabled);
}

void LangDialog::updateUI()
{
    const int row = mList->currentRow();
    const int format = mFormats->currentIndex();
    // Opened with row 2 and format 3, picking row 5 enables OK; going back to row 2 and format 3
    // disables it again. A row or format of -1, meaning none, keeps it off.
    mOkButton->setEnabled(row >= 0 && format >= 0 && (row != mInitialRow || format != mInitialFormat));
}

void LangDialog::onRowChanged()
{
    // value() returns an empty string for row -1, which is then handled like the automatic row.
    QString code = mCodes.value(mList->currentRow());
    if (code.isEmpty())
        code = CoLanguage::systemLang();
    // A language brings its own format; the user may pick another before OK.
    mFormats->setCurrentIndex(DateTimeUtil::getFormatIndex(code));
    // Needed even though the format box has its own slot: that signal is silent when the new
    // language has the same format index as the old one.
    updateUI();
}

void LangDialog::onComboBoxChanged(int)
{
    updateUI();
}

void LangDialog::onOk()
{
    const bool languageChanged = CoLanguage::setConfigLang(mCodes.value(mList->currentRow()));
    // Both setters run before their results are combined, so a changed language cannot
    // short-circuit the saving of the format.
    const bool formatChanged = DateTimeUtil::setConfigFormatIndex(mFormats->currentIndex());
    // Comes after both writes, so that whatever is cached next is built from the new settings.
    DateTimeUtil::resetCache();
    if (languageChanged || formatChanged)
        accept();
    else
        reject();
}

void LangDialog::onDoubleClicked()
{
    // The OK button's state is the guard: double-clicking the opening language with its opening
    // format does nothing.
    if (mOkButton->isEnabled())
        onOk();
}

void LangDialog::onExportButtonClicked()
{
    const QString folder = CoConfig::stringValue(kExportPathKey, CoStandardPaths::home());
    QString name = AppInfo::version();
    // A version of 1.2.3 proposes "lang_1_2_3.txt", leaving the suffix's dot as the only one.
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString proposed = folder + QLatin1Char('/') + QStringLiteral("lang_") + name + QStringLiteral(".txt");
    // A name typed without ".txt" gets it, and an existing file is replaced only
    // when the user agrees.
    SaveUtils::SaveDialogRequest request;
    request.parent = this;
    request.caption = tr("language/export");
    request.path = proposed;
    request.defaultSuffix = QStringLiteral("txt");
    const QString path = SaveUtils::getSaveFileName(request);
    if (path.isEmpty())
        return;
    // Stored before the write, so the folder is remembered even if the export then fails; a
    // cancelled dialog has returned above.
    CoConfig::setValue(kExportPathKey, QFileInfo(path).absolutePath());

    // UTF-8 with its byte-order mark; written in one step, so that a failed export
    // keeps an earlier file of that name.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + CoLanguage::toIni().toUtf8();
    const bool written = FS::replaceFile(path, bytes);
    CoToast::showMessage(CoToast::centerOfWidget(this), written ? tr("done") : tr("language/export_failed"), true, 0);
}

void LangDialog::onLocaleButtonClicked()
{
    auto *dialog = new LocaleDialog(this);
    dialog->exec();
    // Deleted here because the parent would otherwise keep each closed dialog until it is
    // destroyed itself.
    delete dialog;
}

// Takes the first URL that passes the checks and ignores the ones after it; false means none
// passed and the dialog stays open.
bool LangDialog::_takeDroppedFile(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // Only a regular file of a language file's size; it is read at the rebuild.
        const QFileInfo info(url.toLocalFile());
        // A file of exactly kMaxFileSize still passes; folders and paths that do not exist fail
        // isFile().
        if (!info.isFile() || info.size() > CoLanguage::kMaxFileSize)
            continue;
        CoLanguage::setCustomFile(info.absoluteFilePath());
        accept();
        return true;
    }
    return false;
}

bool LangDialog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        // Proposes a copy whatever the source offers, so that the source does not treat the drop
        // as a move of its file.
        enter->setDropAction(Qt::CopyAction);
        // Only the presence of URLs is checked while dragging; the files themselves are examined
        // at the drop.
        if (enter->mimeData() && enter->mimeData()->hasUrls())
            enter->accept();
        else
            enter->ignore();
        return true;
    }
    case QEvent::DragMove:
    case QEvent::DragLeave:
        event->accept();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (drop->mimeData())
            _takeDroppedFile(drop->mimeData()->urls());
        return true;
    }
    default:
        return QDialog::event(event);
    }
}

/*
 * Finds a printer, has the job confirmed and runs it on a thread of its own behind a modal
 * progress dialog. print() picks the printer through the current source and hands it to exec(),
 * which builds a worker and a thread, lets the action prepare itself and then starts the worker
 * with a signal. The worker's signals drive the labels and end in _end(), which sets mFinished and
 * stops the thread. Until mFinished is set, closing or rejecting does not end the dialog; a close
 * only asks the worker to abort.
 */
#include "PrintDialog.h"

#include "CoIconButton.h"
#include "CoSys.h"
#include "PrintAction.h"
#include "PrintWorker.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
PrintPrinterSource *gSource = nullptr;
} // namespace

PrintPrinterSource &PrintDialog::printerSource()
{
    static PrintPrinterSource systemSource;
    return gSource ? *gSource : systemSource;
}

QPrinter *PrintPrinterSource::createDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? nullptr : new QPrinter(info, QPrinter::HighResolution);
}

QStringList PrintPrinterSource::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QPrinter *PrintPrinterSource::createPrinter(const QString &name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    return info.isNull() ? nullptr : new QPrinter(info, QPrinter::HighResolution);
}

bool PrintPrinterSource::isUsable(const QPrinter *printer)
{
    // The format check turns away a printer object that writes to a file, such as a PDF, instead
    // of a device.
    return printer && printer->isValid() && printer->outputFormat() == QPrinter::NativeFormat;
}

bool PrintPrinterSource::confirm(QPrinter *printer, QWidget *parent)
{
    auto *dialog = new QPrintDialog(printer, parent);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    dialog->deleteLater();
    return accepted;
}

QList<PrintPrinterSource::Printer> PrintPrinterSource::printers()
{
    QList<Printer> list;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        list << Printer{info.printerName(), info.description(), info.isDefault(), info.supportedPageSizes()};
    return list;
}

QString PrintPrinterSource::printerName(const QPrinter *printer)
{
    return printer ? printer->printerName() : QString();
}

void PrintDialog::setPrinterSource(PrintPrinterSource *source)
{
    gSource = source;
}

PrintDialog::PrintDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumWidth(480);

    mProgressLabel = new QLabel(this);
    mProgressLabel->setObjectName(QStringLiteral("progressLabel"));
    mProgressBar = new QProgressBar(this);
    mProgressBar->setRange(0, 100);
    mCloseButton = new CoIconButton(QStringLiteral("common_close"), this);
    mCloseButton->setObjectName(QStringLiteral("closeButton"));
    // Still a target where the theme has no such icon.
    mCloseButton->setMinimumSize(16, 16);
    mCloseButton->setStyleSheet(
        QStringLiteral("padding: 0px; margin: 0px; border: none; background: transparent;"));
    mErrorLabel = new QLabel(this);
    mErrorLabel->setObjectName(QStringLiteral("errorLabel"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mProgressLabel);
    row->addWidget(mProgressBar, 1);
    row->addWidget(mCloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(mErrorLabel);

    connect(mCloseButton, &QAbstractButton::clicked, this, &PrintDialog::onButtonClicked);
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::pageRange(int count, int from, int to, int *first, int *last)
{
    int f = 1;
    int l = count;
    // Once either end is set, the range is held inside the job and the last page cannot come
    // before the first. Of 5 pages, 4 to 9 becomes 4 to 5, and 3 to 0 becomes page 3 alone.
    if (from > 0 || to > 0) {
        f = qMax(1, qMin(from, count));
        l = qMax(f, qMin(to, count));
    }
    if (first)
        *first = f;
    if (last)
        *last = l;
}

void PrintDialog::print(PrintAction *action, QWidget *parent)
{
    PrintPrinterSource &source = printerSource();
    std::unique_ptr<QPrinter> printer(source.createDefaultPrinter());
    if (printer && !source.isUsable(printer.get()))
        printer.reset();
    if (!printer) {
        for (const QString &name : source.printerNames()) {
            printer.reset(source.createPrinter(name));
            if (printer && source.isUsable(printer.get()))
                break;
            // An unusable printer is dropped before the next try, so after the loop a non-null
            // pointer means a usable printer.
            printer.reset();
        }
    }
    if (!printer) {
        QMessageBox box(QMessageBox::NoIcon, tr("error/title"), tr("print/noprinter"), QMessageBox::Ok);
        box.exec();
        return;
    }
    if (!source.confirm(printer.get(), parent))
        return;
    auto *dialog = new PrintDialog(parent);
    dialog->exec(printer.get(), action);
    dialog->deleteLater();
}

bool PrintDialog::exec(QPrinter *printer, PrintAction *action)
{
    int first = 1;
    int last = 0;
    pageRange(action->pageCount(), printer->fromPage(), printer->toPage(), &first, &last);
    mProgressLabel->setText(QStringLiteral("%1/%2").arg(0).arg(last - first + 1));
    mProgressBar->setValue(0);
    mErrorLabel->setText(QString());
    mCloseButton->setEnabled(true);
    mFinished = false;

    // The worker gets no parent, since QObject cannot move a child to another thread; the
    // connections below delete it instead.
    mWorker = new PrintWorker;
    mWorker->setPrinter(printer, action, first, last);
    mThread = new QThread;
    CoSys::initThreadStackSize(mThread);
    mWorker->moveToThread(mThread);

    connect(mThread, &QThread::finished, mWorker, &QObject::deleteLater);
    connect(mThread, &QThread::finished, mThread, &QObject::deleteLater);
    connect(mWorker, &PrintWorker::pageSuccess, this, &PrintDialog::onPageSuccess);
    connect(mWorker, &PrintWorker::pageError, this, &PrintDialog::onPageError);
    connect(mWorker, &PrintWorker::aborted, this, &PrintDialog::onAborted);
    connect(mWorker, &PrintWorker::finished, this, &PrintDialog::onFinished);
    // The worker lives in mThread by now, so this call is queued and startPrint runs there, not in
    // the dialog's thread.
    connect(this, &PrintDialog::printStarted, mWorker, &PrintWorker::startPrint);
    connect(this, &PrintDialog::printFinished, mThread, &QThread::quit);
    mThread->start(QThread::InheritPriority);

    const int dpi = printer->resolution();
    // Only the size of the printable area is kept, in dots of the printer's resolution; its offset
    // on the paper is dropped.
    const QRect paintRect(QPoint(0, 0), printer->pageLayout().paintRectPixels(dpi).size());
    // This has to come before the signal, so that the action is ready when the worker asks for its
    // first page.
    action->preparePrint(dpi, paintRect);
    action->printStarted();
    Q_EMIT printStarted();
    const int result = QDialog::exec();
    action->printFinished();
    // The thread deletes itself and the worker once it has quit.
    mWorker = nullptr;
    mThread = nullptr;
    return result != 0;
}

void PrintDialog::onPageSuccess(int page, int startPage, int endPage)
{
    // Counted within the printed range: page 4 of a job from 3 to 6 shows 2/4 and 50 percent.
    const int done = page - startPage + 1;
    const int total = endPage - startPage + 1;
    mProgressLabel->setText(QStringLiteral("%1/%2").arg(done).arg(total));
    mProgressBar->setValue(total > 0 ? done * 100 / total : 0);
}

void PrintDialog::onPageError(int page, QString error)
{
    Q_UNUSED(page);
    mErrorLabel->setText(error);
    mCloseButton->setEnabled(false);
    mCloseButton->hide();
    // The dialog is not closed here, but with mFinished set the window's close control works
    // again, and exec() then returns false.
    _end();
}

void PrintDialog::onAborted()
{
    mCloseButton->hide();
    // _end() has to come first, since reject() does nothing until mFinished is set.
    _end();
    reject();
}

void PrintDialog::onFinished()
{
    mCloseButton->hide();
    _end();
    // The final state stays visible for a second before the dialog accepts itself.
    QTimer::singleShot(1000, this, &QDialog::accept);
}

void PrintDialog::onButtonClicked()
{
    if (sender() == mCloseButton)
        _abort();
}

void PrintDialog::closeEvent(QCloseEvent *event)
{
    if (mFinished) {
        QDialog::closeEvent(event);
        return;
    }
    // While the job runs, the close is refused and turned into an abort request; the dialog stays
    // until the worker reports back.
    event->ignore();
    _abort();
}

void PrintDialog::reject()
{
    if (mFinished)
        QDialog::reject();
}

void PrintDialog::_abort()
{
    // Disabled at once, so that a second click does not repeat the request.
    mCloseButton->setEnabled(false);
    if (mWorker)
        mWorker->abort();
}

void PrintDialog::_end()
{
    mFinished = true;
    Q_EMIT printFinished();
}

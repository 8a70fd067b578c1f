#pragma once

#include <QDialog>
#include <QList>
#include <QPageSize>
#include <QStringList>

class CoIconButton;
class PrintAction;
class PrintWorker;
class QLabel;
class QPrinter;
class QProgressBar;
class QThread;

// Where PrintDialog::print finds its printers and how the job is confirmed: the
// system's printers and its print dialog unless another source is set (tests give
// none, one or several printers and answer the confirmation themselves).
class PrintPrinterSource
{
public:
    virtual ~PrintPrinterSource() = default;
    // A printer for the system's default printer, or null when there is none.
    virtual QPrinter *createDefaultPrinter();
    virtual QStringList printerNames();
    // A printer for the named printer, or null.
    virtual QPrinter *createPrinter(const QString &name);
    // Whether a printer can take a job: valid, with the native output format.
    virtual bool isUsable(const QPrinter *printer);
    // The system print dialog for the printer; true when the user accepts it.
    virtual bool confirm(QPrinter *printer, QWidget *parent);

    // One installed printer as the Print tab lists it.
    struct Printer
    {
        QString name;
        QString description;
        bool isDefault = false;
        QList<QPageSize> pageSizes;
    };
    // Every installed printer, in the system's order.
    virtual QList<Printer> printers();
    // The name of the printer a printer of createPrinter prints on now (the system
    // print dialog may have moved it to another printer).
    virtual QString printerName(const QPrinter *printer);
};

// The progress dialog of one print job: the job runs on a print thread of its own
// (PrintWorker) while the dialog shows pages done of pages in the job. Its close
// button or the window's close control aborts the job after the current page;
// Escape does nothing while the job runs. A failure stays on screen until the
// user closes the dialog.
class PrintDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrintDialog(QWidget *parent = nullptr);
    ~PrintDialog() override;

    // The whole flow for a caller without a printer of its own: the default or
    // first usable printer, the system print dialog, then the job. Tells the user
    // when there is no printer.
    static void print(PrintAction *action, QWidget *parent);
    // Runs one job on a printer the caller set up; true when the job finished,
    // false when it was aborted or failed. The caller keeps the printer.
    bool exec(QPrinter *printer, PrintAction *action);

    // The pages of a job of count pages for the printer's range from-to (both 0:
    // no range), inclusive and numbered from 1.
    static void pageRange(int count, int from, int to, int *first, int *last);

    // The printer source print() uses; null restores the system's. Not owned.
    static void setPrinterSource(PrintPrinterSource *source);
    static PrintPrinterSource &printerSource();

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    void printStarted();
    void printFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onPageSuccess(int page, int startPage, int endPage);
    void onPageError(int page, QString error);
    void onAborted();
    void onFinished();

private:
    void _abort();
    void _end();

    QLabel *mProgressLabel = nullptr;
    QProgressBar *mProgressBar = nullptr;
    CoIconButton *mCloseButton = nullptr;
    QLabel *mErrorLabel = nullptr;
    PrintWorker *mWorker = nullptr;
    QThread *mThread = nullptr;
    bool mFinished = false;
};

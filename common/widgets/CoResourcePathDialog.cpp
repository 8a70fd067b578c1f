/*
 * Lets the user choose whether resources come from an external folder or from the registered ones,
 * and can write the registered tree out to disk. The constructor loads the saved choice, keeps it
 * as the state at opening and fills the controls from it. Each folder choice or click on the check
 * box runs updateButtonState, which decides whether OK can be pressed. OK goes through onAccepted,
 * which compares the controls with the state at opening before it applies and saves anything.
 * Exporting is separate: it copies through copyTree, reports the outcome and leaves the dialog
 * open.
 */
#include "CoResourcePathDialog.h"

#include "CoFolderChooser.h"
#include "CoResource.h"
#include "CoToast.h"
#include "FS.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <sys/stat.h>

// The dialog's controls, laid out as the form describes them.
class Ui_CoResourcePathDialog
{
public:
    // Plain pointers with no initial values: none may be read before setupUi has run. The widgets
    // and layouts belong to the dialog's object tree, not to this struct.
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QGroupBox *groupBox;
    QVBoxLayout *verticalLayout_2;
    QCheckBox *checkBox;
    QHBoxLayout *horizontalLayout;
    QLineEdit *lineEdit;
    QPushButton *pushButton;
    QDialogButtonBox *buttonBox;

    // Builds the tree from the outside in and wires only Cancel. The OK signal is left to the
    // dialog's constructor, because OK there has to decide between accept and reject first.
    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("CoResourcePathDialog"));
        dialog->resize(404, 196);
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        verticalLayout->addWidget(label);
        groupBox = new QGroupBox(dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        groupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        verticalLayout_2 = new QVBoxLayout(groupBox);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        checkBox = new QCheckBox(groupBox);
        checkBox->setObjectName(QStringLiteral("checkBox"));
        verticalLayout_2->addWidget(checkBox);
        // Made without a parent, since addLayout below hands it to verticalLayout_2. The group box
        // already has a layout and takes no second one.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        lineEdit = new QLineEdit(groupBox);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        // Read-only, so a new path comes only from the folder chooser.
        lineEdit->setReadOnly(true);
        horizontalLayout->addWidget(lineEdit);
        pushButton = new QPushButton(groupBox);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        horizontalLayout->addWidget(pushButton);
        verticalLayout_2->addLayout(horizontalLayout);
        verticalLayout->addWidget(groupBox);
        // Takes up the spare height, which keeps the group box at the top and the buttons at the
        // bottom when the dialog is enlarged.
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        verticalLayout->addWidget(buttonBox);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
};

CoResourcePathDialog::CoResourcePathDialog(QWidget *parent)
    : QDialog(parent), mForm(new Ui_CoResourcePathDialog)
{
    mForm->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mForm->groupBox->setFlat(true);
    mForm->groupBox->setTitle(QStringLiteral(" "));
    // A developer aid: its texts are fixed and not translated.
    setWindowTitle(QStringLiteral("외부 리소스 디렉토리 설정"));
    // These two values are the baseline that onAccepted compares with, so nothing else may change
    // them while the dialog is open.
    CoResource::loadResourcePathConfig(mEnabledAtOpen, mPathAtOpen);

    mForm->label->setText(QStringLiteral("외부 리소스 디렉토리를 설정하세요(개발용)"));
    mForm->checkBox->setText(QStringLiteral("외부 리소스 디렉토리 사용"));
    mForm->checkBox->setChecked(mEnabledAtOpen);
    mForm->lineEdit->setText(mPathAtOpen);
    mForm->lineEdit->setEnabled(mEnabledAtOpen);
    mForm->pushButton->setText(QStringLiteral("디렉토리 선택"));
    mForm->pushButton->setEnabled(mEnabledAtOpen);

    connect(mForm->pushButton, &QPushButton::clicked, this, &CoResourcePathDialog::onButtonClicked);
    // Listens to clicked rather than toggled: only the user's own clicks count, not a setChecked
    // from code.
    connect(mForm->checkBox, &QCheckBox::clicked, this, &CoResourcePathDialog::onCheckBoxClicked);
    connect(mForm->buttonBox, &QDialogButtonBox::accepted, this, &CoResourcePathDialog::onAccepted);

    // With ActionRole the button box emits neither accepted nor rejected for this button, so an
    // export does not close the dialog.
    mExportButton = mForm->buttonBox->addButton(QStringLiteral("내보내기"), QDialogButtonBox::ActionRole);
    connect(mExportButton, &QPushButton::clicked, this, &CoResourcePathDialog::onExportButtonClicked);
}

CoResourcePathDialog::~CoResourcePathDialog()
{
    // Frees only the struct of pointers; the controls go later, with the dialog as their parent.
    // The delete has to stand here, where the type is complete, as the header only declares it.
    delete mForm;
}

// With the box ticked, OK needs a theme index below the folder: for "/work/skin" the file
// "/work/skin/res/themes/themes.ini" must exist. The folder to choose is therefore the one that
// holds "res", not "res" itself. With the box clear, the path does not matter and OK is enabled.
void CoResourcePathDialog::updateButtonState()
{
    bool ok = true;
    if (mForm->checkBox->isChecked())
        ok = QFile::exists(mForm->lineEdit->text() + QStringLiteral("/res/themes/themes.ini"));
    mForm->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

void CoResourcePathDialog::onButtonClicked()
{
    const QString folder = CoFolderChooser::getExistingDirectory(this, QStringLiteral("외부 리소스 디렉토리"), mForm->lineEdit->text());
    // A cancelled chooser gives an empty string, and the earlier path stays.
    if (!folder.isEmpty())
        mForm->lineEdit->setText(folder);
    updateButtonState();
}

void CoResourcePathDialog::onCheckBoxClicked(bool checked)
{
    mForm->lineEdit->setEnabled(checked);
    mForm->pushButton->setEnabled(checked);
    updateButtonState();
}

void CoResourcePathDialog::onAccepted()
{
    const bool checked = mForm->checkBox->isChecked();
    const QString text = mForm->lineEdit->text().trimmed();
    // Pressing OK without a change ends as Rejected, so that the caller does not rebuild its
    // window for nothing.
    if (checked == mEnabledAtOpen && text == mPathAtOpen) {
        reject();
        return;
    }
    // With the box clear, the running program gets an empty path, while the folder text is still
    // passed on to be saved beside the cleared flag.
    CoResource::setResourcePath(checked ? text : QString());
    CoResource::saveResourcePathConfig(checked, text);
    accept();
}

// Works depth first and carries on after a failure, so the list names each entry that failed, not
// just the first. A folder that cannot be created is listed once itself, and nothing below it is
// tried. Files in target that have no counterpart in source are left alone.
QStringList CoResourcePathDialog::copyTree(const QString &source, const QString &target)
{
    QStringList failed;
    // Hidden entries are asked for because entryInfoList leaves them out otherwise, and they would
    // be missing without being reported. Without NoDotAndDotDot the recursion would enter the
    // folder itself and its parent.
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QString to = target + QDir::separator() + entry.fileName();
        if (entry.isDir()) {
            // mkpath also succeeds for a folder that already exists, so exporting again into the
            // same place works.
            if (!QDir().mkpath(to))
                failed << entry.filePath();
            else
                failed << copyTree(entry.filePath(), to);
            continue;
        }
        // What an earlier export left goes, only while it is the entry found there (a
        // link is removed, never followed); the copy then takes the name only while it
        // is free, read and written by its owner and group and read by others, set on
        // its own descriptor before it has a name. Its folder is reached as every
        // write's is: never through another user's link.
        struct stat st;
        // lstat describes the name itself, even when it is a link, so the identity handed to
        // removeFile is the link's and not its target's. When nothing has the name, lstat fails
        // and there is nothing to remove.
        if (::lstat(QFile::encodeName(to).constData(), &st) == 0)
            FS::removeFile(to, FS::fileIdentity(st));
        FS::CopyOptions options;
        options.mode = 0664;
        if (FS::copyFile(entry.filePath(), to, options) != FS::CopyResult::Done)
            failed << entry.filePath();
    }
    return failed;
}

// Writes into a "res" folder below the chosen one, which is the layout updateButtonState looks
// for: after exporting to "/work/skin", that same folder can be chosen as the external one.
void CoResourcePathDialog::onExportButtonClicked()
{
    const QString folder = CoFolderChooser::getExistingDirectory(this, QStringLiteral("내보내기"), QString());
    if (folder.isEmpty())
        return;
    const QString destination = folder + QDir::separator() + QStringLiteral("res");
    QStringList failed;
    // When even the top folder cannot be made, the resource root stands as the single failure, so
    // the warning below covers this case too.
    if (!QDir().mkpath(destination))
        failed << QStringLiteral(":/res");
    else
        failed = copyTree(QStringLiteral(":/res"), destination);
    if (failed.isEmpty()) {
        CoToast::showMessage(CoToast::centerOfWidget(this), QStringLiteral("내보내기를 완료했습니다."), true, 0);
        return;
    }
    // A partial export is no starting point; say which files are missing.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("내보내기"),
                    QStringLiteral("%1개 파일을 내보내지 못했습니다.").arg(failed.size()), QMessageBox::Ok, this);
    // One source path per line, behind the box's details button, so that a long list does not
    // stretch the message.
    box.setDetailedText(failed.join(QLatin1Char('\n')));
    box.exec();
}

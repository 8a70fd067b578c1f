// Test harness shared by every test executable.
#pragma once

#include <QCheckBox>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#ifndef Q_MOC_RUN
#include <QtTest/QtTest>
#endif
#include <functional>

namespace LvTest {

using Factory = std::function<QObject *()>;

// Registers a test class under the name of its source file without "tst_" and
// ".cpp"; CTest runs each registered class as its own test.
bool registerClass(const char *file, Factory factory);

// A folder that exists for the life of the returned object.
QString newTempDir(QTemporaryDir &holder);

// Writes a fixture file, creating its folders; false when it cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes);
// The whole file, or an empty array when it cannot be read.
QByteArray readFile(const QString &path);
// Beside the content file inside, two links of its folder: in, to inside itself,
// which a listing of the folder takes like the file, and out, to a copy of it in a
// folder beside the content folder, which a listing leaves out. Both are names in
// the folder of inside; false when a copy or a link could not be made.
bool linkInAndOut(const QString &inside, const QString &in, const QString &out);
// The permission bits (0777) of the item itself (a link is not followed), or -1
// when there is none.
int fileMode(const QString &path);

// A well-formed PNG (8-bit RGB) whose header claims width x height pixels over a
// few bytes of pixel data: a file that looks far larger decoded than it is.
QByteArray pngClaiming(int width, int height);

// Loads the program's resource bundle and its texts in the language the program
// would choose, so that messages read as the user sees them; false when the bundle
// cannot be read.
bool loadTexts();

// Source and build roots of the tree under test.
QString sourceDir();
QString binaryDir();

// Pins the widget style and font so that sizes do not depend on the machine.
void pinWidgetLook();

// The descendant of parent with the object name; the test run stops when there is
// none, so that a renamed control fails loudly rather than as a null pointer.
template<typename T> T *child(const QObject *parent, const char *name)
{
    T *object = parent->findChild<T *>(QString::fromLatin1(name));
    if (!object)
        qFatal("no child object named \"%s\"", name);
    return object;
}

// Runs the ffmpeg tool (quiet, overwriting) with the arguments; false when the
// tool is missing or fails.
bool ffmpeg(const QStringList &arguments);
bool hasFfmpeg();

// Collects the warnings (and worse) printed from any thread while it lives; the
// message handler before it comes back afterwards. One at a time.
class WarningCatcher
{
public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList messages() const;

private:
    QtMessageHandler mPrevious;
};

// Narrows the calling thread to count of the cores it may run on (the last ones of
// its set) while it lives, as a container or taskset narrows a process; ok() is false
// where the thread has fewer cores than that.
class NarrowedCores
{
public:
    explicit NarrowedCores(int count);
    ~NarrowedCores();
    NarrowedCores(const NarrowedCores &) = delete;
    NarrowedCores &operator=(const NarrowedCores &) = delete;

    bool ok() const { return mOk; }

private:
    bool mOk = false;
    QByteArray mGiven;
};

// A click on a check box where its box is drawn, as a user clicks it: the
// label's width (its text in the language loaded) does not move it.
void clickCheckBox(QCheckBox *box);

// Lets a running timer fire now, as its own timer event would; false when it does
// not run.
bool fireTimer(QTimer *timer);

// Spins the event loop until pred() holds or the timeout passes.
bool waitFor(const std::function<bool()> &pred, int timeoutMs = 5000);

// The threads of this process that used at least busyMs of processor time within
// the next sampleMs (their ids, from /proc/self/task); the caller's thread sleeps.
QList<int> busyThreads(int sampleMs = 400, int busyMs = 100);
// The descriptors of this process open on the file at path (by /proc/self/fd).
int openDescriptors(const QString &path);

// Caps the size of files this process writes (the soft limit) for the life of the
// object; writes beyond it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(quint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return mSet; }

private:
    quint64 mOldSoft = 0;
    quint64 mOldHard = 0;
    void (*mOldHandler)(int) = nullptr;
    bool mSet = false;
};

// Runs the slot of this test program's class testClass in a child process with the
// environment given (and a home of its own unless it names one in LV_TEST_HOME),
// waits until its output holds mark and kills it there, as a crash would end it.
// False (with a reason in *output) when it ended or did not print mark within
// timeoutMs; *output receives what it printed.
bool killChildAt(const QString &testClass, const QString &slot, const QProcessEnvironment &environment,
                 const QByteArray &mark, QByteArray *output, int timeoutMs = 60000);

// Runs the slot of this test program's class testClass in a child process with this
// process's environment and the variables of added, its output passed through;
// true when it ended within timeoutMs with exit code 0 (all its checks passed).
bool passesInChild(const QString &testClass, const QString &slot, const QProcessEnvironment &added,
                   int timeoutMs = 60000);

// The entries of the file's folder other than the file (hidden ones too), each made
// ageSeconds older first when ageSeconds is above 0, as though written that long ago.
QStringList filesBeside(const QString &path, int ageSeconds = 0);

// The peak resident size of this process from now on: the freed heap goes back to
// the system and the peak starts again here. ok() is false where it cannot be reset,
// and under the address sanitizer, whose shadow and quarantine of freed blocks the
// resident size counts with the program's own.
class PeakMemory
{
public:
    PeakMemory();
    bool ok() const { return mStartKb > 0; }
    // How far the peak has risen above the resident size at the start, in MiB.
    double aboveMb() const;

private:
    qint64 mStartKb = -1;
};

} // namespace LvTest

#define LV_TEST_CLASS(Class)                                                                       \
    static const bool lv_test_registered_##Class =                                                 \
        LvTest::registerClass(__FILE__, [] { return static_cast<QObject *>(new Class); });

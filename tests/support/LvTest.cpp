#include "LvTest.h"

#include "CoLanguage.h"
#include "CoResource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QtEndian>

#include <csignal>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace LvTest {

QMap<QString, Factory> &registry();

bool registerClass(const char *file, Factory factory)
{
    QString name = QFileInfo(QString::fromUtf8(file)).completeBaseName();
    if (name.startsWith(QLatin1String("tst_")))
        name = name.mid(4);
    registry().insert(name, std::move(factory));
    return true;
}

QString newTempDir(QTemporaryDir &holder)
{
    Q_ASSERT(holder.isValid());
    return holder.path();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool linkInAndOut(const QString &inside, const QString &in, const QString &out)
{
    const QString folder = QFileInfo(inside).absolutePath();
    const QString outside = folder + QStringLiteral("-outside/") + out;
    return writeFile(outside, readFile(inside)) && QFile::link(inside, folder + QLatin1Char('/') + in)
        && QFile::link(outside, folder + QLatin1Char('/') + out);
}

int fileMode(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QString binaryDir()
{
    const QString fromEnv = qEnvironmentVariable("LV_BINARY_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Run by hand: the executable lives in <build>/bin.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

bool loadTexts()
{
    if (!CoResource::loadBinaryResource(CoResource::defaultBundlePath()))
        return false;
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    CoLanguage::load();
    return true;
}

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("LV_SOURCE_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QFile cache(binaryDir() + QStringLiteral("/CMakeCache.txt"));
    if (cache.open(QIODevice::ReadOnly)) {
        while (!cache.atEnd()) {
            const QByteArray line = cache.readLine().trimmed();
            if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
                return QString::fromUtf8(line.mid(line.indexOf('=') + 1));
        }
    }
    return QString();
}

void pinWidgetLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void clickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

bool fireTimer(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return false;
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

namespace {

// Processor time of each thread of this process, in clock ticks (user and system,
// fields 14 and 15 of its stat line, counted after the parenthesised name).
QMap<int, qint64> threadTimes()
{
    QMap<int, qint64> times;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            times.insert(task.toInt(), fields.at(11).toLongLong() + fields.at(12).toLongLong());
    }
    return times;
}

} // namespace

QList<int> busyThreads(int sampleMs, int busyMs)
{
    const QMap<int, qint64> before = threadTimes();
    QThread::msleep(ulong(sampleMs));
    const QMap<int, qint64> after = threadTimes();
    const qint64 ticks = sysconf(_SC_CLK_TCK);
    QList<int> busy;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if ((it.value() - before.value(it.key(), 0)) * 1000 >= qint64(busyMs) * ticks)
            busy.append(it.key());
    }
    return busy;
}

int openDescriptors(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            ++count;
    }
    return count;
}

bool waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    }
    return true;
}

FileSizeLimit::FileSizeLimit(quint64 bytes)
{
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    mOldSoft = old.rlim_cur;
    mOldHard = old.rlim_max;
    rlimit limit = old;
    limit.rlim_cur = rlim_t(bytes);
    mSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (mSet) {
        rlimit old{};
        old.rlim_cur = rlim_t(mOldSoft);
        old.rlim_max = rlim_t(mOldHard);
        setrlimit(RLIMIT_FSIZE, &old);
    }
    std::signal(SIGXFSZ, mOldHandler);
}

namespace {
// A PNG chunk: its length, type, data and the CRC of type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray body = type + data;
    quint32 crc = 0xffffffffu;
    for (const char c : body) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    QByteArray out(4, 0), tail(4, 0);
    qToBigEndian(quint32(data.size()), reinterpret_cast<uchar *>(out.data()));
    qToBigEndian(crc, reinterpret_cast<uchar *>(tail.data()));
    return out + body + tail;
}
} // namespace

QByteArray pngClaiming(int width, int height)
{
    QByteArray header(13, 0);
    qToBigEndian(quint32(width), reinterpret_cast<uchar *>(header.data()));
    qToBigEndian(quint32(height), reinterpret_cast<uchar *>(header.data() + 4));
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    // One scanline of zeros (its filter byte and 64 pixels), deflated.
    const QByteArray pixels = qCompress(QByteArray(1 + 3 * 64, 0)).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", pixels) +
           pngChunk("IEND", QByteArray());
}

namespace {
QMutex gCaughtMutex;
QStringList gCaught;

void catchWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QMutexLocker lock(&gCaughtMutex);
    gCaught.append(message);
}
} // namespace

NarrowedCores::NarrowedCores(int count)
{
    cpu_set_t given;
    if (count < 1 || sched_getaffinity(0, sizeof given, &given) != 0 || CPU_COUNT(&given) < count)
        return;
    mGiven = QByteArray(reinterpret_cast<const char *>(&given), int(sizeof given));
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    int left = count;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && left > 0; --cpu)
        if (CPU_ISSET(cpu, &given)) {
            CPU_SET(cpu, &narrow);
            --left;
        }
    mOk = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
}

NarrowedCores::~NarrowedCores()
{
    if (!mGiven.isEmpty())
        sched_setaffinity(0, sizeof(cpu_set_t), reinterpret_cast<const cpu_set_t *>(mGiven.constData()));
}

WarningCatcher::WarningCatcher()
{
    {
        QMutexLocker lock(&gCaughtMutex);
        gCaught.clear();
    }
    mPrevious = qInstallMessageHandler(catchWarning);
}

WarningCatcher::~WarningCatcher()
{
    qInstallMessageHandler(mPrevious);
}

QStringList WarningCatcher::messages() const
{
    QMutexLocker lock(&gCaughtMutex);
    return gCaught;
}

namespace {
// A size in kB of /proc/self/status ("VmRSS:" now, "VmHWM:" the peak); -1 when unreadable.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

PeakMemory::PeakMemory()
{
    if (kAddressSanitizer)
        return;
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly) && reset.write("5") == 1) {
        reset.close();
        mStartKb = statusKb("VmRSS:");
    }
}

double PeakMemory::aboveMb() const
{
    return double(statusKb("VmHWM:") - mStartKb) / 1024.0;
}

bool killChildAt(const QString &testClass, const QString &slot, const QProcessEnvironment &environment,
                 const QByteArray &mark, QByteArray *output, int timeoutMs)
{
    // A child that is killed cannot remove its temporary home: without one given, it
    // gets one that is removed here.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/lv-test-home-XXXXXX"));
    QProcessEnvironment env = environment;
    if (!env.contains(QStringLiteral("LV_TEST_HOME")))
        env.insert(QStringLiteral("LV_TEST_HOME"), home.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testClass, slot});
    output->clear();
    const bool reached = waitFor(
        [&] {
            *output += child.readAll();
            return output->contains(mark) || child.state() == QProcess::NotRunning;
        },
        timeoutMs);
    const bool killed = reached && output->contains(mark) && child.state() == QProcess::Running;
    child.kill();
    child.waitForFinished(10000);
    if (!killed)
        output->prepend("the child ended or never printed \"" + mark + "\":\n");
    return killed;
}

bool passesInChild(const QString &testClass, const QString &slot, const QProcessEnvironment &added, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(added);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {testClass, slot});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(10000);
        return false;
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

QStringList filesBeside(const QString &path, int ageSeconds)
{
    const QFileInfo file(path);
    QStringList names = QDir(file.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
    names.removeAll(file.fileName());
    for (const QString &name : qAsConst(names)) {
        if (ageSeconds <= 0)
            continue;
        const QByteArray beside = QFile::encodeName(file.absolutePath() + QLatin1Char('/') + name);
        struct stat st;
        if (::stat(beside.constData(), &st) == 0) {
            utimbuf times{st.st_atime - ageSeconds, st.st_mtime - ageSeconds};
            ::utime(beside.constData(), &times);
        }
    }
    return names;
}

} // namespace LvTest

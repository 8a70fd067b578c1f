// The ffmpeg tool for fixtures: on its own, so that helper programs can use it
// without the test registry.
#include "LvTest.h"

#include <QProcess>
#include <QStandardPaths>

namespace LvTest {

bool hasFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

bool ffmpeg(const QStringList &arguments)
{
    if (!hasFfmpeg())
        return false;
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-nostdin", "-y"} + arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace LvTest

#include "LvTest.h"

#include "CoSettings.h"
#include "OpenCL.h"

#include <QDir>

// Every OpenCL program shipped under resources/res/shader/: float arithmetic kept
// in the written order (no contraction into fused multiply-adds, as on the CPU
// path), small enough to be read, and building on the machine's OpenCL driver.
class TstProgramFiles : public QObject
{
    Q_OBJECT

    cl_context mContext = nullptr;
    cl_command_queue mQueue = nullptr;
    cl_device_id mDevice = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        CoSettings::setTesting(true);
        cl_platform_id platform = nullptr;
        mContext = OpenCL::CreateContext(-1, &platform);
        QVERIFY2(mContext, "no OpenCL device: install pocl (scripts/deps)");
        mQueue = OpenCL::CreateCommandQueue(mContext, platform, &mDevice, -1, QString());
        QVERIFY(mQueue);
    }
    void cleanupTestCase()
    {
        if (mQueue)
            OpenCL::api().ReleaseCommandQueue(mQueue);
        OpenCL::ReleaseContext(mContext);
    }

    void programs_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(LvTest::sourceDir() + "/resources/res/shader");
        const QStringList files = dir.entryList({"*.cl"}, QDir::Files, QDir::Name);
        QVERIFY(files.contains("colormatrix.cl"));
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << dir.filePath(file);
    }
    void programs()
    {
        QFETCH(QString, path);
        QByteArray text;
        QVERIFY(OpenCL::readProgramFile(path, text));
        QVERIFY(text.startsWith("#pragma OPENCL FP_CONTRACT OFF\n"));
        cl_program program = OpenCL::CreateProgram(mContext, mDevice, text.constData());
        QVERIFY2(program, qPrintable(CoSettings::getLogs()));
        OpenCL::api().ReleaseProgram(program);
    }
};

LV_TEST_CLASS(TstProgramFiles)
#include "tst_programfiles.moc"

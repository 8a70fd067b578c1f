// scripts/editor-order, the check that the folders inside editor/ include one way,
// run on small trees with includes planted in them and on a copy of the real one.
#include "LvTest.h"

#include <QDirIterator>
#include <QProcess>

namespace {

// exitCode stays -1 when the script could not be started, ran past the time limit or crashed. The
// tests expect 0 or 1, so such a run fails them instead of passing for a verdict of the check.
struct Run
{
    int exitCode = -1;
    QString output;
};

// The script comes from the source tree, while root names the tree to check, the folder that holds
// editor/. So the same script judges the planted trees and the real one. Error output is merged
// into output, and a message is found whichever channel it was written to.
Run runCheck(const QString &root)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(LvTest::sourceDir() + "/scripts/editor-order", {root});
    Run run;
    // waitForFinished() is also false when the process did not start. output stays empty on this
    // path.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Keeps the relative paths, since the folder of a file decides what it may include. Stops at the
// first failed write and leaves a partial copy; a folder without matching files gives true.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!LvTest::writeFile(to + "/" + QDir(from).relativeFilePath(path), LvTest::readFile(path)))
            return false;
    }
    return true;
}

} // namespace

class TstEditorOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void includesAgainstTheOrderFail_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("passes");
        QTest::newRow("filter includes kernels") << "filter/Runner.cpp" << "KernelHelp.h" << false;
        QTest::newRow("filter includes a tool") << "filter/Runner.h" << "ToolEngine.h" << false;
        QTest::newRow("kernels include a tool") << "kernels/kernelX.cpp" << "ToolEngine.h" << false;
        QTest::newRow("by path, in angles") << "kernels/kernelX.cpp" << "<adjust/ToolEngine.h>" << false;
        QTest::newRow("kernels include filter") << "kernels/kernelX.cpp" << "FrameworkPart.h" << true;
        QTest::newRow("a tool includes kernels") << "adjust/ToolEngine.cpp" << "KernelHelp.h" << true;
        QTest::newRow("the canvas includes the tool framework") << "canvas/Picture.cpp" << "PanelBase.h" << false;
        QTest::newRow("the tool framework includes the tab") << "tool/PanelBase.cpp" << "EditorArea.h" << false;
        QTest::newRow("a tool includes the tool framework") << "geometry/Lens.cpp" << "PanelBase.h" << true;
        QTest::newRow("a tool includes the tab") << "adjust/ToolEngine.cpp" << "EditorArea.h" << false;
        QTest::newRow("a tool folder includes one below") << "adjust/ToolEngine.cpp" << "Lens.h" << true;
        QTest::newRow("a tool folder includes one above") << "geometry/Lens.cpp" << "ToolEngine.h" << false;
        // Gradient.h is refused to decoration/ here but allowed to light/ in the next row, and the
        // row after that shows that gradient/ may not include light/ in return.
        QTest::newRow("peers include each other") << "decoration/Frame.cpp" << "Gradient.h" << false;
        QTest::newRow("light elements paint gradient presets") << "light/Flare.cpp" << "Gradient.h" << true;
        QTest::newRow("the gradient engine includes light") << "gradient/Gradient.cpp" << "Flare.h" << false;
        QTest::newRow("the tab includes a tool") << "tab/EditorArea.cpp" << "ToolEngine.h" << true;
        // kernels/ may include this same header, so the failure comes from the folder newtool/ and
        // not from what is included.
        QTest::newRow("a folder without a rank") << "newtool/Thing.cpp" << "FrameworkPart.h" << false;
        // CoSettings.h is not among the headers planted below, so it belongs to no folder of
        // editor/ and the check lets it through.
        QTest::newRow("a header from outside editor") << "filter/Runner.cpp" << "CoSettings.h" << true;
    }

    void includesAgainstTheOrderFail()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, passes);
        QTemporaryDir holder;
        const QString root = LvTest::newTempDir(holder);
        // The headers are written before the file under test: the row for filter/Runner.h replaces
        // the one planted here, and in the other order its include would be lost. No header name
        // occurs in two folders, so a bare name points to one folder.
        for (const char *header : {"filter/FrameworkPart.h", "filter/Runner.h", "kernels/KernelHelp.h",
                                   "canvas/Picture.h", "tool/PanelBase.h", "gradient/Gradient.h", "light/Flare.h",
                                   "geometry/Lens.h", "adjust/ToolEngine.h", "tab/EditorArea.h"})
            QVERIFY(LvTest::writeFile(root + "/editor/" + header, "#pragma once\n"));
        // KernelHelp.h becomes "KernelHelp.h" in quotes, while <adjust/ToolEngine.h> is kept as it
        // stands.
        const QString line = include.startsWith('<') ? include : '"' + include + '"';
        QVERIFY(LvTest::writeFile(root + "/editor/" + file, "// a file\n\n#include " + line.toUtf8() + "\n"));

        const Run run = runCheck(root);
        QCOMPARE(run.exitCode, passes ? 0 : 1);
        // A folder without a rank is reported by its own message, which names the folder and not a
        // line.
        if (!passes && !file.startsWith("newtool/"))
            QVERIFY2(run.output.contains("editor/" + file + ":3:"), qPrintable(run.output));
        if (file.startsWith("newtool/"))
            QVERIFY2(run.output.contains("editor/newtool/ has no rank"), qPrintable(run.output));
    }

    // The tree as it stands passes; the same tree with one file of a lower folder
    // naming a header of a higher one again fails, at that line.
    void plantedIncludeInTheRealTreeFails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the scale worker names a tool's worker")
            << "filter/FilterScaleWorker.cpp" << "FilterSharpenWorker.h"
            << "editor/filter/FilterScaleWorker.cpp:1: editor/filter/ includes FilterSharpenWorker.h of editor/adjust/";
        QTest::newRow("the tool framework names the tab")
            << "tool/EditorPropertyWidget.cpp" << "EditorArea.h"
            << "editor/tool/EditorPropertyWidget.cpp:1: editor/tool/ includes EditorArea.h of editor/tab/";
        QTest::newRow("a geometric tool names an adjustment tool")
            << "geometry/EditorPropertyLensfun.cpp" << "EditorPropertyCurve.h"
            << "editor/geometry/EditorPropertyLensfun.cpp:1: editor/geometry/ includes EditorPropertyCurve.h of "
               "editor/adjust/";
    }

    void plantedIncludeInTheRealTreeFails()
    {
        QFETCH(QString, file);
        QFETCH(QString, header);
        QFETCH(QString, expected);
        // The real tree is checked where it stands, before anything is copied.
        QCOMPARE(runCheck(LvTest::sourceDir()).exitCode, 0);

        QTemporaryDir holder;
        const QString root = LvTest::newTempDir(holder);
        QVERIFY(copyTree(LvTest::sourceDir() + "/editor", root + "/editor"));
        // The untouched copy has to pass too. Otherwise the exit code 1 below could come from the
        // copying, for instance from headers left out, and not from the planted include.
        QCOMPARE(runCheck(root).exitCode, 0);
        const QString planted = root + "/editor/" + file;
        const QByteArray text = LvTest::readFile(planted);
        // An empty text would mean that the file named in the row is not in the copy, and the
        // include would then be planted in a new file.
        QVERIFY(!text.isEmpty());
        QVERIFY(LvTest::writeFile(planted, "#include \"" + header.toUtf8() + "\"\n" + text));

        const Run run = runCheck(root);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(expected), qPrintable(run.output));
    }
};

LV_TEST_CLASS(TstEditorOrder)
#include "tst_editororder.moc"

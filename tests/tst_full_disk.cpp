// Writers on a full disk: a write that fails never replaces the earlier file, and the command
// fails with the cause. The output folder is a small tmpfs filled to the last byte.

#include "cli_run.h"
#include "full_disk.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Fixtures = QStringLiteral(LUMETTA_TEST_DATA "/import/");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT
private slots:
    // Small outputs: QSaveFile keeps them in its buffer until the commit, whose flush is where
    // the disk refuses them.
    void cliOutputKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        const QString addresses = Fixtures + QStringLiteral("cp932.csv");
        QTest::newRow("import --json") << QStringList {QStringLiteral("import"), addresses, QStringLiteral("--json")}
                                       << QStringLiteral("list.json");
        QTest::newRow("import --json to CSV") << QStringList {QStringLiteral("import"), addresses,
            QStringLiteral("--json")} << QStringLiteral("list.csv");
        QTest::newRow("render --out") << QStringList {QStringLiteral("render"), QStringLiteral("--style"),
            QStringLiteral("A4 ラベル 12面"), addresses, QStringLiteral("--out")}
                                      << QStringLiteral("labels.pdf");
    }
    void cliOutputKeepsTheEarlierFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const QString appDir = dir.filePath(QStringLiteral("app"));
        const QString outDir = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(appDir);
        QDir().mkpath(outDir);
        const QString out = outDir + u'/' + output;
        const QStringList command = args + QStringList {out, QStringLiteral("--db"), appDir};

        const CliRun first = RunCli(command, WithoutAppDir());
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        const QByteArray before = readAll(out);
        QVERIFY(!before.isEmpty());

        FullDisk disk(outDir);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        QVERIFY(disk.fill());
        const CliRun full = RunCli(command, WithoutAppDir());
        QCOMPARE(full.exitCode, 2);
        QVERIFY2(full.err.contains(QStringLiteral("ディスクの空きが足りません")), qPrintable(full.err));
        QVERIFY2(full.err.contains(QStringLiteral("元のファイルはそのまま残っています")), qPrintable(full.err));
        QVERIFY2(!full.err.contains(QStringLiteral("written:")), qPrintable(full.err));
        QCOMPARE(readAll(out), before);
        // No copy is left behind beside it.
        QCOMPARE(QDir(outDir).entryList(QDir::Files), QStringList {output});
    }

    // The list on standard output: the shell made the file, the command must still fail.
    void importToStandardOutputFails()
    {
        QTemporaryDir dir;
        const QString appDir = dir.filePath(QStringLiteral("app"));
        const QString outDir = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(appDir);
        QDir().mkpath(outDir);
        FullDisk disk(outDir);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        QVERIFY(disk.fill());
        QProcess process;
        process.setProcessEnvironment(WithoutAppDir().env);
        process.setStandardOutputFile(outDir + QStringLiteral("/list.json"));
        process.start(QStringLiteral(LUMETTA_CLI),
            {QStringLiteral("import"), Fixtures + QStringLiteral("cp932.csv"), QStringLiteral("--db"), appDir});
        QVERIFY(process.waitForFinished(300000));
        QCOMPARE(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("ディスクの空きが足りません")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_full_disk.moc"

// lumetta-cli update-check: the own and the published version, with the exit status telling
// whether a newer version is published.

#include "cli_run.h"
#include "common/platform.h"

#include "loopback_http_server.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs lumetta-cli while this program's event loop keeps serving (the loopback server lives here).
CliRun runCli(const QStringList &args, const QString &appDir)
{
    // The child process gets the fresh temporary folder as its app directory through
    // LUMETTA_APPDIR, so no download page is configured there unless the arguments give one.
    CliOptions options;
    options.env.insert(QStringLiteral("LUMETTA_APPDIR"), appDir);
    return RunCli(args, options);
}

} // namespace

class TestUpdateCheckCli : public QObject
{
    Q_OBJECT
private slots:
    // Each row sets the page body and whether the host root answers, and gives the exit code and
    // the published version expected: 10 when a newer version is published, 0 when it is the same
    // or older, 2 when no version can be found or the host does not answer.
    void exitStatusTellsWhetherANewerVersionIsPublished_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("hostAnswers");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("published");
        auto page = [](const QByteArray &version) -> QByteArray {
            return "<h1>MivaneLumetta<span class=\"version\">" + version + "</span></h1>";
        };
        QTest::newRow("newer") << page("5.10.0.001") << true << 10 << QStringLiteral("5.10.0.001");
        // Built from the running program's own version, so this row compares equal whatever that
        // version is.
        QTest::newRow("same") << page(ProgramVersionText().toUtf8()) << true << 0 << ProgramVersionText();
        QTest::newRow("older") << page("5.2.0.999") << true << 0 << QStringLiteral("5.2.0.999");
        QTest::newRow("no markers") << QByteArray("<h1>MivaneLumetta</h1>") << true << 2 << QString();
        QTest::newRow("host does not answer") << page("5.10.0.001") << false << 2 << QString();
    }
    void exitStatusTellsWhetherANewerVersionIsPublished()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, hostAnswers);
        QFETCH(int, exitCode);
        QFETCH(QString, published);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.routes["/lumetta/download"].body = page;
        // Without a route for "/", the reachability test fails, and the page itself is never
        // fetched even though its route exists.
        if (hostAnswers)
            server.routes["/"].body = "ok";
        QTemporaryDir appDir;
        const CliRun run = runCli({QStringLiteral("update-check"), QStringLiteral("--page"),
                                      server.baseUrl() + QStringLiteral("/lumetta/download")},
            appDir.path());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.lines().contains(QStringLiteral("own: ") + ProgramVersionText()));
        // A "published:" line is printed only when a version was found, so rows with an empty
        // expected version require that no such line appears.
        QCOMPARE(run.lines().contains(QStringLiteral("published: ") + published), !published.isEmpty());
        // The reachability test asked the page's host.
        QCOMPARE(server.requests.value(0), QByteArray("HEAD /"));
        // The page is fetched only after the host has answered the HEAD request.
        QCOMPARE(server.requests.contains("GET /lumetta/download"), hostAnswers);
    }

    void withoutAPageThereIsNothingToCheck()
    {
        QTemporaryDir appDir;
        // The app folder is empty and no --page is given, so there is no page to ask; exit status
        // 2 matches the rows where no version could be found.
        const CliRun run = runCli({QStringLiteral("update-check")}, appDir.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("no download page is configured")));
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheckCli)
#include "tst_update_check_cli.moc"

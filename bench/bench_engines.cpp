// lumetta-cli on both engines: import of 100,000 addresses, and render of 10,000 of them onto
// the starter label sheet with the style read from the database, once with the program folder's
// SQLite file and once on PostgreSQL (--pg), best of RUNS (default 2). The PostgreSQL runs need
// a cluster named by LUMETTA_TEST_PG (tools/bench starts a throwaway one); the target is the
// server within 20 % of the file.
// usage: bench_engines [RUNS]

#include "../tests/pg_cluster.h"
#include "common/dialogs.h"
#include "datamodule/atena_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <random>

namespace {

// Passed as --style to every render. It must name a style that the program's database holds.
const QString LabelStyle = QStringLiteral("A4 ラベル 12面");

// One row of the program's zip-code table. addressList writes zip as its first three characters, a
// hyphen and the rest.
struct Town
{
    QString zip, prefecture, municipality, machi;
};

// Starts the program once in appDir (the schema made, the zip tables filled) and returns towns
// of its address table for the generated list.
QList<Town> prepare(const QString &appDir, const DatabaseSettings *server, QString *error)
{
    // Points TAtenaDB at appDir only while this call runs. The variable is unset afterwards, and
    // run also strips it from the children's environment.
    qputenv("LUMETTA_APPDIR", appDir.toLocal8Bit());
    // Scripted dialogs collect the program's messages instead of asking the user, and those
    // messages become the error text.
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    QList<Town> towns;
    {
        TAtenaDB atena;
        // Without server settings, the database is the SQLite file in appDir.
        if (server)
            atena.UseDatabaseSettings(*server);
        if (atena.StartUp()) {
            QSqlQuery query = atena.db().select(
                QStringLiteral("Select ZipCode, Prefectures, Municipalities, Machi From PostZipCode Order By ZipCode"));
            int n = 0;
            // Keeps the first row and every 37th after it in zip order. For example, 3700 rows
            // give 100 towns.
            while (query.next()) {
                // Every 37th row: towns from the whole country.
                if (n++ % 37 == 0)
                    towns.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                        query.value(3).toString()});
            }
        }
        *error = dialogs.messages().join(u' ');
    }
    SetAppDialogs(nullptr);
    qunsetenv("LUMETTA_APPDIR");
    return towns;
}

QByteArray addressList(const QList<Town> &towns, int count)
{
    // The fixed seed with the same calls per row makes the 10,000 list repeat the first 10,000
    // rows of the larger one, given the same towns.
    std::mt19937 rng(20261213);
    // Uniform in 0 to n-1, so n must be at least 1. main refuses an empty town list before calling
    // this.
    auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList families = {QStringLiteral("山田"), QStringLiteral("鈴木"), QStringLiteral("髙橋"),
        QStringLiteral("佐藤"), QStringLiteral("渡邊"), QStringLiteral("伊藤")};
    const QStringList givens = {QStringLiteral("太郎"), QStringLiteral("花子"), QStringLiteral("一郎"),
        QStringLiteral("美智子"), QStringLiteral("健")};
    QString text = QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n");
    // Reserves about 80 characters per row.
    text.reserve(count * 80);
    for (int n = 1; n <= count; ++n) {
        const Town &town = towns.at(below(int(towns.size())));
        QString machi = town.machi;
        // Drops the table's catch-all note from the town name.
        machi.remove(QStringLiteral("（その他）"));
        // Each row holds the line number, a family name, an ideographic space and a given name,
        // the hyphenated zip, and the address with numbers 1–9, 1–30 and 1–40. Half of the rows
        // add a room 101–900.
        text += QString::number(n) + u',' + families.at(below(int(families.size()))) + u'　'
            + givens.at(below(int(givens.size()))) + u',' + town.zip.left(3) + u'-' + town.zip.mid(3) + u','
            + town.prefecture + town.municipality + machi + QString::number(below(9) + 1) + u'-'
            + QString::number(below(30) + 1) + u'-' + QString::number(below(40) + 1) + u','
            + (below(2) ? QStringLiteral("郵便ビル") + QString::number(below(800) + 101) + QStringLiteral("号室")
                        : QString())
            + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

struct Timing
{
    // Stays -1 until a pass succeeds.
    qint64 bestMs = -1;
    QString error;
};

Timing run(const QStringList &args, int runs)
{
    Timing timing;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so that a value from the caller's environment cannot choose the folder. The --db
    // option in args does that.
    env.remove(QStringLiteral("LUMETTA_APPDIR"));
    for (int pass = 0; pass < runs; ++pass) {
        QProcess cli;
        cli.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        cli.start(QStringLiteral(LUMETTA_CLI), args);
        // Waits without a timeout. Output is read only after the process ends.
        cli.waitForFinished(-1);
        const qint64 ms = timer.elapsed();
        // The first failing pass ends the loop with its stderr text, and main stops on it.
        if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
            timing.error = QString::fromUtf8(cli.readAllStandardError()).trimmed();
            return timing;
        }
        // Keeps the fastest pass. The first success sets it, and later passes keep the minimum.
        timing.bestMs = timing.bestMs < 0 ? ms : qMin(timing.bestMs, ms);
    }
    return timing;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // A non-numeric argument gives 0, which is raised to 1.
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 2;
    if (!PgTestDatabase::requested()) {
        out << "no PostgreSQL cluster: set LUMETTA_TEST_PG (tools/bench starts one)" << Qt::endl;
        return 2;
    }
    PgTestDatabase server;
    if (!server.isReady()) {
        out << "no database on the cluster: " << server.error() << Qt::endl;
        return 2;
    }
    const DatabaseSettings &s = server.settings();
    // Built only from host, port, database name and user of the test cluster's settings.
    const QString pg
        = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(s.host).arg(s.port).arg(s.databaseName, s.user);

    QTemporaryDir dir;
    const QString liteDir = dir.filePath(QStringLiteral("sqlite")), serverDir = dir.filePath(QStringLiteral("server"));
    QDir().mkpath(liteDir);
    QDir().mkpath(serverDir);
    QString error;
    const QList<Town> towns = prepare(liteDir, nullptr, &error);
    // The server folder is prepared for its schema and zip tables, and its towns are discarded. A
    // second failure overwrites the first error text.
    if (towns.isEmpty() || prepare(serverDir, &s, &error).isEmpty()) {
        out << "cannot start the program: " << error << Qt::endl;
        return 2;
    }
    const QString bigList = dir.filePath(QStringLiteral("100000.csv")),
                  smallList = dir.filePath(QStringLiteral("10000.csv"));
    // Both lists come from the SQLite towns, so both engines read identical files.
    for (const auto &[path, count] : {std::pair {bigList, 100000}, std::pair {smallList, 10000}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(addressList(towns, count)) < 0) {
            out << "cannot write " << path << Qt::endl;
            return 2;
        }
    }

    struct Engine
    {
        const char *name;
        QStringList args;
    };
    const Engine engines[] = {{"SQLite    ", {QStringLiteral("--db"), liteDir}},
        {"PostgreSQL", {QStringLiteral("--db"), serverDir, QStringLiteral("--pg"), pg}}};
    // Indexed by engine (0 SQLite, 1 PostgreSQL), then by task (0 import, 1 render).
    qint64 figures[2][2] = {{-1, -1}, {-1, -1}};
    for (int e = 0; e < 2; ++e) {
        // Every import pass writes its JSON to the same out.json, replacing the previous file.
        const Timing import = run(QStringList {QStringLiteral("import"), bigList, QStringLiteral("--json"),
                                      dir.filePath(QStringLiteral("out.json"))}
                + engines[e].args,
            runs);
        const Timing render = run(QStringList {QStringLiteral("render"), QStringLiteral("--style"), LabelStyle,
                                      QStringLiteral("--out"), dir.filePath(QStringLiteral("labels.pdf")), smallList}
                + engines[e].args,
            runs);
        // Stops at the first task that reported an error, before any figures are stored.
        for (const Timing &t : {import, render}) {
            if (!t.error.isEmpty()) {
                out << engines[e].name << ": lumetta-cli failed: " << t.error << Qt::endl;
                return 1;
            }
        }
        figures[e][0] = import.bestMs;
        figures[e][1] = render.bestMs;
        out << engines[e].name << "  import 100,000 addresses: " << import.bestMs
            << " ms   render 10,000 labels: " << render.bestMs << " ms\n";
    }
    // PostgreSQL time as a percentage of the SQLite time, with the divisor at least 1 ms. For
    // example, 1150 ms against 1000 ms prints 115.
    auto ratio = [&](int k) { return QString::number(100.0 * figures[1][k] / qMax<qint64>(1, figures[0][k]), 'f', 0); };
    out << "PostgreSQL against SQLite: import " << ratio(0) << " %, render " << ratio(1)
        << " % (target: at most 120 %; best of " << runs << " runs)" << Qt::endl;
    return 0;
}

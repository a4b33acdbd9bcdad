// Refresh of both zip-code tables from the archives shipped with the program: the archives read,
// the lists parsed and the rows committed (save tables included), in a new database. Prints the
// wall and CPU time of each table and of both, best of RUNS (default 3); the CPU time is the
// figure on one core when other programs share the machine. With LUMETTA_TEST_PG naming a
// PostgreSQL cluster (tools/bench starts a throwaway one), the same on a database there.
// usage: bench_zip_refresh [RUNS]

#include "../tests/pg_cluster.h"
#include "common/app_paths.h"
#include "data/database.h"
#include "data/schema.h"
#include "postal/zip_table_refresh.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <time.h>

namespace {

qint64 threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Refreshes both tables RUNS times in the open database and prints the best figures.
int measure(Database &db, const char *engine, int runs, QTextStream &out)
{
    qint64 best[2] = {-1, -1};
    qint64 bestCpu[2] = {-1, -1};
    int rows[2] = {0, 0};
    for (int run = 0; run < runs; ++run) {
        for (const ZipTableKind kind : AllZipTableKinds) {
            const QString path = ShippedZipArchivePath(kind);
            if (path.isEmpty()) {
                out << ZipTableSpecOf(kind).archiveName << " not found in " << ShippedZipArchiveFolders().join(u' ')
                    << Qt::endl;
                return 2;
            }
            QElapsedTimer timer;
            timer.start();
            const qint64 cpuStart = threadCpuMs();
            const ZipRefreshResult result = RefreshZipTableFromFile(db, kind, path);
            const qint64 ms = timer.elapsed();
            const qint64 cpu = threadCpuMs() - cpuStart;
            if (!result) {
                out << "refresh failed: " << result.error << Qt::endl;
                return 1;
            }
            const int k = kind == ZipTableKind::Address ? 0 : 1;
            rows[k] = result.count;
            best[k] = best[k] < 0 ? ms : qMin(best[k], ms);
            bestCpu[k] = bestCpu[k] < 0 ? cpu : qMin(bestCpu[k], cpu);
        }
    }
    out << engine << ":\n"
        << "  PostZipCode:     " << rows[0] << " rows in " << best[0] << " ms (CPU " << bestCpu[0] << " ms)\n"
        << "  JigyosyoZipCode: " << rows[1] << " rows in " << best[1] << " ms (CPU " << bestCpu[1] << " ms)\n"
        << "  both tables:     " << best[0] + best[1] << " ms (CPU " << bestCpu[0] + bestCpu[1]
        << " ms; target: under 2000 ms; best of " << runs << " runs)" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir dir;
    QString error;
    {
        Database db(QStringLiteral("bench-zip"));
        if (!db.createSqlite(dir.filePath(QStringLiteral("AtenaData.db"))) || !CreateDatabaseFromSchema(db, &error)) {
            out << "cannot create the database: " << error << db.lastError() << Qt::endl;
            return 2;
        }
        if (const int status = measure(db, "SQLite", runs, out))
            return status;
    }
    // The same on the PostgreSQL cluster named by LUMETTA_TEST_PG (tools/bench starts one).
    if (!PgTestDatabase::requested())
        return 0;
    PgTestDatabase server;
    Database db(QStringLiteral("bench-zip-server"));
    if (!server.isReady() || !db.openPostgres(server.settings()) || !CreateDatabaseFromSchema(db, &error)) {
        out << "cannot create the database on the server: " << server.error() << error << db.lastError() << Qt::endl;
        return 2;
    }
    return measure(db, "PostgreSQL", runs, out);
}

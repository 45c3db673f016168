#include "server/store/PostgresScoreStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "server/store/PostgresSql.h"
#include "server/store/PostgresVerificationJobs.h"

namespace volandra::server {

namespace {

constexpr std::size_t kMaxBatch = 4096;
// Fenwick index of a score: 1 .. 2^32, in score order.
constexpr std::int64_t kTreeSize = std::int64_t{1} << 32;

std::int64_t treeIndex(std::int32_t score) {
    return static_cast<std::int64_t>(score) + (std::int64_t{1} << 31) + 1;
}

using postgres::arrayLiteral;
using postgres::execute;
using postgres::prepare;
using postgres::Result;
using postgres::rollback;
using postgres::run;

/// A PostgreSQL text-array literal: every element quoted, with its quotes and backslashes
/// escaped, so that any name (commas, braces, quotes, "NULL") arrives as written.
std::string textArrayLiteral(const std::vector<const std::string*>& values) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.push_back(',');
        text.push_back('"');
        for (const char c : *values[i]) {
            if (c == '"' || c == '\\')
                text.push_back('\\');
            text.push_back(c);
        }
        text.push_back('"');
    }
    return text + "}";
}

/// Count-tree deltas of one transaction, ordered so that every transaction locks rows in the
/// same order (no deadlock between servers).
using TreeDeltas = std::map<std::pair<int, std::int64_t>, std::int64_t>;

/// The count trees: one per difficulty over every score (its id the difficulty), and one per
/// difficulty over the verified scores alone (3 + the difficulty); score_count_tree's
/// "difficulty" column holds the tree's id.
int verifiedTree(int difficulty) {
    return 3 + difficulty;
}

void addToTree(TreeDeltas& deltas, int tree, std::int32_t score, std::int64_t delta) {
    for (std::int64_t i = treeIndex(score); i <= kTreeSize; i += i & -i)
        deltas[{tree, i}] += delta;
}

/// Counts a stored row in the trees that rank it.
void addRowToTrees(TreeDeltas& deltas, const ScoreEntry& entry, std::int64_t delta) {
    addToTree(deltas, entry.difficulty, entry.score, delta);
    if (entry.verified)
        addToTree(deltas, verifiedTree(entry.difficulty), entry.score, delta);
}

std::string booleanArrayLiteral(const std::vector<bool>& values) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.push_back(',');
        text.push_back(values[i] ? 't' : 'f');
    }
    return text + "}";
}

void applyTree(PGconn* connection, const TreeDeltas& deltas) {
    std::map<int, std::pair<std::vector<std::int64_t>, std::vector<std::int64_t>>> byDifficulty;
    for (const auto& [key, delta] : deltas) {
        byDifficulty[key.first].first.push_back(key.second);
        byDifficulty[key.first].second.push_back(delta);
    }
    for (const auto& [difficulty, nodes] : byDifficulty) {
        run(connection, "count_tree_add",
            {std::to_string(difficulty), arrayLiteral(nodes.first), arrayLiteral(nodes.second)},
            PGRES_COMMAND_OK);
    }
}

void prepareStatements(PGconn* connection) {
    PostgresVerificationJobs::prepareStatements(connection);
    // One statement stores a whole group of adds, in the order given, so their ids increase
    // in that order.
    prepare(connection, "insert_scores",
            "INSERT INTO scores (difficulty, name, score, verified, sent_from)"
            " SELECT d, n, s, v, f FROM unnest($1::smallint[], $2::text[], $3::integer[],"
            "  $4::boolean[], $5::text[]) WITH ORDINALITY AS t(d, n, s, v, f, i)"
            " ORDER BY i RETURNING id");
    // The newest plain add of the same score, name and sender within $5 seconds.
    prepare(connection, "mark_verified",
            "UPDATE scores SET verified = true WHERE id = (SELECT id FROM scores"
            " WHERE NOT verified AND difficulty = $1 AND name = $2 AND score = $3"
            " AND sent_from = $4 AND sent_from <> ''"
            " AND stored_at >= now() - make_interval(secs => $5)"
            " ORDER BY id DESC LIMIT 1 FOR UPDATE) RETURNING id");
    prepare(connection, "count_tree_add",
            "INSERT INTO score_count_tree (difficulty, node, n)"
            " SELECT $1::smallint, node, n FROM unnest($2::bigint[], $3::bigint[]) AS t(node, n)"
            " ON CONFLICT (difficulty, node) DO UPDATE SET n = score_count_tree.n + EXCLUDED.n");
    prepare(
        connection, "count_tree_read",
        "SELECT node, n FROM score_count_tree WHERE difficulty = $1 AND node = ANY($2::bigint[])");
    prepare(connection, "top_scores",
            "SELECT id, name, score FROM scores WHERE difficulty = $1"
            " ORDER BY score DESC, id ASC LIMIT $2");
    prepare(connection, "top_verified_scores",
            "SELECT id, name, score FROM scores WHERE difficulty = $1 AND verified"
            " ORDER BY score DESC, id ASC LIMIT $2");
    prepare(connection, "all_scores",
            "SELECT id, difficulty, name, score, verified, sent_from FROM scores ORDER BY id");
    prepare(connection, "delete_score",
            "DELETE FROM scores WHERE id = $1 RETURNING difficulty, score, verified");
    prepare(connection, "rename_score", "UPDATE scores SET name = $2 WHERE id = $1");
    // The nodes on the update path of Fenwick index i are, for each level k from 0 to 32, the
    // node j = ceil(i / 2^k) * 2^k when j / 2^k is odd: the nodes whose range (j - 2^k, j]
    // holds i. Summing the histogram of the scores over those nodes rebuilds the whole tree.
    // $1 is the tree, $2 its difficulty, $3 whether it counts the verified scores alone.
    prepare(connection, "rebuild_tree",
            "INSERT INTO score_count_tree (difficulty, node, n)"
            " SELECT $1::smallint, node, sum(c)::bigint FROM ("
            "  SELECT (((h.score::bigint + 2147483649 + (1::bigint << k) - 1) >> k) << k) AS node,"
            "         k, h.c"
            "  FROM (SELECT score, count(*) AS c FROM scores"
            "        WHERE difficulty = $2 AND (verified OR NOT $3::boolean) GROUP BY score)"
            "       AS h CROSS JOIN generate_series(0, 32) AS k) AS paths"
            " WHERE ((node >> k) & 1) = 1 GROUP BY node");
    prepare(connection, "clear_tree", "DELETE FROM score_count_tree WHERE difficulty = $1");
    // The same sums as rebuild_tree, compared node by node with what is stored: a score
    // deleted and another inserted by hand leave the total right and the ranks wrong.
    prepare(connection, "tree_differs",
            "WITH expected AS ("
            "  SELECT node, sum(c)::bigint AS n FROM ("
            "   SELECT (((h.score::bigint + 2147483649 + (1::bigint << k) - 1) >> k) << k) AS node,"
            "          k, h.c"
            "   FROM (SELECT score, count(*) AS c FROM scores"
            "         WHERE difficulty = $2 AND (verified OR NOT $3::boolean)"
            "         GROUP BY score) AS h CROSS JOIN generate_series(0, 32) AS k) AS paths"
            "  WHERE ((node >> k) & 1) = 1 GROUP BY node),"
            " stored AS (SELECT node, n FROM score_count_tree WHERE difficulty = $1 AND n <> 0)"
            " SELECT EXISTS (SELECT 1 FROM expected FULL JOIN stored USING (node)"
            "                WHERE expected.n IS DISTINCT FROM stored.n)");
}

/// Reconnects a connection that is no longer usable and prepares its statements again; throws
/// when the database cannot be reached.
void reopen(PGconn* connection) {
    PQreset(connection);
    if (PQstatus(connection) != CONNECTION_OK) {
        throw std::runtime_error(std::string("cannot reconnect to PostgreSQL: ") +
                                 PQerrorMessage(connection));
    }
    prepareStatements(connection);
}

/// Creates the schema and makes the count tree agree with the scores, under a lock so that
/// servers starting together do it once.
void prepareDatabase(PGconn* connection) {
    execute(connection, "BEGIN");
    try {
        execute(connection, "SELECT pg_advisory_xact_lock(7305011)");
        execute(connection,
                "CREATE TABLE IF NOT EXISTS scores ("
                " id BIGSERIAL PRIMARY KEY,"
                " difficulty SMALLINT NOT NULL CHECK (difficulty BETWEEN 0 AND 2),"
                " name TEXT NOT NULL,"
                " score INTEGER NOT NULL,"
                " stored_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        // A database made before verified scores gains their columns in place, every row
        // unverified (a constant default: no rewrite of the table).
        execute(
            connection,
            "ALTER TABLE scores ADD COLUMN IF NOT EXISTS verified BOOLEAN NOT NULL DEFAULT false");
        execute(connection,
                "ALTER TABLE scores ADD COLUMN IF NOT EXISTS sent_from TEXT NOT NULL DEFAULT ''");
        execute(connection,
                "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (difficulty, score DESC, id)");
        execute(connection,
                "CREATE INDEX IF NOT EXISTS scores_verified_by_rank"
                " ON scores (difficulty, score DESC, id) WHERE verified");
        execute(connection,
                "CREATE INDEX IF NOT EXISTS scores_unverified ON scores (name, score, difficulty)"
                " WHERE NOT verified");
        execute(connection,
                "CREATE TABLE IF NOT EXISTS score_count_tree ("
                " difficulty SMALLINT NOT NULL, node BIGINT NOT NULL, n BIGINT NOT NULL,"
                " PRIMARY KEY (difficulty, node))");
        PostgresVerificationJobs::createTables(connection);
        prepareStatements(connection);
        for (int tree = 0; tree < 6; ++tree) {
            const std::vector<std::string> which{std::to_string(tree), std::to_string(tree % 3),
                                                 tree >= 3 ? "true" : "false"};
            const auto differs = run(connection, "tree_differs", which);
            if (std::string_view(PQgetvalue(differs.get(), 0, 0)) != "t")
                continue;
            // Scores written by other means (an import, an older server, one from before
            // verified scores): count them afresh, in the database, where a million scores are
            // a few seconds of work.
            run(connection, "clear_tree", {which[0]}, PGRES_COMMAND_OK);
            run(connection, "rebuild_tree", which, PGRES_COMMAND_OK);
        }
        execute(connection, "COMMIT");
    } catch (...) {
        rollback(connection);
        throw;
    }
}

}  // namespace

void PostgresScoreStore::prepareTables(PGconn* connection) {
    prepareDatabase(connection);
}

void PostgresScoreStore::prepareConnection(PGconn* connection) {
    prepareStatements(connection);
}

std::int64_t PostgresScoreStore::storeInTransaction(PGconn* connection, const ScoreEntry& entry) {
    TreeDeltas deltas;
    if (entry.verified && !entry.from.empty()) {
        const auto marked =
            run(connection, "mark_verified",
                {std::to_string(entry.difficulty), entry.name, std::to_string(entry.score),
                 entry.from, std::to_string(kMarkVerifiedWithinSeconds)});
        if (PQntuples(marked.get()) == 1) {
            addToTree(deltas, verifiedTree(entry.difficulty), entry.score, 1);
            applyTree(connection, deltas);
            return std::stoll(PQgetvalue(marked.get(), 0, 0));
        }
    }
    const std::string name = entry.name, from = entry.from;
    const auto inserted = run(
        connection, "insert_scores",
        {arrayLiteral({entry.difficulty}), textArrayLiteral({&name}), arrayLiteral({entry.score}),
         booleanArrayLiteral({entry.verified}), textArrayLiteral({&from})});
    if (PQntuples(inserted.get()) != 1)
        throw std::runtime_error("PostgreSQL stored a different number of scores");
    addRowToTrees(deltas, entry, 1);
    applyTree(connection, deltas);
    return std::stoll(PQgetvalue(inserted.get(), 0, 0));
}

/// A reader connection borrowed from the pool for one query, returned on scope exit.
class PostgresScoreStore::Lease {
  public:
    explicit Lease(PostgresScoreStore& store) : store_(store) {
        std::unique_lock lock(store_.poolMutex_);
        store_.poolFree_.wait(lock, [&] { return !store_.idle_.empty(); });
        connection_ = store_.idle_.back();
        store_.idle_.pop_back();
        lock.unlock();
        if (PQstatus(connection_) != CONNECTION_OK) {
            // Left broken by an earlier failure, while the database was away.
            try {
                reopen(connection_);
            } catch (...) {
                giveBack();
                throw;
            }
        }
    }
    ~Lease() { giveBack(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return connection_; }

    /// Runs a prepared read. A pooled connection may have been cut since its last use (the
    /// database restarted): one found broken is reopened and the statement run once more
    /// before the failure is reported.
    Result read(const char* statement, const std::vector<std::string>& params) {
        try {
            return run(connection_, statement, params);
        } catch (const std::runtime_error&) {
            if (PQstatus(connection_) == CONNECTION_OK)
                throw;
            reopen(connection_);
            return run(connection_, statement, params);
        }
    }

  private:
    void giveBack() {
        {
            std::lock_guard lock(store_.poolMutex_);
            store_.idle_.push_back(connection_);
        }
        store_.poolFree_.notify_one();
    }

    PostgresScoreStore& store_;
    PGconn* connection_ = nullptr;
};

PGconn* PostgresScoreStore::connect() {
    return postgres::connect(connection_);
}

PostgresScoreStore::PostgresScoreStore(const std::string& connection, std::size_t readers)
    : connection_(connection) {
    try {
        writer_ = connect();
        execute(writer_, "SET synchronous_commit = on");
        prepareDatabase(writer_);
        for (std::size_t i = 0; i < std::max<std::size_t>(1, readers); ++i) {
            owned_.push_back(connect());
            prepareStatements(owned_.back());
        }
    } catch (...) {
        for (PGconn* reader : owned_)
            PQfinish(reader);
        PQfinish(writer_);
        throw;
    }
    idle_ = owned_;
    try {
        writerThread_ = std::thread([this] { writerLoop(); });
    } catch (const std::system_error& error) {
        for (PGconn* reader : owned_)
            PQfinish(reader);
        PQfinish(writer_);
        throw std::runtime_error(std::string("cannot start the score store's writer thread: ") +
                                 error.what());
    }
}

PostgresScoreStore::~PostgresScoreStore() {
    queue_.close();
    writerThread_.join();
    for (PGconn* reader : owned_)
        PQfinish(reader);
    PQfinish(writer_);
}

void PostgresScoreStore::storeBatch(std::vector<GroupCommitQueue::PendingAdd>& batch,
                                    bool& commitSent) {
    execute(writer_, "BEGIN");
    try {
        TreeDeltas deltas;
        std::vector<std::int64_t> difficulties;
        std::vector<const std::string*> names, senders;
        std::vector<std::int64_t> scores;
        std::vector<bool> verified;
        std::vector<GroupCommitQueue::PendingAdd*> inserts;
        for (auto& add : batch) {
            // A replay that follows its plain add marks that add's row (a verified add is one
            // replay verified: rare beside plain adds, so it goes on its own).
            if (add.entry.verified && !add.entry.from.empty()) {
                const auto marked = run(writer_, "mark_verified",
                                        {std::to_string(add.entry.difficulty), add.entry.name,
                                         std::to_string(add.entry.score), add.entry.from,
                                         std::to_string(kMarkVerifiedWithinSeconds)});
                if (PQntuples(marked.get()) == 1) {
                    add.entry.id = std::stoll(PQgetvalue(marked.get(), 0, 0));
                    addToTree(deltas, verifiedTree(add.entry.difficulty), add.entry.score, 1);
                    continue;
                }
            }
            inserts.push_back(&add);
            difficulties.push_back(add.entry.difficulty);
            names.push_back(&add.entry.name);
            scores.push_back(add.entry.score);
            verified.push_back(add.entry.verified);
            senders.push_back(&add.entry.from);
            addRowToTrees(deltas, add.entry, 1);
        }
        if (!inserts.empty()) {
            const auto inserted =
                run(writer_, "insert_scores",
                    {arrayLiteral(difficulties), textArrayLiteral(names), arrayLiteral(scores),
                     booleanArrayLiteral(verified), textArrayLiteral(senders)});
            if (PQntuples(inserted.get()) != static_cast<int>(inserts.size()))
                throw std::runtime_error("PostgreSQL stored a different number of scores");
            // RETURNING gives no order; the ids were drawn in insertion order, which is ours.
            std::vector<std::int64_t> ids;
            for (int row = 0; row < PQntuples(inserted.get()); ++row)
                ids.push_back(std::stoll(PQgetvalue(inserted.get(), row, 0)));
            std::sort(ids.begin(), ids.end());
            for (std::size_t i = 0; i < inserts.size(); ++i)
                inserts[i]->entry.id = ids[i];
        }
        applyTree(writer_, deltas);
        commitSent = true;
        execute(writer_, "COMMIT");
    } catch (...) {
        rollback(writer_);
        throw;
    }
}

void PostgresScoreStore::commit(std::vector<GroupCommitQueue::PendingAdd>& batch) {
    std::lock_guard lock(writerMutex_);
    try {
        if (PQstatus(writer_) != CONNECTION_OK)
            reopen(writer_);
        bool commitSent = false;
        try {
            storeBatch(batch, commitSent);
        } catch (const std::runtime_error&) {
            // A connection cut before COMMIT went out stored nothing, so the batch is sent once
            // more on a new one. Cut while COMMIT was under way, the outcome is unknown: the
            // adds are reported failed rather than maybe stored twice.
            if (commitSent || PQstatus(writer_) == CONNECTION_OK)
                throw;
            reopen(writer_);
            commitSent = false;
            storeBatch(batch, commitSent);
        }
    } catch (...) {
        for (auto& add : batch)
            add.fail(std::current_exception());
        return;
    }
    for (auto& add : batch)
        add.succeed();
}

void PostgresScoreStore::writerLoop() {
    while (!queue_.drained()) {
        auto batch = queue_.takeBatch(std::chrono::milliseconds(200), kMaxBatch);
        if (!batch.empty())
            commit(batch);
    }
}

std::int64_t PostgresScoreStore::add(int difficulty, const std::string& name, std::int32_t score) {
    return addAndWait(difficulty, name, score);
}

void PostgresScoreStore::storeWithoutWaiting(ScoreEntry entry, AddDone done) {
    queue_.push(std::move(entry), std::move(done));
}

std::vector<ScoreEntry> PostgresScoreStore::top(int difficulty, std::size_t count) {
    return readTop("top_scores", difficulty, count, false);
}

std::vector<ScoreEntry> PostgresScoreStore::topVerified(int difficulty, std::size_t count) {
    return readTop("top_verified_scores", difficulty, count, true);
}

std::vector<ScoreEntry> PostgresScoreStore::readTop(const char* statement, int difficulty,
                                                    std::size_t count, bool verified) {
    Lease lease(*this);
    const auto rows = lease.read(statement, {std::to_string(difficulty), std::to_string(count)});
    std::vector<ScoreEntry> entries;
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        entries.push_back(ScoreEntry{
            std::stoll(PQgetvalue(rows.get(), row, 0)), difficulty, PQgetvalue(rows.get(), row, 1),
            static_cast<std::int32_t>(std::stol(PQgetvalue(rows.get(), row, 2))), verified});
    }
    return entries;
}

std::int64_t PostgresScoreStore::countGreater(int difficulty, std::int32_t score) {
    return countInTree(difficulty, score);
}

std::int64_t PostgresScoreStore::countGreaterVerified(int difficulty, std::int32_t score) {
    return countInTree(verifiedTree(difficulty), score);
}

std::int64_t PostgresScoreStore::countInTree(int tree, std::int32_t score) {
    // greater = all - (at most score): the root node holds all, the prefix nodes the rest.
    std::vector<std::int64_t> prefix;
    for (std::int64_t i = treeIndex(score); i > 0; i -= i & -i)
        prefix.push_back(i);
    std::vector<std::int64_t> nodes = prefix;
    if (prefix.front() != kTreeSize)
        nodes.push_back(kTreeSize);
    Lease lease(*this);
    const auto rows = lease.read("count_tree_read", {std::to_string(tree), arrayLiteral(nodes)});
    std::unordered_map<std::int64_t, std::int64_t> counts;
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        counts[std::stoll(PQgetvalue(rows.get(), row, 0))] =
            std::stoll(PQgetvalue(rows.get(), row, 1));
    }
    std::int64_t atMost = 0;
    for (std::int64_t node : prefix)
        atMost += counts[node];
    return counts[kTreeSize] - atMost;
}

std::vector<ScoreEntry> PostgresScoreStore::all() {
    Lease lease(*this);
    const auto rows = lease.read("all_scores", {});
    std::vector<ScoreEntry> entries;
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        entries.push_back(
            ScoreEntry{std::stoll(PQgetvalue(rows.get(), row, 0)),
                       std::stoi(PQgetvalue(rows.get(), row, 1)), PQgetvalue(rows.get(), row, 2),
                       static_cast<std::int32_t>(std::stol(PQgetvalue(rows.get(), row, 3))),
                       std::string_view(PQgetvalue(rows.get(), row, 4)) == "t",
                       PQgetvalue(rows.get(), row, 5)});
    }
    return entries;
}

bool PostgresScoreStore::remove(std::int64_t id) {
    std::lock_guard lock(writerMutex_);
    execute(writer_, "BEGIN");
    try {
        const auto deleted = run(writer_, "delete_score", {std::to_string(id)});
        const bool found = PQntuples(deleted.get()) > 0;
        if (found) {
            TreeDeltas deltas;
            ScoreEntry gone;
            gone.difficulty = std::stoi(PQgetvalue(deleted.get(), 0, 0));
            gone.score = static_cast<std::int32_t>(std::stol(PQgetvalue(deleted.get(), 0, 1)));
            gone.verified = std::string_view(PQgetvalue(deleted.get(), 0, 2)) == "t";
            addRowToTrees(deltas, gone, -1);
            applyTree(writer_, deltas);
        }
        execute(writer_, "COMMIT");
        return found;
    } catch (...) {
        rollback(writer_);
        throw;
    }
}

bool PostgresScoreStore::rename(std::int64_t id, const std::string& name) {
    std::lock_guard lock(writerMutex_);
    const auto updated = run(writer_, "rename_score", {std::to_string(id), name}, PGRES_COMMAND_OK);
    return std::string(PQcmdTuples(updated.get())) != "0";
}

}  // namespace volandra::server

#include "server/store/PostgresVerificationJobs.h"

#include <libpq-fe.h>

#include <stdexcept>

#include "server/store/PostgresSql.h"

namespace volandra::server {

namespace {

using postgres::run;

constexpr RecordedVerdict::Kind kKinds[] = {
    RecordedVerdict::Kind::Verified, RecordedVerdict::Kind::OtherScore,
    RecordedVerdict::Kind::OtherDifficulty, RecordedVerdict::Kind::Unplayable,
    RecordedVerdict::Kind::OverLimits};

RecordedVerdict::Kind kindNamed(std::string_view name) {
    for (const auto kind : kKinds) {
        if (name == PostgresVerificationJobs::kindName(kind))
            return kind;
    }
    throw std::runtime_error("PostgreSQL: a verification job with an unknown verdict");
}

}  // namespace

const char* PostgresVerificationJobs::kindName(RecordedVerdict::Kind kind) {
    switch (kind) {
        case RecordedVerdict::Kind::Verified:
            return "verified";
        case RecordedVerdict::Kind::OtherScore:
            return "other score";
        case RecordedVerdict::Kind::OtherDifficulty:
            return "other difficulty";
        case RecordedVerdict::Kind::Unplayable:
            return "unplayable";
        case RecordedVerdict::Kind::OverLimits:
            break;
    }
    return "over limits";
}

void PostgresVerificationJobs::createTables(PGconn* connection) {
    // The replay's digest keys the job with what the request claimed: the same request sent
    // again is the same job. Its outcome columns stay empty while the job waits.
    postgres::execute(connection,
                      "CREATE TABLE IF NOT EXISTS verification_jobs ("
                      " id BIGSERIAL PRIMARY KEY,"
                      " replay BYTEA NOT NULL,"
                      " replay_digest BYTEA NOT NULL,"
                      " difficulty SMALLINT NOT NULL CHECK (difficulty BETWEEN 0 AND 2),"
                      " name TEXT NOT NULL,"
                      " claimed_score INTEGER NOT NULL,"
                      " client_address TEXT NOT NULL,"
                      " state TEXT NOT NULL DEFAULT 'waiting' CHECK (state IN ('waiting', 'done')),"
                      " verdict TEXT CHECK (verdict IN ('verified', 'other score',"
                      "  'other difficulty', 'unplayable', 'over limits')),"
                      " replayed_score INTEGER,"
                      " reason TEXT,"
                      " score_id BIGINT,"
                      " queued_at TIMESTAMPTZ NOT NULL DEFAULT now(),"
                      " done_at TIMESTAMPTZ)");
    postgres::execute(connection,
                      "CREATE UNIQUE INDEX IF NOT EXISTS verification_jobs_by_request"
                      " ON verification_jobs (difficulty, claimed_score, name, replay_digest)");
    postgres::execute(connection,
                      "CREATE INDEX IF NOT EXISTS verification_jobs_waiting"
                      " ON verification_jobs (id) WHERE state = 'waiting'");
    // One row per time a worker began on a job, written outside the job's own transaction so
    // that it survives the worker: a job that takes its worker down every time is counted.
    postgres::execute(connection,
                      "CREATE TABLE IF NOT EXISTS verification_attempts ("
                      " id BIGSERIAL PRIMARY KEY,"
                      " job BIGINT NOT NULL,"
                      " worker TEXT NOT NULL,"
                      " started_at TIMESTAMPTZ NOT NULL DEFAULT now())");
    postgres::execute(connection,
                      "CREATE INDEX IF NOT EXISTS verification_attempts_by_job"
                      " ON verification_attempts (job)");
}

void PostgresVerificationJobs::prepareStatements(PGconn* connection) {
    postgres::prepare(connection, "job_waiting_count",
                      "SELECT count(*) FROM verification_jobs WHERE state = 'waiting'");
    postgres::prepare(connection, "job_insert",
                      "INSERT INTO verification_jobs"
                      " (replay, replay_digest, difficulty, name, claimed_score, client_address)"
                      " VALUES ($1::bytea, sha256($1::bytea), $2, $3, $4, $5)"
                      " ON CONFLICT (difficulty, claimed_score, name, replay_digest) DO NOTHING"
                      " RETURNING id, pg_notify('volandra_verification_waiting', '')");
    postgres::prepare(connection, "job_find",
                      "SELECT id FROM verification_jobs WHERE difficulty = $2 AND name = $3"
                      " AND claimed_score = $4 AND replay_digest = sha256($1::bytea)");
    postgres::prepare(connection, "job_verdicts",
                      "SELECT id, verdict, replayed_score, reason, score_id FROM verification_jobs"
                      " WHERE id = ANY($1::bigint[]) AND state = 'done'");
    // The worker's: the oldest job no other worker holds, locked until its outcome commits.
    postgres::prepare(connection, "job_claim",
                      "SELECT id, replay, difficulty, name, claimed_score, client_address"
                      " FROM verification_jobs WHERE state = 'waiting'"
                      " ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED");
    postgres::prepare(connection, "job_attempts",
                      "SELECT count(*) FROM verification_attempts WHERE job = $1");
    postgres::prepare(connection, "job_attempt_begun",
                      "INSERT INTO verification_attempts (job, worker) VALUES ($1, $2)"
                      " RETURNING id");
    postgres::prepare(connection, "job_attempt_withdrawn",
                      "DELETE FROM verification_attempts WHERE id = $1");
    postgres::prepare(connection, "job_finish",
                      "UPDATE verification_jobs SET state = 'done', verdict = $2::text,"
                      " replayed_score = CASE WHEN $2::text IN ('verified', 'other score')"
                      "  THEN $3::integer END,"
                      " reason = NULLIF($4::text, ''), score_id = NULLIF($5::bigint, 0),"
                      " done_at = now() WHERE id = $1 AND state = 'waiting'"
                      " RETURNING pg_notify('volandra_verification_done', id::text)");
}

std::optional<std::int64_t> PostgresVerificationJobs::enqueue(PGconn* connection,
                                                              const QueuedReplay& job,
                                                              std::size_t waitingCap) {
    const std::vector<std::string> params{postgres::byteaParameter(job.replay),
                                          std::to_string(job.difficulty), job.name,
                                          std::to_string(job.claimedScore), job.clientAddress};
    // The job's key: what was claimed and the replay's digest (the client's address is not).
    const std::vector<std::string> key(params.begin(), params.begin() + 4);
    // A retry of a job already queued is let through a full queue: it adds nothing to it.
    if (const auto found = run(connection, "job_find", key); PQntuples(found.get()) > 0)
        return std::stoll(PQgetvalue(found.get(), 0, 0));
    // Counted apart from the insert, so that servers queueing at once may pass the cap by a
    // few jobs between them; it bounds the work waiting, not to the job.
    const auto waiting = run(connection, "job_waiting_count", {});
    if (std::stoull(PQgetvalue(waiting.get(), 0, 0)) >= waitingCap)
        return std::nullopt;
    if (const auto inserted = run(connection, "job_insert", params); PQntuples(inserted.get()) > 0)
        return std::stoll(PQgetvalue(inserted.get(), 0, 0));
    // Queued by another server between the look-up and the insert, which waited for it.
    const auto found = run(connection, "job_find", key);
    if (PQntuples(found.get()) == 0)
        throw std::runtime_error("PostgreSQL: a verification job neither stored nor found");
    return std::stoll(PQgetvalue(found.get(), 0, 0));
}

std::vector<std::pair<std::int64_t, RecordedVerdict>> PostgresVerificationJobs::verdicts(
    PGconn* connection, const std::vector<std::int64_t>& ids) {
    std::vector<std::pair<std::int64_t, RecordedVerdict>> done;
    if (ids.empty())
        return done;
    const auto rows = run(connection, "job_verdicts", {postgres::arrayLiteral(ids)});
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        RecordedVerdict verdict;
        verdict.kind = kindNamed(PQgetvalue(rows.get(), row, 1));
        if (!PQgetisnull(rows.get(), row, 2))
            verdict.replayedScore =
                static_cast<std::int32_t>(std::stol(PQgetvalue(rows.get(), row, 2)));
        verdict.reason = PQgetvalue(rows.get(), row, 3);
        if (!PQgetisnull(rows.get(), row, 4))
            verdict.scoreId = std::stoll(PQgetvalue(rows.get(), row, 4));
        done.emplace_back(std::stoll(PQgetvalue(rows.get(), row, 0)), std::move(verdict));
    }
    return done;
}

}  // namespace volandra::server

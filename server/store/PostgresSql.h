#pragma once
// The few libpq calls every PostgreSQL user of the server makes the same way: statements with
// text parameters whose failure is an exception carrying PostgreSQL's own message (which never
// holds a password), and transactions that are rolled back on the way out of an error.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace volandra::server::postgres {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

/// Runs a prepared statement with text parameters; throws std::runtime_error on anything but
/// the expected status.
Result run(PGconn* connection, const char* statement, const std::vector<std::string>& params,
           ExecStatusType expected = PGRES_TUPLES_OK);

/// Runs plain SQL (no parameters); throws std::runtime_error unless it succeeded.
void execute(PGconn* connection, const char* sql);

/// Ends the open transaction, if any, keeping nothing of it; never throws.
void rollback(PGconn* connection);

/// Prepares `sql` as statement `name` on this connection; throws std::runtime_error.
void prepare(PGconn* connection, const char* name, const char* sql);

/// Opens a connection with schema notices ("already exists, skipping") silenced; throws
/// std::runtime_error with the reason, which may quote the host but never the password.
PGconn* connect(const std::string& connection);

/// An integer-array literal ("{1,2,3}") for a bigint[] or smallint[] parameter.
std::string arrayLiteral(const std::vector<std::int64_t>& values);

/// `bytes` as a bytea parameter in PostgreSQL's hex form ("\x00ff").
std::string byteaParameter(const std::string& bytes);

/// A bytea column read in text form back to its bytes; throws std::runtime_error.
std::string byteaValue(const char* text);

}  // namespace volandra::server::postgres

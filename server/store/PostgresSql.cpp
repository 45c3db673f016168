/*
 * Wraps libpq so that results are freed by their owner and a failed call becomes a
 * std::runtime_error carrying the server's message. A connection from connect belongs to the
 * caller, who must close it; statements have to go through prepare on that same connection before
 * run can name them. The conversion helpers build the text that run passes as parameters, and turn
 * a bytea column back into bytes.
 */
#include "server/store/PostgresSql.h"

#include <stdexcept>

namespace volandra::server::postgres {

Result run(PGconn* connection, const char* statement, const std::vector<std::string>& params,
           ExecStatusType expected) {
    // These pointers borrow from `params`, which outlives the blocking call. With no lengths or
    // formats given, each value is text ending at its first zero byte, so binary data has to come
    // through byteaParameter.
    std::vector<const char*> values;
    for (const auto& param : params)
        values.push_back(param.c_str());
    Result result(PQexecPrepared(connection, statement, static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0),
                  &PQclear);
    // The match is exact: a SELECT without rows still gives PGRES_TUPLES_OK, but an INSERT without
    // RETURNING gives PGRES_COMMAND_OK and throws under the default.
    if (!result || PQresultStatus(result.get()) != expected) {
        throw std::runtime_error(std::string("PostgreSQL ") + statement + ": " +
                                 PQerrorMessage(connection));
    }
    return result;
}

void execute(PGconn* connection, const char* sql) {
    Result result(PQexec(connection, sql), &PQclear);
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(connection));
}

void rollback(PGconn* connection) {
    Result(PQexec(connection, "ROLLBACK"), &PQclear);
}

void prepare(PGconn* connection, const char* name, const char* sql) {
    // No parameter types are given, so the server infers them, helped by casts such as $1::bytea
    // in the SQL.
    Result result(PQprepare(connection, name, sql, 0, nullptr), &PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        throw std::runtime_error(std::string("PostgreSQL preparing ") + name + ": " +
                                 PQerrorMessage(connection));
    }
}

PGconn* connect(const std::string& connection) {
    PGconn* opened = PQconnectdb(connection.c_str());
    if (PQstatus(opened) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the connection's error text with it.
        const std::string message = std::string("cannot connect to PostgreSQL: ") +
                                    (opened ? PQerrorMessage(opened) : "out of memory");
        PQfinish(opened);
        throw std::runtime_error(message);
    }
    PQsetNoticeProcessor(
        opened, [](void*, const char*) {}, nullptr);
    return opened;
}

std::string arrayLiteral(const std::vector<std::int64_t>& values) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.push_back(',');
        text.append(std::to_string(values[i]));
    }
    return text + "}";
}

std::string byteaParameter(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + bytes.size() * 2);
    // Unsigned, so that a byte from 0x80 up cannot become a negative index; 0x2f gives '2' then
    // 'f'.
    for (const unsigned char byte : bytes) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

std::string byteaValue(const char* text) {
    std::size_t length = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    if (!bytes)
        throw std::runtime_error("PostgreSQL: an unreadable bytea value");
    // Built with the explicit length, because the bytes may contain zeros.
    std::string value(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return value;
}

}  // namespace volandra::server::postgres

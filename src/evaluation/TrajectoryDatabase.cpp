/*
 * Writes one evaluated run into an SQLite file. Write has Fill build the whole database under a
 * neighbouring ".part" name and renames it over the target only after Fill has returned, so a
 * failed run leaves the target as it was. Fill works through a single connection and a single
 * transaction. Its order matters: the frame rows and the metadata come last because they need the
 * last frame and the bounds gathered while the trajectory rows go in. The small helpers turn
 * SQLite error codes into EvaluationError.
 */
#include "evaluation/TrajectoryDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

#include <sqlite3.h>

#include "evaluation/EvaluationError.h"
#include "evaluation/WalkableArea.h"

namespace roomevac {
namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// No statement here says IF NOT EXISTS, so the script fails on a file that already has these
// tables; Write removes a leftover partial file first.
constexpr const char* SCHEMA = R"(
CREATE TABLE metadata(key TEXT NOT NULL UNIQUE PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE trajectory_data(frame INTEGER NOT NULL, id INTEGER NOT NULL, pos_x REAL NOT NULL,
                             pos_y REAL NOT NULL, ori_x REAL NOT NULL, ori_y REAL NOT NULL);
CREATE TABLE geometry(hash INTEGER NOT NULL, wkt TEXT NOT NULL, PRIMARY KEY(hash));
CREATE TABLE frame_data(frame INTEGER NOT NULL, geometry_hash INTEGER NOT NULL);
CREATE INDEX frame_id_idx ON trajectory_data(frame, id);
CREATE TABLE exits(id INTEGER NOT NULL PRIMARY KEY, pos_x REAL NOT NULL, pos_y REAL NOT NULL,
                   radius REAL NOT NULL);
)";

// Three codes pass because the callers differ: a prepare succeeds with SQLITE_OK, an insert with
// SQLITE_DONE. The text comes from the connection's latest error, so call this before anything
// else uses `db`.
void Check(sqlite3* db, int code, const std::string& what) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        throw EvaluationError("cannot write the trajectory database (" + what + "): " + sqlite3_errmsg(db));
    }
}

void Execute(sqlite3* db, const char* sql, const std::string& what) {
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // SQLite allocates the message, so it is copied and freed before the throw, on success and
    // failure alike.
    const std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    if (code != SQLITE_OK) {
        throw EvaluationError("cannot write the trajectory database (" + what + "): " + text);
    }
}

// The result must be destroyed before its connection, since sqlite3_close refuses to close while a
// statement is still open.
Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), "prepare");
    return {statement, &sqlite3_finalize};
}

/// Runs a prepared statement once and makes it ready for the next values.
void Step(sqlite3* db, sqlite3_stmt* statement) {
    Check(db, sqlite3_step(statement), "insert");
    sqlite3_reset(statement);
    // A reset keeps the old values. Clearing them makes a forgotten column NULL instead of
    // silently repeating the previous row.
    sqlite3_clear_bindings(statement);
}

// Rounds to the nearest frame, because a float time can lie just below it: 0.7F at 10 frames per
// second gives 6.9999999, which is frame 7 and would be cut to 6.
std::int64_t FrameOf(float seconds, float frameRate) {
    return static_cast<std::int64_t>(std::lround(static_cast<double>(seconds) * frameRate));
}

}  // namespace

// Computes the whole WalkableArea and keeps only its text, so each call repeats the GEOS work.
std::string TrajectoryDatabase::WalkableAreaWkt(const EvaluatedRun& run) {
    return WalkableArea::Of(run).wkt;
}

void TrajectoryDatabase::Write(const EvaluatedRun& run, const std::filesystem::path& file) {
    std::filesystem::path partial = file;
    // Appended to the full name ("run.sqlite" becomes "run.sqlite.part"), which keeps both files
    // in one directory, where a rename can swap them.
    partial += ".part";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    try {
        Fill(run, partial);
    } catch (const EvaluationError&) {
        // Fill's connection is already closed here, as unwinding destroyed it before this handler
        // runs.
        std::filesystem::remove(partial, ignored);
        throw;
    }
    std::error_code failed;
    std::filesystem::rename(partial, file, failed);
    if (failed) {
        std::filesystem::remove(partial, ignored);
        throw EvaluationError("cannot write " + file.string() + ": " + failed.message());
    }
}

void TrajectoryDatabase::Fill(const EvaluatedRun& run, const std::filesystem::path& partial) {
    {
        sqlite3* opened = nullptr;
        const int code =
            sqlite3_open_v2(partial.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Takes ownership before the code is tested, because a failed open usually still hands out
        // a connection that must be closed. Declared ahead of the statements, it is destroyed
        // after them.
        const Database db(opened, &sqlite3_close);
        if (code != SQLITE_OK) {
            throw EvaluationError("cannot create " + partial.string() + ": " +
                                  (opened != nullptr ? sqlite3_errmsg(opened) : "out of memory"));
        }
        // One transaction spares a disk sync per insert; if anything below throws, closing the
        // connection rolls it all back.
        Execute(db.get(), "BEGIN", "transaction");
        Execute(db.get(), SCHEMA, "schema");

        const std::string wkt = WalkableAreaWkt(run);
        // The shift drops one bit so that a 64-bit hash fits a signed column without turning
        // negative: all ones becomes 9223372036854775807. The same value links every frame row to
        // the geometry row.
        const auto hash = static_cast<std::int64_t>(std::hash<std::string>{}(wkt) >> 1U);
        const Statement geometry = Prepare(db.get(), "INSERT INTO geometry(hash, wkt) VALUES (?, ?)");
        sqlite3_bind_int64(geometry.get(), 1, hash);
        sqlite3_bind_text(geometry.get(), 2, wkt.c_str(), -1, SQLITE_TRANSIENT);
        Step(db.get(), geometry.get());

        // The bounds start inverted, so the first sample replaces all four. If they are still
        // inverted after the loops, there was no sample.
        float xmin = std::numeric_limits<float>::max();
        float xmax = std::numeric_limits<float>::lowest();
        float ymin = xmin;
        float ymax = xmax;
        std::int64_t lastFrame = 0;
        const Statement row = Prepare(
            db.get(),
            "INSERT INTO trajectory_data(frame, id, pos_x, pos_y, ori_x, ori_y) VALUES (?, ?, ?, ?, ?, ?)");
        for (const PersonResult& person : run.results.people) {
            for (const TrajectorySample& sample : person.trajectory) {
                const std::int64_t frame = FrameOf(sample.time, run.frameRate);
                lastFrame = std::max(lastFrame, frame);
                sqlite3_bind_int64(row.get(), 1, frame);
                sqlite3_bind_int(row.get(), 2, person.id);
                sqlite3_bind_double(row.get(), 3, sample.position.x);
                sqlite3_bind_double(row.get(), 4, sample.position.z);
                sqlite3_bind_double(row.get(), 5, sample.forward.x);
                sqlite3_bind_double(row.get(), 6, sample.forward.z);
                Step(db.get(), row.get());
                xmin = std::min(xmin, sample.position.x);
                xmax = std::max(xmax, sample.position.x);
                ymin = std::min(ymin, sample.position.z);
                ymax = std::max(ymax, sample.position.z);
            }
        }
        const Statement exits =
            Prepare(db.get(), "INSERT INTO exits(id, pos_x, pos_y, radius) VALUES (?, ?, ?, ?)");
        for (std::size_t k = 0; k < run.results.exits.size(); ++k) {
            // Ids start at 1, matching the exit numbers in WalkableArea::Piece.
            sqlite3_bind_int64(exits.get(), 1, static_cast<std::int64_t>(k) + 1);
            sqlite3_bind_double(exits.get(), 2, run.results.exits[k].x);
            sqlite3_bind_double(exits.get(), 3, run.results.exits[k].z);
            sqlite3_bind_double(exits.get(), 4, run.arrivalRadius);
            Step(db.get(), exits.get());
        }
        const Statement frames =
            Prepare(db.get(), "INSERT INTO frame_data(frame, geometry_hash) VALUES (?, ?)");
        // Frames run from 0 without gaps, whether or not anyone has a sample there: a last frame
        // of 3 gives four rows, and a run without samples gives one.
        for (std::int64_t frame = 0; frame <= lastFrame; ++frame) {
            sqlite3_bind_int64(frames.get(), 1, frame);
            sqlite3_bind_int64(frames.get(), 2, hash);
            Step(db.get(), frames.get());
        }
        if (xmin > xmax) {  // no samples: the bounds of the walkable floor
            xmin = run.walkableMin.x;
            xmax = run.walkableMax.x;
            ymin = run.walkableMin.y;
            ymax = run.walkableMax.y;
        }
        const Statement meta = Prepare(db.get(), "INSERT INTO metadata(key, value) VALUES (?, ?)");
        const auto put = [&](const char* key, const std::string& value) {
            // The keys are literals that outlive the statement and need no copy; the values are
            // temporaries, so SQLite must copy them.
            sqlite3_bind_text(meta.get(), 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_text(meta.get(), 2, value.c_str(), -1, SQLITE_TRANSIENT);
            Step(db.get(), meta.get());
        };
        const auto text = [](double value) {
            std::ostringstream out;
            // Nine significant digits are enough to read back the same float: 0.1F is written as
            // 0.100000001.
            out.precision(std::numeric_limits<float>::max_digits10);
            out << value;
            return out.str();
        };
        put("version", "2");
        put("fps", text(run.frameRate));
        put("xmin", text(xmin));
        put("xmax", text(xmax));
        put("ymin", text(ymin));
        put("ymax", text(ymax));
        // The scope closes right after this, finalizing the statements and then closing the
        // connection, so Write renames a closed file.
        Execute(db.get(), "COMMIT", "commit");
    }
}

}  // namespace roomevac

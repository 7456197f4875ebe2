#pragma once

#include <string>

namespace fblayer {

/// The layer's asynchronous operations that a test can make fail.
enum class Operation { create, save, erase, query, localize };

/// What an operation does this time.
enum class Outcome {
    succeed,
    fail,     ///< Its completion event reports XR_ERROR_RUNTIME_FAILURE.
    timeout,  ///< Its completion event comes late and reports XR_TIMEOUT_EXPIRED (nothing done).
    refuse,   ///< The call itself returns XR_ERROR_RUNTIME_FAILURE; no event follows.
    empty,    ///< Queries only: it completes with success and finds nothing.
};

/// Failures asked for by the environment: ROOMEVAC_FB_LAYER_FAILURES holds entries such as
/// "save=fail query=refuse" (separated by spaces or commas); ROOMEVAC_FB_LAYER_FAILURES_FILE names a
/// file with entries of the same form, read again at every call so that a running test can change it.
[[nodiscard]] Outcome OutcomeOf(Operation operation);

/// Parses one list of entries; unknown entries are reported on stderr and ignored.
[[nodiscard]] Outcome OutcomeIn(const std::string& entries, Operation operation);

}  // namespace fblayer

/*
 * Notes SIGINT and SIGTERM in a flag for others to poll, and puts the earlier handlers back when
 * the object goes.
 */
#include "app/common/InterruptSignal.h"

#include <csignal>

namespace roomevac {
namespace {

volatile std::sig_atomic_t received = 0;
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

extern "C" void NoteSignal(int number) {
    received = number;
    // The next one ends the process at once, should the session hang.
    std::signal(number, SIG_DFL);
}

}  // namespace

// The earlier actions are kept in file-wide variables, so instances must not overlap.
InterruptSignal::InterruptSignal() {
    received = 0;
    struct sigaction noting {};
    noting.sa_handler = NoteSignal;
    sigemptyset(&noting.sa_mask);
    sigaction(SIGINT, &noting, &previousInterrupt);
    sigaction(SIGTERM, &noting, &previousTerminate);
}

InterruptSignal::~InterruptSignal() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

int InterruptSignal::Received() {
    return received;
}

// SIGINT, 2, gives 130 and SIGTERM, 15, gives 143.
int InterruptSignal::ExitCode() {
    return received != 0 ? 128 + received : 0;
}

}  // namespace roomevac

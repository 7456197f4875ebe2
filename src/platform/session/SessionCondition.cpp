/*
 * Turns a condition into a noun phrase for a sentence such as "waiting for ..."; only the status
 * and message kinds quote `text`, and a value outside the enum still gets a phrase.
 */
#include "platform/session/SessionCondition.h"

namespace platform {

std::string SessionCondition::Describe() const {
    switch (kind) {
        case Kind::allArrived:
            return "all characters to arrive";
        case Kind::status:
            return "status \"" + text + "\"";
        case Kind::timer:
            return "the elapsed-time panel";
        case Kind::egress:
            return "the egress page of the elapsed-time panel";
        case Kind::message:
            return "message \"" + text + "\"";
    }
    return "an unknown condition";
}

}  // namespace platform

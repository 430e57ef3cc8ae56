/*
 * Holds the rules of the challenge lifecycle: which state may follow which, and how a change is
 * asked for. Enter is the gate: it changes the state only when Can agrees, and otherwise logs the
 * refusal and leaves everything as it was. A caller must therefore check the result before acting
 * on the new state.
 */
#include "challenges/challenge_state.h"

#include <string>

#include "platform/core/log.h"

namespace sl {

std::string_view ChallengeStateName(ChallengeState s) {
    switch (s) {
        case ChallengeState::freeRoam:
            return "free roam";
        case ChallengeState::offerSliding:
            return "offer sliding";
        case ChallengeState::offered:
            return "offered";
        case ChallengeState::starting:
            return "starting";
        case ChallengeState::running:
            return "running";
        case ChallengeState::won:
            return "won";
        case ChallengeState::lost:
            return "lost";
        case ChallengeState::speedCamera:
            return "speed camera";
    }
    // Reached only by a value outside the enum, as each case above returns.
    return "?";
}

// A state may not follow itself, except starting, which a retry can enter again. Won and lost are
// reachable only from running, so a start that is cancelled never yields a result.
bool ChallengeTransitionAllowed(ChallengeState from, ChallengeState to) {
    using S = ChallengeState;
    switch (from) {
        case S::freeRoam:
            // A starter touched, a drive-mode start, a speed camera flashed.
            return to == S::offerSliding || to == S::starting || to == S::speedCamera;
        case S::offerSliding:
            // Accepting during the slide is allowed; so is closing.
            return to == S::offered || to == S::starting || to == S::freeRoam;
        case S::offered:
            return to == S::starting || to == S::freeRoam;
        case S::starting:
            // Cancel or retry from the pause panel.
            return to == S::running || to == S::freeRoam || to == S::starting;
        case S::running:
            return to == S::won || to == S::lost || to == S::freeRoam || to == S::starting;
        case S::won:
            // Continue or leave; retry; continue in a drive-mode run starts the next one.
            return to == S::freeRoam || to == S::starting;
        case S::lost:
            return to == S::freeRoam || to == S::starting;
        // A flash has to return to free roam before an offer or a start can follow.
        case S::speedCamera:
            return to == S::freeRoam;
    }
    return false;
}

// Offers do not count, since nothing has started yet, but won and lost do, until the player
// continues, leaves or retries.
bool ChallengeStateMachine::InChallenge() const {
    return state_ == ChallengeState::starting || state_ == ChallengeState::running ||
           state_ == ChallengeState::won || state_ == ChallengeState::lost;
}

bool ChallengeStateMachine::Enter(ChallengeState to, std::string_view why) {
    if (!Can(to)) {
        // The state is still unchanged here, so the log names the one that blocked the request.
        Log::Info("challenge: " + std::string(why) + " refused while " +
                  std::string(ChallengeStateName(state_)));
        return false;
    }
    state_ = to;
    return true;
}

}  // namespace sl

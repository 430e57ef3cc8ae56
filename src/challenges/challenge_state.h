#pragma once
// Where the challenge lifecycle stands. Every step of the lifecycle asks the machine first, so
// what cannot happen now (a second offer while one is open, an accept during the start, a win
// after a loss, a retry with nothing to retry) is refused in one place instead of by scattered
// flags.
#include <string_view>

namespace sl {

enum class ChallengeState {
    freeRoam,      // driving; starters are live
    offerSliding,  // the offer panel slides in
    offered,       // the offer waits (auto-accept counting down)
    starting,      // bet taken, course loaded, countdown
    running,       // the go step has come
    won,           // the win is recorded; results up
    lost,          // the run failed; results up
    speedCamera,   // a speed camera's photo screen
};

std::string_view ChallengeStateName(ChallengeState s);

// Whether the lifecycle may go from `from` to `to`.
bool ChallengeTransitionAllowed(ChallengeState from, ChallengeState to);

class ChallengeStateMachine {
  public:
    ChallengeState state() const { return state_; }
    bool Is(ChallengeState s) const { return state_ == s; }
    // A challenge is under way: from the start to the results.
    bool InChallenge() const;
    // An offer is open (sliding in or waiting).
    bool OfferOpen() const {
        return state_ == ChallengeState::offerSliding || state_ == ChallengeState::offered;
    }
    bool Can(ChallengeState to) const { return ChallengeTransitionAllowed(state_, to); }
    // Moves to `to` when allowed; otherwise logs what `why` tried and stays.
    bool Enter(ChallengeState to, std::string_view why);
    // Scene start: back to free roam whatever came before.
    void Reset() { state_ = ChallengeState::freeRoam; }

  private:
    ChallengeState state_ = ChallengeState::freeRoam;
};

}  // namespace sl

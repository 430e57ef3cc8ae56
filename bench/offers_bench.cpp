// The car offer's check after a challenge, in free roam: choosing the candidates from the
// catalogue's stock numbers (what the check does), the whole check with its preview car, and,
// for comparison, what building every car of the catalogue for each check would cost.
//
//   build/release/bin/offers_bench [checks]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "car/car_catalogue.h"
#include "car/stock_car_properties.h"
#include "freeroam/game_play_manager.h"
#include "offers/car_offer.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "state/the_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mean wall time in microseconds of n rounds begun at the given moment. It divides by n, so
// callers keep their counts at 1 or more.
double MicrosPer(int n, Clock::time_point from) {
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // An argument that is not a number reads as 0 and is raised to 1, since the count is a
        // divisor below.
        const int checks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
        sl::EngineOptions eo;
        eo.dataDir = SL_BENCH_ASSETS;
        sl::Engine e(eo);
        e.SetPrefs(sl::PreferenceStore::InMemory());
        sl::InstallGame(e);
        e.scenes().LoadSceneNow("Freeroam");
        // A sixth of a second of game time passes before the lookup and the first timing, so that
        // the scene's first frames are not measured.
        for (int i = 0; i < 10; ++i) e.Frame(1.0f / 60);
        sl::GamePlayManager* gpm = e.FindObjectOfType<sl::GamePlayManager>();
        if (!gpm) {
            std::printf("offers_bench: free roam has no GamePlayManager\n");
            return 1;
        }
        sl::TheManager::cash = 70000;  // four cash cars are within reach

        size_t found = 0;
        auto t0 = Clock::now();
        // Getting the catalogue is timed along with the choosing. The sizes add up over the rounds
        // and are divided by the number of checks when printed.
        for (int i = 0; i < checks; ++i)
            found +=
                sl::OfferCandidates(sl::CarCatalogue(e), e.prefs(), sl::TheManager::cash).size();
        const double choose = MicrosPer(checks, t0);

        t0 = Clock::now();
        for (int i = 0; i < checks; ++i) {
            // Cleared every round, so that each check starts from the same flag whatever the one
            // before left in it.
            gpm->isFirstSuggest = false;
            gpm->CheckSuggestCar();
            gpm->DestroyCar();
            e.Frame(1.0f / 60);  // the destroyed preview goes at the end of the frame
        }
        // The time covers the check, the removal of the car and one whole frame of free roam per
        // round; the choosing above runs no frames.
        const double check = MicrosPer(checks, t0);

        const auto paths = e.resources().ListPaths<const sl::StockCarData>("CarPrefabs");
        // Building the whole catalogue gets a twentieth of the rounds: 200 checks give 10, and
        // fewer than 40 give 1.
        const int heavy = std::max(1, checks / 20);
        t0 = Clock::now();
        for (int i = 0; i < heavy; ++i) {
            // A path whose template does not load is skipped. Each car is destroyed as soon as it
            // is built, and one frame follows the whole catalogue, not each car.
            for (const std::string& p : paths)
                if (auto tmpl = e.resources().load<sl::Template>(p))
                    e.Destroy(e.Instantiate(*tmpl));
            e.Frame(1.0f / 60);
        }
        // Divided by its own smaller round count, so the figure is per check like the other two.
        const double buildAll = MicrosPer(heavy, t0);

        std::printf("offers_bench: %d checks over a catalogue of %zu cars (%zu candidates each)\n",
                    checks, paths.size(), found / size_t(checks));
        std::printf("  choosing the candidates from the stock numbers: %10.1f us per check\n",
                    choose);
        std::printf("  the whole check, with its preview car:          %10.1f us per check\n",
                    check);
        std::printf("  building every car of the catalogue instead:    %10.1f us per check\n",
                    buildAll);
        std::printf(
            "  building every car / choosing: %.0fx; building every car / whole check: "
            "%.1fx; whole check / choosing: %.0fx\n",
            buildAll / choose, buildAll / check, check / choose);
        return 0;
    } catch (const std::exception& ex) {
        std::printf("offers_bench: %s\n", ex.what());
        return 2;
    }
}

#pragma once
// The per-car record in the store: the first record of a newly owned car.
namespace sl {

class PreferenceStore;
struct StockCarData;

// Writes the first values of a car's record from its stock values (every key again on each
// call). Upgrade levels, LEDs, "HP" and the driving statistics are left alone.
void WriteFirstCarRecord(PreferenceStore& store, const StockCarData& car);

}  // namespace sl

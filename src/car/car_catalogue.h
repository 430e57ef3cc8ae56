#pragma once
// The car catalogue: one JSON file per car under assets/cars/ ("<id>.json"), checked when it is
// read, and the car templates made from it ("CarPrefabs/<id>_Car"). A template carries the
// car's stock values twice: as data at the same path (for rules that only need the numbers) and
// as the StockCarProperties component on every object built from it.
#include <filesystem>
#include <string>
#include <vector>

#include "car/stock_car_properties.h"

namespace sl {

class Engine;
class JsonReader;

// The path of a car's template.
std::string CarTemplatePath(std::string_view carId);

// One car file. Throws JsonError naming the file (so the car) and the field for anything
// missing, misspelt, of the wrong type or out of range.
StockCarData LoadCarFile(const std::filesystem::path& file);
// The same for a document already read; `fileId` is the file's name without ".json", which
// the car's id must equal.
StockCarData ReadCarFile(const JsonReader& car, std::string_view fileId);

// Every "*.json" under `dir`, sorted by id. Also fails when two files give the same id, when an
// id is not the file's name, or when there is no car at all.
std::vector<StockCarData> LoadCarCatalogue(const std::filesystem::path& dir);

// Registers the template and the stock data of each car with the engine's resources.
void RegisterCarTemplates(Engine& engine, const std::vector<StockCarData>& cars);

// Reads the catalogue from the engine's data folder ("cars/") and registers it. An error is
// logged (naming the car and the field) and false returned when the catalogue is broken; then
// nothing is registered.
bool InstallCarCatalogue(Engine& engine);

}  // namespace sl

#pragma once
// The builders of each part of the world (world_builder.cpp runs them in order).
namespace sl {

class Engine;
struct WorldKit;
struct WorldObjects;

float kerbTop();
void BuildCity(Engine& e, WorldKit& kit, WorldObjects& out);
void BuildRoadsPortAirport(Engine& e, WorldKit& kit, WorldObjects& out);
void BuildPlacements(Engine& e, WorldKit& kit, WorldObjects& out);

}  // namespace sl

#pragma once
// The rewards and offers of the free-roam scene: the car offer's popup with its preview spot
// and camera, wired to the controller and the manager.
namespace sl {

class Engine;
class GameObject;
class MenuController;
class GamePlayManager;

void InstallFreeroamOffers(Engine& engine, GameObject& canvas, MenuController& mc,
                           GamePlayManager& gpm);

}  // namespace sl

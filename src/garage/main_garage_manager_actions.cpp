// MainGarageManager: the operations its buttons, keys and scenarios call by name, and its
// fields as scenarios and the inspector read them.
#include <stdexcept>
#include "garage/main_garage_manager.h"

#include "car/stock_car_properties.h"
#include "state/the_manager.h"

namespace sl {

// Fills the garage controller's table of six performance upgrades and exposes the controller to
// callers that know it only by strings. The constructor ties each upgrade slot to its level in
// TheManager, so the slots hold no level of their own. After that, one table maps action names to
// member functions, and one visitor pass reports selected state under field names. Both passes are
// const: the first registers operations without running them, the second hands out values without
// changing them.
MainGarageManager::MainGarageManager() {
    struct Def {
        const char* name;
        const char* key;
        // Points at a static member of TheManager, so reading or writing through a slot's pointer
        // acts on the shared level itself. No copy has to be kept in step.
        int32_t* level;
    };
    // The row order fixes the slot numbers: Engine is upgrades[0], Nitro upgrades[4] and
    // Suspension upgrades[5]. Moving a row renumbers the slots for any code that picks one by
    // index. The table itself ends with the constructor, but the slots may keep its name and key
    // pointers because string literals live as long as the program.
    const Def defs[6] = {
        {"Engine", "CurrentEngineLevel", &TheManager::currentEngineLevel},
        {"Turbo", "CurrentTurboLevel", &TheManager::currentTurboLevel},
        {"Tires", "CurrentTireLevel", &TheManager::currentTireLevel},
        {"Transmission", "CurrentTransmissionLevel", &TheManager::currentTransmissionLevel},
        {"Nitro", "CurrentNitroLevel", &TheManager::currentNitroLevel},
        {"Suspension", "CurrentSuspensionLevel", &TheManager::currentSuspensionLevel}};
    // The count 6 must match both the table above and the size of upgrades in the header. Only the
    // name, key and level are set here; each slot still has priceUnit 0, maxLevel 20 and empty
    // widget references when the constructor ends.
    for (int i = 0; i < 6; ++i) {
        upgrades[size_t(i)].name = defs[i].name;
        upgrades[size_t(i)].keySuffix = defs[i].key;
        upgrades[size_t(i)].level = defs[i].level;
    }
}

// Callers reach these operations by the string, not by the C++ name, so changing a string breaks
// its callers even though the code still compiles. The bank's close button, for example, uses
// "MainGarageManager.CloseMarket". A new operation can be called this way only once it has an
// entry here.
void MainGarageManager::DescribeActions(ActionList& a) const {
    using G = MainGarageManager;
    // Most entries take no arguments. SelectRims, SelectVinyl and SetRimSizeShow each take one
    // int, while DriveButton needs its own function because its parameter is an enum that must be
    // built from a number.
    a.Add("SetFirstTimeSettings", &G::SetFirstTimeSettings)
        .Add("SetCarPrefs", &G::SetCarPrefs)
        .Add("OpenFirstMenu", &G::OpenFirstMenu)
        .Add("OpenMapsMenu", &G::OpenMapsMenu)
        .Add("OpenMapsButton", &G::OpenMapsButton)
        .Add("BackToCarsButton", &G::BackToCarsButton)
        .Add("ClickedMapArrowRight", &G::ClickedMapArrowRight)
        .Add("ClickedMapArrowLeft", &G::ClickedMapArrowLeft)
        .Add("DisableMessage", &G::DisableMessage)
        .Add("CloseMainWarning", &G::CloseMainWarning)
        .Add("CloseCareerCreatedParent", &G::CloseCareerCreatedParent)
        .Add("DisableCareerCreatedParent", &G::DisableCareerCreatedParent)
        .Add("CloseBankAdvisor", &G::CloseBankAdvisor)
        .Add("OpenMarket", &G::OpenMarket)
        .Add("CloseMarket", &G::CloseMarket)
        .Add("CloseQuestion", &G::CloseQuestion)
        .Add("OpenCars", &G::OpenCars)
        .Add("NextCar", &G::NextCar)
        .Add("PreviousCar", &G::PreviousCar)
        .Add("SelectCarButton", &G::SelectCarButton)
        .Add("OpenUpgrade", &G::OpenUpgrade)
        .Add("OpenVisual", &G::OpenVisual)
        .Add("OpenParts", &G::OpenParts)
        .Add("OpenSettings", &G::OpenSettings)
        .Add("BackButton", &G::BackButton)
        .Add("LookButton", &G::LookButton)
        .Add("Drive", &G::Drive)
        .Add("TestDrive", &G::TestDrive)
        .Add("LapRace", &G::LapRace)
        .Add("UseKM", &G::UseKM)
        .Add("UseMile", &G::UseMile)
        .Add("ActivateArrowsController", &G::ActivateArrowsController)
        .Add("ActivateSteeringController", &G::ActivateSteeringController)
        .Add("ActivateTiltController", &G::ActivateTiltController)
        .Add("LowGraphics", &G::LowGraphics)
        .Add("MediumGraphics", &G::MediumGraphics)
        .Add("HighGraphics", &G::HighGraphics)
        .Add("SetCameraViewDistance", &G::SetCameraViewDistance)
        .Add("RepairCar", &G::RepairCar)
        .Add("ShowRewardedVideo", &G::ShowRewardedVideo)
        .Add("CloseRewardedAdSucces", &G::CloseRewardedAdSucces)
        .Add("CloseMessage", &G::CloseMessage)
        .Add("ExitGameButton", &G::ExitGameButton)
        .Add("CloseExitGame", &G::CloseExitGame)
        .Add("ExitGame", &G::ExitGame)
        .Add("BuyCar", &G::BuyCar)
        .Add("BuyNo", &G::BuyNo)
        .Add("ClosePurchased", &G::ClosePurchased)
        .Add("UpgradeEngine", &G::UpgradeEngine)
        .Add("UpgradeTurbo", &G::UpgradeTurbo)
        .Add("UpgradeTires", &G::UpgradeTires)
        .Add("UpgradeTransmission", &G::UpgradeTransmission)
        .Add("UpgradeNitro", &G::UpgradeNitro)
        .Add("UpgradeSuspension", &G::UpgradeSuspension)
        .Add("ConfirmationAskCustomization", &G::ConfirmationAskCustomization)
        .Add("ConfirmYes", &G::ConfirmYes)
        .Add("BuyCustomizationYes", &G::BuyCustomizationYes)
        .Add("OpenPaint", &G::OpenPaint)
        .Add("OpenMetal", &G::OpenMetal)
        .Add("OpenVinyls", &G::OpenVinyls)
        .Add("OpenFullPaint", &G::OpenFullPaint)
        .Add("OpenRimPaint", &G::OpenRimPaint)
        .Add("OpenCaliperPaint", &G::OpenCaliperPaint)
        .Add("OpenHoodPaint", &G::OpenHoodPaint)
        .Add("OpenRoofPaint", &G::OpenRoofPaint)
        .Add("OpenSpoilerPaint", &G::OpenSpoilerPaint)
        .Add("OpenFullMetal", &G::OpenFullMetal)
        .Add("OpenRimMetal", &G::OpenRimMetal)
        .Add("OpenHoodMetal", &G::OpenHoodMetal)
        .Add("OpenRoofMetal", &G::OpenRoofMetal)
        .Add("OpenSpoilerMetal", &G::OpenSpoilerMetal)
        .Add("OpenCaliperMetal", &G::OpenCaliperMetal)
        .Add("OpenLeds", &G::OpenLeds)
        .Add("OpenWindowTint", &G::OpenWindowTint)
        .Add("OpenRims", &G::OpenRims)
        .Add("OpenTuningStance", &G::OpenTuningStance)
        .Add("SelectedRim", &G::SelectedRim)
        .Add("OpenPlainVinyls", &G::OpenPlainVinyls)
        .Add("OpenColorfulVinyls", &G::OpenColorfulVinyls)
        .Add("OpenCamouflageVinyls", &G::OpenCamouflageVinyls)
        .Add("OpenSpoilers", &G::OpenSpoilers)
        .Add("OpenHoods", &G::OpenHoods)
        .Add("SelectorUp", &G::SelectorUp)
        .Add("SelectorDown", &G::SelectorDown)
        .Add("SelectRims", &G::SelectRims)
        .Add("SelectVinyl", &G::SelectVinyl)
        .Add("SetRimSizeShow", &G::SetRimSizeShow)
        .AddFn("DriveButton", [](Component& c, const ActionArgs& args) {
            // The mode by its number: 0 free, 1 timer, 2 drift, 3 parkour.
            const int m = ActionArgCount(args) == 0 ? 0 : ActionArg<int>(args, 0);
            // The range is tested before the cast because converting an int to DriveMode checks
            // nothing by itself. With no argument m is 0 and passes; 3 is the last number
            // accepted, while 4 or -1 throws with that number in the message and DriveButton is
            // not called.
            if (m < 0 || m > 3)
                throw std::invalid_argument("DriveButton: no drive mode " + std::to_string(m));
            // The downcast is unchecked, so this entry must only be run on a MainGarageManager.
            static_cast<G&>(c).DriveButton(DriveMode(m));
        });
}

// The strings are the names that readers look up, and some differ from the member they report, so
// renaming a member need not change its string.
void MainGarageManager::VisitFields(FieldVisitor& v) const {
    v("currentMenu", currentMenu);
    v("currentAltMenu", currentAltMenu);
    v("currentCustomizationMenu", currentCustomizationMenu);
    v("currentTuningType", currentTuningType);
    v("currentGameStatus", currentGameStatus);
    v("garageLoaded", garageLoaded);
    // Static, so it reports one value for the whole process, whichever garage instance is visited.
    v("hourSet", hourSet);
    // scp may be null, for which an empty string is reported instead of dereferencing it. It is
    // listed apart from currentCarID, so a reader can compare the loaded stock data with the
    // current car.
    v("scpCarID", scp ? scp->carID : std::string());
    v("currentCarNumber", currentCarNumber);
    // Container sizes are reported as int counts in place of the lists themselves; an empty list
    // gives 0.
    v("carCount", int(cars.size()));
    v("currentCarID", currentCarID);
    v("currentPrice", currentPrice);
    v("currentCustomizationName", currentCustomizationName);
    v("currentCustomizationPrice", currentCustomizationPrice);
    v("currentArrayNumber", currentArrayNumber);
    v("selectedTireSizeID", selectedTireSizeID);
    v("currentRimSizeLevel", currentRimSizeLevel);
    v("confirmPending", confirmPending_);
    v("currentVinylFamily", currentVinylFamily);
    v("currentPartKind", currentPartKind);
    v("currentMapArrayNo", currentMapArrayNo);
    v("mapCount", int(mapParents.size()));
    v("selectorDotCount", int(selectorDots.size()));
}

}  // namespace sl

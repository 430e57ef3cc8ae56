#pragma once
// Saves what the window's back buffer holds now as a PNG.
#include <filesystem>
#include <string>

namespace sl {

bool SaveWindowPng(const std::filesystem::path& file, int width, int height, std::string& error);

}  // namespace sl

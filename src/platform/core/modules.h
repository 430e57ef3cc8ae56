#pragma once
// Parts of the game built as modules that are opened only when first needed (the desktop
// shell, the HTTP client), so that a run which never needs them never loads their libraries.
#include <string>

namespace sl {

// Opens `file` (looked for beside the running binary, then in ../lib/streetline; the
// environment variable `envOverride`, when set, names the file instead) and returns the
// address of `symbol` in it, or null with the reason in `error` (the files tried, or the
// loader's message). A module once opened stays open for the life of the process.
void* LoadModuleSymbol(const char* file, const char* envOverride, const char* symbol,
                       std::string& error);

}  // namespace sl

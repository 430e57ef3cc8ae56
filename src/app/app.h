#pragma once
namespace sl {
// The whole program: command line, save folder, store, engine, game, shell.
int RunApp(int argc, char** argv);
}  // namespace sl

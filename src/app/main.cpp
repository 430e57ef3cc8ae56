/*
 * Passes the command line to RunApp and returns its status.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return sl::RunApp(argc, argv);
}

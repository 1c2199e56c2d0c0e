#include <cstdio>
#include <cstdlib>

#include "app/TrawlixApp.h"

int main(int argc, char** argv) {
    trawlix::CTrawlixApp app;
    const int result = app.Run(argc, argv);
    // A worker that outlived its wait at the close may still be running: the process ends
    // here without destroying the globals (locks, flags) such a worker still uses.
    std::fflush(nullptr);
    std::quick_exit(result);
}

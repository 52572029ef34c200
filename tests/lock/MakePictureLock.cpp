// Renders every case of the picture lock with a built plugin and writes the
// references the lock test compares with. Run it only when a change to the
// picture is intended, and look at the new references before committing.
//
// Usage: vyx_make_picture_lock [PLUGIN] [FOLDER]
//   PLUGIN defaults to this build's VyxOrvane, FOLDER to tests/lock/references.

#include "tests/lock/PictureLock.h"

#include "host/GLContext.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string plugin = argc > 1 ? argv[1] : VYX_PLUGIN_PATH;
    const std::string folder = argc > 2 ? argv[2] : VYX_LOCK_FOLDER;
    vyx::host::GLContext context;
    std::string error;
    if (!context.Create(error)) {
        std::fprintf(stderr, "vyx_make_picture_lock: %s\n", error.c_str());
        return 1;
    }
    for (const vyx::lock::LockCase& c : vyx::lock::LockCases()) {
        vyx::host::Image sheet;
        const std::string path = folder + "/" + c.name + ".png";
        if (!vyx::lock::RenderCase(plugin, c, sheet, error) || !vyx::host::WritePng(path, sheet, error)) {
            std::fprintf(stderr, "vyx_make_picture_lock: %s: %s\n", c.name.c_str(), error.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

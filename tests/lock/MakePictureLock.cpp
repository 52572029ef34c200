// Renders every case of the picture lock with a built plugin and writes the
// references the lock test compares with. Run it only when a change to the
// picture is intended, and look at the new references before committing.
//
// Usage: vyx_make_picture_lock [--materials] [PLUGIN] [FOLDER]
//   PLUGIN defaults to this build's VyxOrvane, FOLDER to tests/lock/references.
//   --materials renders the debris material scenes instead, which are kept
//   nowhere: render them with the plugin before and after a change to how
//   debris is drawn, each into a folder of its own, and compare the two
//   with scripts/compare-pictures.py.

#include "tests/lock/PictureLock.h"

#include "host/GLContext.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bool materials = argc > 1 && std::string(argv[1]) == "--materials";
    const int first = materials ? 2 : 1;
    const std::string plugin = argc > first ? argv[first] : VYX_PLUGIN_PATH;
    const std::string folder = argc > first + 1 ? argv[first + 1] : VYX_LOCK_FOLDER;
    if (materials && argc <= first + 1) {
        std::fprintf(stderr, "vyx_make_picture_lock: --materials takes a plugin and a folder of its own\n");
        return 1;
    }
    vyx::host::GLContext context;
    std::string error;
    if (!context.Create(error)) {
        std::fprintf(stderr, "vyx_make_picture_lock: %s\n", error.c_str());
        return 1;
    }
    for (const vyx::lock::LockCase& c : materials ? vyx::lock::MaterialCases() : vyx::lock::LockCases()) {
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

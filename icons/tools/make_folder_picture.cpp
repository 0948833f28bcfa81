// Writes the folder picture that the program ships in its icon-cache folder:
//   quillmoor_make_folder_picture OUTPUT.bmp
#include <cstdio>

#include "icons/drawn_icons.h"
#include "platform/bitmap/bmp_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    if (!qm::SaveBmpFile(qm::DrawnFolderIcon(qm::TRgb{255, 255, 255}), argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// quillmoor: the desktop administration program, with the server running in
// the same process.
#include "admin/desktop_program.h"

int main(int argc, char** argv) { return qm::RunDesktopProgram(argc, argv); }

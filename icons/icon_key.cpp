#include "icons/icon_key.h"

namespace qm {

namespace {

std::string LowerAsciiLetters(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string IconKeyFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = LowerAsciiLetters(slash == std::string::npos ? path : path.substr(slash + 1));
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string extension = name.substr(dot);
    if (extension == ".exe" || extension == ".ico") return name;
    return extension;
}

}  // namespace qm

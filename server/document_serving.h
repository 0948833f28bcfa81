#pragma once

#include <string>

#include "server/request_context.h"

namespace qm {

// Answers with the file at `diskPath` (an existing file). `inIconFolder` is
// true when the path was built from an "/icon-cache/" document: such files go
// to anybody, without the conditional answer, the masks or a log line.
void ServeFile(TRequestContext& context, const std::string& diskPath, bool inIconFolder);

// Answers with the file-type icon for `iconName` (the text after "/icon-cache/"
// in the document), or with an empty answer when there is none.
void ServeFileIcon(TRequestContext& context, const std::string& iconName);

// Answers with a reduced copy of the picture whose disk path follows
// "\QUILLPREVIEW\" in `virtualPath`, or with the login page for a visitor.
void ServePreview(TRequestContext& context, const std::string& virtualPath);

}  // namespace qm

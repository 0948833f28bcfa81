#pragma once

#include "server/request_context.h"

namespace qm {

// The three disk-changing actions chosen by the field `act`, for a logged-in
// user only and only on POST (the caller checks both). Each returns whether
// the request goes on: a refusal or failure has already been answered with the
// message page when it returns false.
bool DeleteFileAction(TRequestContext& context);   // act "DEL"
bool MakeFolderAction(TRequestContext& context);   // act "MKD"
bool RemoveFolderAction(TRequestContext& context); // act "RMD"

}  // namespace qm

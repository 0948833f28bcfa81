/*
 * Hands WriteContent to the connection set on this answer. With none set, nothing is written and
 * the result is false.
 */
#include "platform/http/response.h"

#include "platform/http/connection.h"

namespace qm {

THttpResponse::~THttpResponse() = default;

bool THttpResponse::WriteContent() {
  if (fConnection == nullptr) return false;
  return fConnection->WriteResponse(*this);
}

}  // namespace qm

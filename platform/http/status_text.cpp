/*
 * Maps HTTP status codes to reason phrases, builds the short HTML page for the layer's own
 * refusals from them, and strips line-breaking characters from text bound for a header line.
 */
#include "platform/http/status_text.h"

#include <algorithm>

namespace qm {

std::string ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Any code not listed here gets "Unknown", so StatusPage(418) reads "418 Unknown".
    default: return "Unknown";
  }
}

std::string StatusPage(int status) {
  return "<html><body><h1>" + std::to_string(status) + " " + ReasonPhrase(status) + "</h1></body></html>";
}

std::string HeaderSafe(std::string text) {
  // The characters are deleted rather than replaced, so "a\r\nb" becomes "ab" and cannot start a
  // second header line.
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  return text;
}

}  // namespace qm

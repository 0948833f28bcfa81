#pragma once

#include <string>
#include <string_view>

#include "html/page_look.h"

namespace qm {

struct TUserData;

// The login form, posting username and password to "/". When look.LogoFile
// names an existing file, the page shows it from /icon-cache/logo<ext>,
// first copying it to look.Mainpath + "icon-cache/logo<ext>" unless a copy is
// already there (a copy is never replaced here). Line breaks are CR.
std::string BuildLoginPage(const TPageLook& look);
std::string BuildLoginPage();

// The upload form: a multipart form without action, so the file goes to the
// URL the page was asked with, and a Back button posting act=REFRESH with
// curr. curr and shown are HTML-escaped. Line breaks are CR.
std::string BuildUploadPage(const TPageLook& look, std::string_view curr, std::string_view shown);
std::string BuildUploadPage(const TUserData& account, std::string_view shown);

// The make-directory form, posting dir, act=MKD and curr to the page's own
// URL, with the same Back button. Line breaks are CR.
std::string BuildMakeDirPage(const TPageLook& look, std::string_view curr, std::string_view shown);
std::string BuildMakeDirPage(const TUserData& account, std::string_view shown);

}  // namespace qm

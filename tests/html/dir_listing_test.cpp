/*
 * Checks the HTML directory listing: AppendDirListing writes the table for one real folder,
 * BuildListingPage wraps that table, or an alias list at the virtual root, in the page head, a
 * toolbar of post forms and the foot, and the account-taking overloads look the account up again
 * in the global accounts table. Each test builds a share folder inside a temporary folder, fills
 * it with files and subfolders of known sizes and times, and compares either the whole output or
 * pieces found with small string helpers. The rights on TUserData decide which columns, buttons
 * and forms appear.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>

#include "accounts/accounts.h"
#include "accounts/password.h"
#include "html/dir_listing.h"
#include "html/page_frame.h"
#include "html/url_encode.h"
#include "page_test_support.h"
#include "settings/settings.h"
#include "util/date_time.h"

namespace qm {
namespace {

using test::DefaultLook;

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Counts non-overlapping matches; each search resumes just past the previous match.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The link texts of a listing, in page order.
std::vector<std::string> LinkTexts(const std::string& page) {
  std::vector<std::string> texts;
  const std::string open = "<a class=\"normal\" href=\"";
  // The text is taken from the first "\">" after the anchor's start up to the next "</a>", so
  // every such anchor is expected to be closed.
  for (auto at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    const auto start = page.find("\">", at) + 2;
    texts.push_back(page.substr(start, page.find("</a>", start) - start));
  }
  return texts;
}

// Cell counts of the table rows that hold entries (between "  <tr>" and "  </tr>").
std::vector<size_t> EntryRowCells(const std::string& page) {
  std::vector<size_t> cells;
  // Only rows opened exactly with "  <tr>\r\n" count; the header and total rows open with "  <tr
  // valign=top>" and are skipped.
  for (auto at = page.find("  <tr>\r\n"); at != std::string::npos; at = page.find("  <tr>\r\n", at + 1)) {
    const auto end = page.find("  </tr>\r\n", at);
    cells.push_back(CountOf(page.substr(at, end - at), "<td"));
  }
  return cells;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  TDateTime value = 0;
  // A date the encoder refuses fails the current test, though a value is still returned.
  EXPECT_TRUE(TryEncodeDateTime(year, month, day, hour, minute, second, 0, value));
  return TimeTFromDateTime(value);
}

class DirListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fTemp.Path().empty());
    fShare = fTemp.Path() + "share/";
    // fShare ends in '/', and the expected form values are built as fShare plus the entry name.
    ASSERT_EQ(::mkdir(fShare.c_str(), 0755), 0);
  }

  void MakeFile(const std::string& name, size_t size) {
    // The file holds size copies of 'x', so the listed sizes equal the given numbers exactly.
    std::ofstream(fShare + name, std::ios::binary) << std::string(size, 'x');
  }
  void MakeFolder(const std::string& name) { ASSERT_EQ(::mkdir((fShare + name).c_str(), 0755), 0); }
  void SetTime(const std::string& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    // Access and modification time are both set to the same whole second.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }
  // Gives every entry, the share and its parent one modification time.
  void SetAllTimes(std::time_t when) {
    // Symlinks are skipped; the share and its parent get the same time too, so every date in the
    // table matches whichever folder a row's date comes from.
    for (const auto& entry : std::filesystem::directory_iterator(fShare)) {
      if (!entry.is_symlink()) SetTime(entry.path().string(), when);
    }
    SetTime(fShare, when);
    SetTime(fTemp.Path(), when);
  }

  std::string Listing(const TUserData& account, const std::string& urlPath = "/Music/Rock",
                      const TPageLook& look = DefaultLook()) {
    std::string out;
    // The same share path fills both folder fields, and a null alias list makes this an ordinary
    // folder listing rather than the virtual root.
    AppendDirListing(out, look, account, TListingPlace{urlPath, fShare, fShare, nullptr, "/icon-cache/"});
    return out;
  }

  test::TTempFolder fTemp;
  std::string fShare;
};

TEST_F(DirListingTest, WritesTheTableRowByRow) {
  MakeFolder("Sub");
  MakeFile("a b.txt", 3);
  MakeFile(".hidden", 5);
  const std::time_t when = LocalTime(2024, 3, 5, 14, 7, 9);
  SetAllTimes(when);
  const std::string date = DateTimeToText(DateTimeFromTimeT(when));
  TUserData account;
  // Either delete right adds the Action column; with both, the folder row gets a remove form and
  // the file row a delete form.
  account.allow_deletefile = account.allow_deletedirectory = true;

  // Navigation and folder rows use the fixed folder icon, while a file's icon URL is the icon
  // prefix plus its encoded full path, followed by a space before </td>.
  const std::string icon =
      "    <td width=16 style=\"background: #ffffff; \"><img style=\"width: 99%;\" "
      "src=\"/icon-cache/FolderExt.bmp\"></td>\r\n";
  // ".hidden" is left out, the root row has no date, and the total counts files only: Sub is not
  // counted, giving "1 items (3 Byte(s))".
  const std::string expected =
      "\r\n<!-- START of QUILL GENERATED DIRLIST -->\r\n\r\n"
      "<table bgcolor=#ffffff class=\"evenOddColorTable\" style=\"width: 100%; \">\r\n"
      "  <tr valign=top>\r\n"
      "    <td width=25></td>\r\n"
      "    <td><i>Filename</i></td>\r\n"
      "    <td width=110><i>Size</i></td>\r\n"
      "    <td width=150><i>Date</i></td>\r\n"
      "    <td align=right width=90><i>Action</i></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n" +
      icon +
      "    <td><a class=\"normal\" href=\"/\">Back to root directory</a></td>\r\n"
      "    <td></td>\r\n    <td></td>\r\n    <td></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n" +
      icon +
      "    <td><a class=\"normal\" href=\"/Music\">Up to higher level directory</a></td>\r\n"
      "    <td></td>\r\n"
      "    <td>" + date + "</td>\r\n"
      "    <td></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n" +
      icon +
      "    <td><a class=\"normal\" href=\"/Music/Rock/Sub\">Sub</a></td>\r\n"
      "    <td></td>\r\n"
      "    <td>" + date + "</td>\r\n"
      "    <td align=right width=90><form name=\"fd1\" method=\"post\"><input type=hidden name=\"act\" "
      "value=\"RMD\"><input type=hidden name=\"dir\" value=\"" + fShare + "Sub\"><input type=submit "
      "value=\"remove\" class=\"btn\" style=\"width: 99%\"></form></td>\r\n"
      "  </tr>\r\n"
      "  <tr>\r\n"
      "    <td width=16 style=\"background: #ffffff; \"><img style=\"width: 99%;\" src=\"/icon-cache/" +
      UrlEncodePath(fShare) + "a%20b.txt\"> </td>\r\n"
      "    <td><a class=\"normal\" href=\"/Music/Rock/a%20b.txt\">a b.txt</a></td>\r\n"
      "    <td>3 Byte(s)</td>\r\n"
      "    <td>" + date + "</td>\r\n"
      "    <td align=right width=90><form method=\"post\"><input type=hidden name=\"act\" value=\"DEL\">"
      "<input type=hidden name=\"filename\" value=\"" + fShare + "a b.txt\"><input type=submit "
      "value=\"delete\" class=\"btn\" style=\"width: 99%\"></form></td>\r\n"
      "  </tr>\r\n"
      "  <tr valign=top>\r\n"
      "    <td colspan=6><i>1 items (3 Byte(s))</i></td>\r\n"
      "  </tr>\r\n"
      "</table>\r\n\r\n<!-- End of QUILL GENERATED DIRLIST -->\r\n";
  EXPECT_EQ(Listing(account), expected);
}

// Folders come before files and each group is ordered ignoring case; "a#b c%.txt" sorts before
// "A.txt" because '#' comes before '.', and the UTF-8 name comes after the ASCII letters.
TEST_F(DirListingTest, SortsFoldersThenFilesIgnoringCaseAndHidesDotNames) {
  for (const char* folder : {"Zeta", "alpha", ".git", "sub folder"}) MakeFolder(folder);
  const struct {
    const char* name;
    size_t size;
  } files[] = {{"b.txt", 3}, {"A.txt", 1}, {"a#b c%.txt", 2}, {"<x>&y.txt", 0}, {".hidden", 1000},
               {"photo.jpeg", 4}, {"PHOTO.JPG", 5}, {"\xC3\xA4.txt", 6}};
  for (const auto& file : files) MakeFile(file.name, file.size);

  const std::string listing = Listing(TUserData{});
  const std::vector<std::string> expected = {
      "Back to root directory", "Up to higher level directory", "alpha", "sub folder", "Zeta",
      "&lt;x&gt;&amp;y.txt", "a#b c%.txt", "A.txt", "b.txt", "photo.jpeg", "PHOTO.JPG", "\xC3\xA4.txt"};
  EXPECT_EQ(LinkTexts(listing), expected);
  // Seven visible files of 3, 1, 2, 0, 4, 5 and 6 bytes give the total of 21.
  EXPECT_NE(listing.find("<td colspan=6><i>7 items (21 Byte(s))</i></td>"), std::string::npos);
  // Dot names appear nowhere in the page, not only among the links.
  EXPECT_EQ(listing.find(".git"), std::string::npos);
  EXPECT_EQ(listing.find(".hidden"), std::string::npos);
}

TEST_F(DirListingTest, EncodesLinkTargetsAndEscapesTexts) {
  MakeFolder("sub folder");
  for (const char* name : {"a#b c%.txt", "<x>&y.txt", "\xC3\xA4.txt", "q?\".txt"}) MakeFile(name, 1);
  TUserData account;
  account.allow_deletefile = true;
  const std::string listing = Listing(account);
  const struct {
    const char* text;
  } expected[] = {
      {"href=\"/Music/Rock/sub%20folder\">sub folder</a>"},
      {"href=\"/Music/Rock/a%23b%20c%25.txt\">a#b c%.txt</a>"},
      {"href=\"/Music/Rock/%3Cx%3E%26y.txt\">&lt;x&gt;&amp;y.txt</a>"},
      {"href=\"/Music/Rock/%C3%A4.txt\">\xC3\xA4.txt</a>"},
      {"href=\"/Music/Rock/q%3F%22.txt\">q?&quot;.txt</a>"},
      {"a%23b%20c%25.txt\"> </td>"},
      {"name=\"filename\" value=\"<share>&lt;x&gt;&amp;y.txt\">"},
      {"name=\"filename\" value=\"<share>q?&quot;.txt\">"},
  };
  for (const auto& row : expected) {
    std::string text = row.text;
    // The placeholder is replaced by the real share path; 7 is the length of "<share>".
    if (const auto at = text.find("<share>"); at != std::string::npos) text.replace(at, 7, fShare);
    SCOPED_TRACE(text);
    EXPECT_NE(listing.find(text), std::string::npos);
  }
}

TEST_F(DirListingTest, RightsDecideTheActionColumnAndButtons) {
  MakeFolder("Live");
  MakeFolder("Demos");
  MakeFile("song.mp3", 10);
  const struct {
    bool deleteFile, deleteFolder;
    size_t cells, removeForms, deleteForms;
  } rows[] = {
      {false, false, 4, 0, 0},
      {true, false, 5, 0, 1},
      {false, true, 5, 2, 0},
      {true, true, 5, 2, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "deletefile=" << row.deleteFile << " deletedirectory=" << row.deleteFolder);
    TUserData account;
    account.allow_deletefile = row.deleteFile;
    account.allow_deletedirectory = row.deleteFolder;
    const std::string listing = Listing(account);
    EXPECT_EQ(CountOf(listing, "<i>Action</i>"), row.cells == 5 ? 1u : 0u);
    // Back, "..", two folders and one file: every row has the header's cell count.
    EXPECT_EQ(EntryRowCells(listing), std::vector<size_t>(5, row.cells));
    EXPECT_EQ(CountOf(listing, "value=\"RMD\""), row.removeForms);
    EXPECT_EQ(CountOf(listing, "value=\"DEL\""), row.deleteForms);
    // The remove forms are numbered by their place in the sorted folder list ("..", Demos, Live).
    if (row.removeForms > 0) {
      EXPECT_NE(listing.find("<form name=\"fd1\" method=\"post\"><input type=hidden name=\"act\" value=\"RMD\">"
                             "<input type=hidden name=\"dir\" value=\"" + fShare + "Demos\">"),
                std::string::npos);
      // The second folder, Live, gets the form name fd2.
      EXPECT_NE(listing.find("name=\"fd2\""), std::string::npos);
    }
  }
}

TEST_F(DirListingTest, PreviewsOnlyJpgAndBmpWhenTurnedOn) {
  // "jpg" has no extension at all, and ".jpeg" and ".png" are other extensions.
  for (const char* name : {"PHOTO.JPG", "pic.bmp", "photo.jpeg", "photo.png", "jpg"}) MakeFile(name, 1);
  auto look = DefaultLook();
  // With the look exactly as DefaultLook gives it, no preview appears.
  EXPECT_EQ(Listing(TUserData{}, "/Music/Rock", look).find("QUILLPREVIEW"), std::string::npos);

  look.previewpictures = true;
  const std::string listing = Listing(TUserData{}, "/Music/Rock", look);
  // Only the .JPG and .bmp files get previews, so the extension matches ignoring case.
  EXPECT_EQ(CountOf(listing, "QUILLPREVIEW"), 2u);
  // The preview image follows the link inside the same cell, with the encoded full path after
  // /QUILLPREVIEW/.
  const std::string prefix = "<br><img border=0 src=\"/QUILLPREVIEW/" + UrlEncodePath(fShare);
  EXPECT_NE(listing.find(">PHOTO.JPG</a>" + prefix + "PHOTO.JPG\"></td>"), std::string::npos);
  EXPECT_NE(listing.find(">pic.bmp</a>" + prefix + "pic.bmp\"></td>"), std::string::npos);
}

TEST_F(DirListingTest, ParentAndFolderLinksFollowTheUrlPath) {
  MakeFolder("Live");
  const struct {
    const char* urlPath;
    const char* parent;
    const char* folder;
  } rows[] = {
      {"/Music/Rock", "/Music", "/Music/Rock/Live"},
      {"/Music/Rock/", "/Music", "/Music/Rock/Live"},
      {"/Music", "/", "/Music/Live"},
      {"/My Music/a#b", "/My%20Music", "/My%20Music/a%23b/Live"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.urlPath);
    const std::string listing = Listing(TUserData{}, row.urlPath);
    EXPECT_NE(listing.find(std::string("href=\"") + row.parent + "\">Up to higher level directory</a>"),
              std::string::npos);
    EXPECT_NE(listing.find(std::string("href=\"") + row.folder + "\">Live</a>"), std::string::npos);
  }
}

TEST_F(DirListingTest, EmptyAndMissingFoldersListOnlyBackAndParent) {
  const std::string zeroDate = DateTimeToText(0);
  // An empty share and a missing one both give only the two navigation rows and a zero total.
  for (const std::string& folder : {fShare, fShare + "missing/"}) {
    SCOPED_TRACE(folder);
    std::string listing;
    AppendDirListing(listing, DefaultLook(), TUserData{},
                     TListingPlace{"/Music", folder, folder, nullptr, "/icon-cache/"});
    EXPECT_EQ(LinkTexts(listing), (std::vector<std::string>{"Back to root directory", "Up to higher level directory"}));
    EXPECT_NE(listing.find("<i>0 items (0 Byte(s))</i>"), std::string::npos);
  }
  std::string missing;
  // With the folder given without its trailing slash, the parent row of a missing folder shows
  // DateTimeToText(0).
  AppendDirListing(missing, DefaultLook(), TUserData{},
                   TListingPlace{"/Music", fShare + "missing", fShare + "missing/", nullptr, "/icon-cache/"});
  EXPECT_NE(missing.find("directory</a></td>\r\n    <td></td>\r\n    <td>" + zeroDate + "</td>"), std::string::npos);
}

TEST_F(DirListingTest, AnEntryThatCannotBeReadShowsMinusOneAndTheZeroDate) {
  // A dangling symlink cannot be read, so its size shows as -1 and its date as the zero date.
  ASSERT_EQ(::symlink((fShare + "nowhere").c_str(), (fShare + "gone.txt").c_str()), 0);
  const std::time_t midnight = LocalTime(2023, 11, 2, 0, 0, 0);
  // One second past noon, so the time is kept for this file while night.txt shows the date alone.
  const std::time_t noon = LocalTime(2023, 11, 2, 12, 0, 1);
  MakeFile("night.txt", 2);
  SetTime(fShare + "night.txt", midnight);
  MakeFile("noon.txt", 0);
  SetTime(fShare + "noon.txt", noon);

  const std::string listing = Listing(TUserData{});
  EXPECT_NE(listing.find(">gone.txt</a></td>\r\n    <td>-1 Byte(s)</td>\r\n    <td>" + DateTimeToText(0) + "</td>"),
            std::string::npos);
  // At exactly midnight the time is left out.
  const std::string nightDate = DateTimeToText(DateTimeFromTimeT(midnight));
  EXPECT_EQ(nightDate, DateToText(DateTimeFromTimeT(midnight)));
  EXPECT_NE(listing.find(">night.txt</a></td>\r\n    <td>2 Byte(s)</td>\r\n    <td>" + nightDate + "</td>"),
            std::string::npos);
  EXPECT_NE(listing.find(">noon.txt</a></td>\r\n    <td>0 Byte(s)</td>\r\n    <td>" +
                         DateTimeToText(DateTimeFromTimeT(noon)) + "</td>"),
            std::string::npos);
  // The unreadable entry adds nothing to the total.
  EXPECT_NE(listing.find("<i>3 items (2 Byte(s))</i>"), std::string::npos);
}

TEST_F(DirListingTest, TheVirtualRootListsAliasesWithoutParentOrRemoveButtons) {
  const std::time_t when = LocalTime(2022, 7, 1, 9, 30, 0);
  SetTime(fShare, when);
  // Aliases come in an order different from the expected one, and the Photos folder does not
  // exist.
  const TStringList dirs = {"Photos=" + fTemp.Path() + "no-such-folder", "Music=" + fShare, "My Stuff=/"};
  TUserData account;
  account.allow_deletefile = account.allow_deletedirectory = account.allow_upload = account.allow_makedirectory = true;

  for (const char* requested : {"/", "/NotAnAlias"}) {
    SCOPED_TRACE(requested);
    // "/" passes the share path as the real folder and "/NotAnAlias" passes none; both must give
    // the same alias page.
    const std::string realFolder = requested == std::string("/") ? fShare : std::string();
    const std::string page =
        BuildListingPage(DefaultLook(), account, TListingPlace{requested, realFolder, {}, &dirs, "/icon-cache/"});
    // Aliases are listed by name, each linking to "/" plus its encoded alias.
    EXPECT_EQ(LinkTexts(page), (std::vector<std::string>{"Music", "My Stuff", "Photos"}));
    EXPECT_NE(page.find("href=\"/Music\">Music</a></td>\r\n    <td></td>\r\n    <td>" +
                        DateTimeToText(DateTimeFromTimeT(when)) + "</td>\r\n    <td></td>\r\n"),
              std::string::npos);
    EXPECT_NE(page.find("href=\"/My%20Stuff\">My Stuff</a>"), std::string::npos);
    // The missing Photos folder gets an empty date cell rather than the zero date.
    EXPECT_NE(page.find("href=\"/Photos\">Photos</a></td>\r\n    <td></td>\r\n    <td></td>\r\n"), std::string::npos);
    // Even with every right, the alias page has no remove, upload or make-dir forms; Refresh
    // stays.
    EXPECT_EQ(page.find("value=\"RMD\""), std::string::npos);
    EXPECT_NE(page.find("<td colspan=6><i>0 items (0 Byte(s))</i></td>"), std::string::npos);
    EXPECT_EQ(page.find("value=\"UPLOAD\""), std::string::npos);
    EXPECT_EQ(page.find("value=\"MKDIR\""), std::string::npos);
    EXPECT_NE(page.find("value=\"REFRESH\""), std::string::npos);
  }
}

TEST_F(DirListingTest, TheListingPageWrapsTheTableInHeadToolbarAndFoot) {
  MakeFile("x.txt", 1);
  TUserData account;
  // curr is echoed into each toolbar form and must be HTML-escaped there.
  account.curr = "/srv/a&b/";
  account.allow_upload = account.allow_makedirectory = true;
  const auto look = DefaultLook();
  const TListingPlace place{"/Music/<Rock>", fShare, fShare, nullptr, "/icon-cache/"};

  // Builds one toolbar cell: a post form carrying act and curr and a submit button with the
  // caption.
  auto cell = [](const std::string& act, const std::string& caption) {
    return "    <td>\r\n    <form method=\"post\">\r\n    <input type=hidden name=\"act\" value=\"" + act +
           "\">\r\n    <input type=hidden name=\"curr\" value=\"/srv/a&amp;b/\">\r\n"
           "    <input type=submit class=\"btn\" value=\"" + caption + "\">\r\n    </form>\r\n    </td>\r\n";
  };
  std::string table;
  AppendDirListing(table, look, account, place);
  // The title goes into BuildPageHead as given and is escaped only in the heading row; for this
  // account with no user name the Logout form carries "Anonymous".
  const std::string expected =
      BuildPageHead(look, "/Music/<Rock>", "") + "<table>\r\n  <tr>\r\n" + cell("REFRESH", "Refresh") +
      cell("UPLOAD", "Upload") + cell("MKDIR", "Make Dir") +
      "    <td>\r\n    <form action=\"/\" method=\"post\">\r\n"
      "    <input type=hidden name=\"username\" value=\"Anonymous\">\r\n"
      "    <input type=submit class=\"btn\" value=\"Logout\">\r\n    </form>\r\n    </td>\r\n"
      "  </tr>\r\n</table>\r\n\r\n  </td>\r\n</tr>\r\n"
      "<tr valign=top>\r\n"
      "  <td bgcolor=#cccccc><font face=\"Verdana\" size=3 color=#000000>Directory Listing of /Music/&lt;Rock&gt;"
      "</font></td>\r\n"
      "</tr>\r\n\r\n<tr valign=top>\r\n<td bgcolor=#ffffff>" +
      table + "</td>\r\n</tr>\r\n\r\n" + BuildPageFoot(look);
  EXPECT_EQ(BuildListingPage(look, account, place), expected);
  // Inside the table the same URL path is percent-encoded in the links.
  EXPECT_NE(table.find("href=\"/Music/%3CRock%3E/x.txt\""), std::string::npos);

  // Without the rights only Refresh and Logout remain.
  account.allow_upload = account.allow_makedirectory = false;
  const std::string plain = BuildListingPage(look, account, place);
  // Without upload and make-dir rights only the Refresh and Logout buttons are left.
  EXPECT_EQ(CountOf(plain, "<input type=submit class=\"btn\""), 2u);
}

// The request side's entry point looks the account up again for what it lists.
class ListingWithAccountsTest : public DirListingTest {
 protected:
  void SetUp() override {
    DirListingTest::SetUp();
    // Settings and accounts are set up before ann is added and torn down in reverse order; ann's
    // virtualdir uses the "alias=path;" form.
    InitSettings();
    InitAccounts();
    TUserData ann;
    ann.user = "ann";
    ann.pass = HashPassword("pw");
    ann.virtualdir = "Music=" + fShare + ";";
    ASSERT_TRUE(AddAccount(ann));
  }
  void TearDown() override {
    DoneAccounts();
    DoneSettings();
  }
};

TEST_F(ListingWithAccountsTest, ListsTheAccountsFoldersAndMapsTheUrlPathAgain) {
  MakeFolder("Rock");
  std::ofstream(fShare + "Rock/song.mp3") << "abc";
  const TUserData ann = GetAccount("ann", "pw");
  // An empty user would mean GetAccount did not find ann with that password.
  ASSERT_EQ(ann.user, "ann");

  // The alias list on the root page comes from the stored account found again.
  const std::string root = BuildListingPage(ann, "/", "", "", "/icon-cache/");
  EXPECT_EQ(LinkTexts(root), (std::vector<std::string>{"Music"}));

  const std::string rock = BuildListingPage(ann, "/Music/Rock", fShare + "Rock", "", "/icon-cache/");
  EXPECT_NE(rock.find("href=\"/Music/Rock/song.mp3\">song.mp3</a>"), std::string::npos);
  EXPECT_NE(rock.find("<i>1 items (3 Byte(s))</i>"), std::string::npos);

  // With these arguments only the bare table is returned, starting with the START marker.
  const std::string table = BuildDirListing(ann, "/Music/Rock/", fShare + "Rock", true, "", "/icon-cache/");
  EXPECT_EQ(table.rfind("\r\n<!-- START of QUILL GENERATED DIRLIST -->", 0), 0u);
  EXPECT_NE(table.find(">song.mp3</a>"), std::string::npos);

  // An account that cannot be found again lists no folders at the root.
  TUserData stranger = ann;
  // A changed password hash makes the account impossible to find again, so no folders are listed.
  stranger.pass = "wrong";
  EXPECT_TRUE(LinkTexts(BuildListingPage(stranger, "/", "", "", "/icon-cache/")).empty());
}

}  // namespace
}  // namespace qm

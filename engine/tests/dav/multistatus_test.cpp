/*
 * Feeds hand-written WebDAV listings to the XML parser and checks the entries it yields, then
 * checks the date and checksum parsers that read single property values. Most listings are built
 * by document_of, which wraps a fragment in one response, and entry_of, which parses it and
 * returns the first entry. must unwraps a result that has to succeed, while must_fail returns the
 * error of one that has to fail. The cases fall into three groups: values that are read, odd
 * values replaced by a default or a placeholder, and documents refused as a whole.
 */
#include "engine/src/dav/multistatus.h"

#include <gtest/gtest.h>

#include "engine/src/dav/http_date.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::dav {
namespace {

std::string document_of(const std::string& response) {
  return "<d:multistatus xmlns:d='DAV:'><d:response>" + response + "</d:response></d:multistatus>";
}

DavEntry entry_of(const std::string& response, const std::string& prolog = "") {
  return must(parse_multistatus(prolog + document_of(response))).entries.at(0);
}

// Matching goes by local name alone, so the undeclared x: prefix is accepted. The first entry is
// not a folder because its collection element stands beside resourcetype, not inside it. The href
// nested in owner must not replace that of the response. The empty response adds no entry, hence
// two entries out of three responses.
TEST(Multistatus, ReadsEveryPropertyByItsLocalName) {
  const Multistatus document = must(parse_multistatus(R"(<?xml version="1.0"?>
    <multistatus xmlns="DAV:" xmlns:oc="urn:a?b&amp;c" xmlns:nc="urn:n">
      <response><href> /f/e%cc%81t%C3%A9 </href><propstat><prop>
        <resourcetype/><collection/><owner><href>/someone</href></owner>
        <getetag>&quot;abc&quot;</getetag><oc:fileid>12</oc:fileid>
        <getcontentlength>+5000000000</getcontentlength>
        <getlastmodified>Sun, 06 Nov 1994 08:49:37 GMT</getlastmodified>
        <oc:checksums><oc:checksum>SHA1:aa SHA256:BB</oc:checksum></oc:checksums>
        <x:quota-available-bytes>-3</x:quota-available-bytes>
        <nc:trashbin-filename>a.txt</nc:trashbin-filename>
        <nc:trashbin-original-location>d/a.txt</nc:trashbin-original-location>
        <nc:trashbin-deletion-time>99</nc:trashbin-deletion-time>
      </prop><status>HTTP/1.1 200 OK</status></propstat></response>
      <response/>
      <response><href>/f/d/</href><resourcetype><collection></collection></resourcetype>
        <getcontentlength>7</getcontentlength><oc:size>9</oc:size>
        <quota-available-bytes></quota-available-bytes><getlastmodified>hier</getlastmodified>
        <status>HTTP/1.1 403 Forbidden</status></response>
    </multistatus>)"));

  EXPECT_EQ(document.declared, (Namespaces{"urn:a?b&c", "urn:n"}));
  ASSERT_EQ(document.entries.size(), 2U);
  const DavEntry& file = document.entries[0];
  // The href is trimmed, percent-decoded and composed: e followed by the combining accent %cc%81
  // becomes the single character é.
  EXPECT_EQ(file.href, "/f/été");
  EXPECT_FALSE(file.is_dir);
  EXPECT_EQ(file.etag, "abc");
  EXPECT_EQ(file.fileid, "12");
  // A leading plus is accepted, and the value exceeds 32 bits.
  EXPECT_EQ(file.size, 5'000'000'000U);
  EXPECT_EQ(file.mtime, 784'111'777);
  EXPECT_EQ(file.checksums, "SHA1:aa SHA256:BB");
  EXPECT_EQ(file.quota_available, -3);
  EXPECT_EQ(file.trash_filename, "a.txt");
  EXPECT_EQ(file.trash_original_location, "d/a.txt");
  EXPECT_EQ(file.trash_deleted_at, 99);
  const DavEntry& folder = document.entries[1];
  EXPECT_TRUE(folder.is_dir);
  // The content length of 7 is kept although a size of 9 follows. A blank quota stays unset, and
  // an unreadable date becomes 0.
  EXPECT_EQ(folder.size, 7U);
  EXPECT_EQ(folder.quota_available, std::nullopt);
  EXPECT_EQ(folder.mtime, 0);
}

TEST(Multistatus, IgnoresANamespaceThatCouldNotBeSentBack) {
  // U+FFFE and U+0001 are not allowed in XML 1.0, so a request repeating these namespaces would be
  // malformed. Both fields keep their default.
  const Multistatus document =
      must(parse_multistatus("<multistatus xmlns:oc='urn:&#xFFFE;' xmlns:nc='urn:&#1;'/>"));
  EXPECT_EQ(document.declared, Namespaces{});
}

TEST(Multistatus, TakesValuesFromSuccessfulGroupsOnly) {
  // A group without a status counts as successful, and the status may also come before or after
  // the properties. The size goes from 1 to 3, but the empty fileid of the last group does not
  // erase the 1 read earlier.
  const DavEntry entry = entry_of(
      "<propstat><prop><fileid>1</fileid><size>1</size></prop></propstat>"
      "<propstat><prop><fileid>2</fileid></prop><status>HTTP/1.1 404 Not Found</status></propstat>"
      "<propstat><status>HTTP/1.1 200 OK</status><prop><size>3</size><fileid/></prop></propstat>");
  EXPECT_EQ(entry.fileid, "1");
  EXPECT_EQ(entry.size, 3U);
}

TEST(Multistatus, ResolvesCharactersButNoEntity) {
  // Decoding happens once: &amp;gt; gives the text &gt; and not >. Inside CDATA nothing is
  // decoded.
  EXPECT_EQ(entry_of("<fileid>&#65;&#xE9;&lt;&amp;gt;<![CDATA[&lt;&<]]>lt;</fileid>").fileid,
            "Aé<&gt;&lt;&<lt;");
  // Each unknown name, forbidden code point or empty number becomes one question mark, so five
  // references give five marks.
  EXPECT_EQ(entry_of("<fileid>&nbsp;&#0;&#xD800;&#x110000;&#;</fileid>").fileid, "?????");

  const TempDir folder;
  folder.write("secret", "fuite");
  // Entities declared by the document are not expanded either, whether nested like b or read from
  // a file. Had the file been read, its content would show up in fileid.
  const std::string doctype =
      "<!DOCTYPE m [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;'>"
      "<!ENTITY file SYSTEM '" +
      folder.at("secret").bytes() + "'>]>";
  EXPECT_EQ(entry_of("<fileid x='&b;'>&b;-&file;</fileid>", doctype).fileid, "?-?");
}

TEST(Multistatus, ReadsALongDocumentWhereverItsBlocksEnd) {
  constexpr std::size_t kCount = 20'000;
  std::string document = "<multistatus>";
  // The text is about a megabyte, and the growing numbers shift each response against any fixed
  // block size. A block may thus end inside the two bytes of é or inside &amp;, and neither may be
  // lost or split.
  for (std::size_t i = 0; i < kCount; ++i) {
    document += "<response><x/><fileid>é&amp;" + std::to_string(i) + "</fileid></response>";
  }
  const auto entries = must(parse_multistatus(document + "</multistatus>")).entries;
  ASSERT_EQ(entries.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(entries[i].fileid, "é&" + std::to_string(i));
}

TEST(Multistatus, NeverTakesABrokenDocumentForAShortListing) {
  const std::string whole = document_of("<d:href>/a</d:href>");
  std::vector<std::string> documents = {"<html><body>Maintenance</body></html>",
                                        "<html>" + whole + "</html>", whole + whole,
                                        document_of("<a></b>"), document_of("<href>a & b</href>")};
  // Adds each strict prefix of a valid document, starting with the empty one. A transfer cut at
  // any byte must be an error, since a shorter listing would look like files that are gone.
  for (std::size_t size = 0; size < whole.size(); ++size)
    documents.push_back(whole.substr(0, size));
  for (const std::string& document : documents) {
    const auto result = parse_multistatus(document);
    EXPECT_TRUE(!result && result.error().is<EngineError::BadResponse>()) << document;
  }
}

TEST(Multistatus, SaysWhyADocumentIsRefused) {
  const std::pair<std::string, std::string> cases[] = {
      {"<html><body>Maintenance</body></html>", "document multistatus attendu"},
      {"<multistatus>\n<response>\n</href>", "mismatched tag (ligne 3)"},
      {document_of("<href>a & b</href>"), "référence non terminée"},
      {document_of("") + '\0', "caractère nul"},
  };
  for (const auto& [document, reason] : cases) {
    EXPECT_EQ(must_fail(parse_multistatus(document)).text(),
              "réponse du serveur illisible : " + reason);
  }
}

TEST(Multistatus, IsNeverReadAsUtf16) {
  std::string wide;
  // Puts a zero byte before each ASCII byte, which is big-endian UTF-16.
  for (const char byte : document_of("")) wide += {'\0', byte};
  EXPECT_FALSE(parse_multistatus(wide));
}

TEST(HttpDate, ReadsTheThreeFormsAndNoImpossibleDate) {
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"}) {
    EXPECT_EQ(parse_http_date(text), 784'111'777) << text;
  }
  EXPECT_EQ(parse_http_date("Thursday, 29-Feb-24 00:00:00 GMT"), 1'709'164'800);
  EXPECT_EQ(parse_http_date("Fri, 31 Dec 9999 23:59:59 GMT"), 253'402'300'799);
  // The second before 1970 gives no value instead of -1, and a zone other than GMT is refused
  // rather than converted.
  for (const char* text : {"", "1994-11-06T08:49:37Z", "Wed, 31 Dec 1969 23:59:59 GMT",
                           "Wed, 29 Feb 2023 00:00:00 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                           "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, xx Nov 1994 08:49:37 GMT",
                           "Sun, 06 Nov 1994 08:49:37 CET"}) {
    EXPECT_EQ(parse_http_date(text), std::nullopt) << text;
  }
}

TEST(StoredChecksum, IsTheFirstSha256Token) {
  // A no-break space and a tab both separate tokens, and the digest is lowercased. The prefix may
  // be in capitals or in small letters but not mixed, and must start its token. An empty digest
  // differs from none at all.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"SHA1:aa MD5:bb\u00A0SHA256:ABCDEF\tSHA256:00", "abcdef"},
      {"sha256:", ""},
      {"Sha256:ab xSHA256:ab", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [checksums, expected] : cases) {
    DavEntry entry;
    entry.checksums = checksums;
    EXPECT_EQ(parse_sha256_checksum(entry), expected) << checksums;
  }
}

}  // namespace
}  // namespace nimbrale::dav

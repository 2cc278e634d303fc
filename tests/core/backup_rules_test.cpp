// Android's backup takes the save and its backup copy, and nothing else: the rules name exactly
// the files the store writes under those names, in every section Android reads (Auto Backup up
// to Android 11, cloud backup and device transfer from Android 12).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/save_store.h"

namespace bv {
namespace {

std::string readRules(const std::string& name) {
  // Built by appending: GCC 12 warns falsely about `"literal" + std::string` at -O1 and up.
  std::string path = BV_SOURCE_DIR;
  path += "/app/android/app/src/main/res/xml/";
  path += name;
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The files of the "file" domain that the rules between <section> and </section> include, and
// whether anything else (another domain, an exclusion) is said there.
std::set<std::string> included(const std::string& xml, const std::string& section, bool& other) {
  std::set<std::string> files;
  const size_t from = xml.find("<" + section), to = xml.find("</" + section + ">");
  if (from == std::string::npos || to == std::string::npos) {
    ADD_FAILURE() << "no <" << section << "> section";
    return files;
  }
  const std::string body = xml.substr(from, to - from);
  const std::regex include(R"re(<include\s+domain="([^"]*)"\s+path="([^"]*)"\s*/>)re");
  for (std::sregex_iterator it(body.begin(), body.end(), include), end; it != end; ++it) {
    if ((*it)[1] == "file")
      files.insert((*it)[2]);
    else
      other = true;
  }
  if (body.find("<exclude") != std::string::npos) other = true;
  return files;
}

TEST(BackupRules, TakeTheSaveAndItsBackupAndNothingElse) {
  const std::set<std::string> save = {SaveStore::kMainName, SaveStore::kBackupName};
  struct Case {
    const char* file;
    const char* section;
  };
  const Case cases[] = {
      {"backup_rules.xml", "full-backup-content"},
      {"data_extraction_rules.xml", "cloud-backup"},
      {"data_extraction_rules.xml", "device-transfer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.section);
    const std::string xml = readRules(c.file);
    ASSERT_FALSE(xml.empty());
    bool other = false;
    EXPECT_EQ(included(xml, c.section, other), save);
    EXPECT_FALSE(other) << "only the two save files, in the app's files folder";
  }
  std::ifstream manifest(std::string(BV_SOURCE_DIR) +
                         "/app/android/app/src/main/AndroidManifest.xml");
  std::ostringstream m;
  m << manifest.rdbuf();
  EXPECT_NE(m.str().find(R"(android:fullBackupContent="@xml/backup_rules")"), std::string::npos);
  EXPECT_NE(m.str().find(R"(android:dataExtractionRules="@xml/data_extraction_rules")"),
            std::string::npos);
}

}  // namespace
}  // namespace bv

// The version record's numbers and texts follow the project's version, the one place
// the version is kept: a record edited by hand, or a version of a new shape, shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "res/VersionInfo.h"

namespace {

const char* Text(const char* key) {
    for (int i = 0; i < kVersionRecord.stringCount; ++i) {
        if (std::strcmp(kVersionRecord.strings[i].key, key) == 0) {
            return kVersionRecord.strings[i].value;
        }
    }
    return nullptr;
}

TEST(VersionRecordTest, NumbersAndTextsAreTheProjectVersion) {
    unsigned parts[4] = {0, 0, 0, 0};
    const int count = std::sscanf(QUARNEL_PROJECT_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1],
                                  &parts[2], &parts[3]);
    ASSERT_GE(count, 1) << QUARNEL_PROJECT_VERSION;
    const std::string commas = std::to_string(parts[0]) + ", " + std::to_string(parts[1]) + ", " +
                               std::to_string(parts[2]) + ", " + std::to_string(parts[3]);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kVersionRecord.fileVersion[i], parts[i]) << "part " << i;
        EXPECT_EQ(kVersionRecord.productVersion[i], parts[i]) << "part " << i;
    }
    ASSERT_NE(Text("FileVersion"), nullptr);
    ASSERT_NE(Text("ProductVersion"), nullptr);
    EXPECT_STREQ(Text("FileVersion"), commas.c_str());
    EXPECT_STREQ(Text("ProductVersion"), commas.c_str());
    EXPECT_STREQ(QUARNEL_VERSION, QUARNEL_PROJECT_VERSION);
}

}  // namespace

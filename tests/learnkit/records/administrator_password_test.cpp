/*
 * An administrator password is turned into a salted PBKDF2 record, and later attempts are checked
 * by deriving again with the salt and rounds of that record. The first tests cover making,
 * verifying and storing a record; the later ones cover which record applies, the built-in one or
 * one read from a file. Two tests also read the README, so its wording about the password and the
 * record's path is tied to the code. The file test works in a temporary folder and never touches
 * the system path.
 */
#include "learnkit/records/administrator_password.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/uuid.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace learnkit {
namespace {

// Builds a record directly, without PasswordHasher::make, so that rounds and salt lengths outside
// the accepted range can be produced. The fixed salt makes the result repeatable.
PasswordRecord recordFor(std::string_view password, std::uint32_t rounds, std::size_t saltLength = 32)
{
    const std::vector<std::uint8_t> salt(saltLength, 0x5A);
    return {{salt}, {pbkdf2Sha256(password, salt, rounds, 32)}, rounds};
}

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(PasswordHasher, MakeRefusesShortAndLongPasswords)
{
    // The minimum counts characters as a reader sees them, the maximum counts bytes. Eight Chinese
    // characters take 24 bytes and pass, while seven symbols of 11 bytes each make 77 bytes and
    // still fail as too short.
    const struct {
        const char* what;
        std::string password;
        bool accepted;
    } cases[] = {
        {"7 characters", "abcdefg", false},
        {"8 characters", "abcdefgh", true},
        {"8 Chinese characters (24 bytes)", repeated("管", 8), true},
        {"7 characters of many bytes each", repeated("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 7), false},
        {"1024 bytes", std::string(1024, 'p'), true},
        {"1025 bytes", std::string(1025, 'p'), false},
    };
    for (const auto& c : cases) {
        try {
            // make() throws when it refuses, so the checks after it run for accepted passwords and
            // the handler runs for refused ones. Either way c.accepted is compared with what
            // happened.
            const auto record = PasswordHasher::make(c.password);
            EXPECT_TRUE(c.accepted) << c.what;
            EXPECT_EQ(record.salt.data.size(), 32u);
            EXPECT_EQ(record.digest.data.size(), 32u);
            // New records use 210000 rounds, which lies within the 100000 to 1000000 that verify()
            // accepts. If this number is raised past the upper bound, fresh records would no
            // longer verify.
            EXPECT_EQ(record.rounds, 210000u);
            EXPECT_TRUE(PasswordHasher::verify(c.password, record)) << c.what;
        } catch (const StudyError& e) {
            EXPECT_FALSE(c.accepted) << c.what;
            EXPECT_EQ(e.kind(), StudyError::Kind::storage);
            EXPECT_STREQ(e.what(), "管理员密码至少 8 位，且不超过 1024 字节。");
        }
    }
}

// Each record gets its own salt, so equal passwords can't be recognised by comparing digests.
TEST(PasswordHasher, RecordsOfOnePasswordDiffer)
{
    const auto a = PasswordHasher::make("correct horse");
    const auto b = PasswordHasher::make("correct horse");
    EXPECT_NE(a.salt, b.salt);
    EXPECT_NE(a.digest, b.digest);
    // Nothing is trimmed or changed in case: an added space, a capital letter or a missing last
    // letter is a different password.
    for (const char* wrong : {"correct horse ", "Correct horse", "correct hors", ""})
        EXPECT_FALSE(PasswordHasher::verify(wrong, a)) << wrong;
}

TEST(PasswordHasher, VerifyRefusesMalformedRecords)
{
    const std::string password = "s3cret-pass";
    // Both ends of the range of rounds are included. The records just outside it are derived with
    // the right password and their own rounds, so their digests match; they are refused for their
    // shape alone. The same holds for the salts of 31 and 33 bytes.
    const struct {
        const char* what;
        PasswordRecord record;
        bool verifies;
    } cases[] = {
        {"100000 rounds", recordFor(password, 100000), true},
        {"1000000 rounds", recordFor(password, 1000000), true},
        {"99999 rounds", recordFor(password, 99999), false},
        {"1000001 rounds", recordFor(password, 1000001), false},
        {"31-byte salt", recordFor(password, 100000, 31), false},
        {"33-byte salt", recordFor(password, 100000, 33), false},
        {"31-byte digest",
         [&] {
             auto r = recordFor(password, 100000);
             // The remaining 31 bytes are still correct, so a comparison over the shorter length
             // would accept them.
             r.digest.data.pop_back();
             return r;
         }(),
         false},
        {"33-byte digest",
         [&] {
             auto r = recordFor(password, 100000);
             // The first 32 bytes match; the added byte alone must lead to refusal.
             r.digest.data.push_back(0);
             return r;
         }(),
         false},
        {"one digest bit flipped",
         [&] {
             auto r = recordFor(password, 100000);
             // The change sits in the last byte, which shows that the comparison reaches the end
             // of the digest.
             r.digest.data[31] ^= 1;
             return r;
         }(),
         false},
        {"empty record", PasswordRecord{}, false},
    };
    // A malformed record gives false and not an exception, so callers need no error handling
    // around verify().
    for (const auto& c : cases) EXPECT_EQ(PasswordHasher::verify(password, c.record), c.verifies) << c.what;

    // Only the byte limit applies when verifying, and it applies before any derivation.
    const std::string long1024(1024, 'x');
    EXPECT_TRUE(PasswordHasher::verify(long1024, recordFor(long1024, 100000)));
    const std::string long1025(1025, 'x');
    // The record is derived from this very password, so the refusal comes from the length and not
    // from a wrong digest.
    EXPECT_FALSE(PasswordHasher::verify(long1025, recordFor(long1025, 100000)));
    EXPECT_TRUE(PasswordHasher::verify("short", recordFor("short", 100000))) << "no minimum length when verifying";
}

TEST(PasswordRecord, JsonForm)
{
    const auto record = recordFor("pw", 100000);
    const auto text = json::encode(record);
    // Salt and digest are stored as base64 text and rounds as a plain number, in this key order.
    EXPECT_EQ(text, R"({"salt":")" + base64Encode(record.salt.data) + R"(","digest":")" + base64Encode(record.digest.data)
                        + R"(","rounds":100000})");
    EXPECT_EQ(json::decode<PasswordRecord>(text), record);
    EXPECT_THROW(json::decode<PasswordRecord>(R"({"salt":"","digest":""})"), json::Error);
    // The count of rounds is unsigned, so a negative number has to be an error; wrapped around, it
    // would become a huge count.
    EXPECT_THROW(json::decode<PasswordRecord>(R"({"salt":"","digest":"","rounds":-1})"), json::Error);
}

// The README names the default password; the built-in record must be made from it.
std::string documentedPassword()
{
    const auto readme = std::filesystem::path(FOCUSDESK_SOURCE_DIR) / "README.md";
    std::ifstream in(readme);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    const std::string marker = "default administrator password is `";
    const auto start = text.find(marker);
    // An unreadable README leaves the text empty and ends up here as well. The empty result is
    // caught by the caller's ASSERT_FALSE.
    if (start == std::string::npos) return {};
    const auto from = start + marker.size();
    // The password runs up to the next backtick after the marker.
    return text.substr(from, text.find('`', from) - from);
}

TEST(AdministratorPassword, BuiltInRecordMatchesTheDocumentedDefault)
{
    const auto& builtIn = AdministratorPassword::builtInRecord();
    EXPECT_EQ(builtIn.salt.data.size(), 32u);
    EXPECT_EQ(builtIn.digest.data.size(), 32u);
    EXPECT_EQ(builtIn.rounds, 210000u);

    const auto password = documentedPassword();
    // Stops the test if the README sentence was reworded, because the checks below would then say
    // nothing about the documented default.
    ASSERT_FALSE(password.empty());
    EXPECT_TRUE(AdministratorPassword::verify(password));
    EXPECT_FALSE(AdministratorPassword::verify(password + " "));
    EXPECT_FALSE(AdministratorPassword::verify(password, recordFor("another password", 100000)))
        << "a record set by the machine's administrator replaces the built-in one";
    // The record passed in is the one that counts: the default password fails against it above,
    // and its own password passes here.
    EXPECT_TRUE(AdministratorPassword::verify("another password", recordFor("another password", 100000)));
}

// The settings sheet sends the administrator to the README's section on setting the password: it
// installs the record where the program reads it.
TEST(AdministratorPassword, TheReadmeInstallsTheRecordWhereTheProgramReadsIt)
{
    std::ifstream in(std::filesystem::path(FOCUSDESK_SOURCE_DIR) / "README.md");
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    const auto section = text.find("\n## Administrator password\n");
    ASSERT_NE(section, std::string::npos);
    // The search starts one character later, since the heading just found begins with the same
    // pattern. If this is the last section, end is npos and substr() takes the rest of the text.
    const auto end = text.find("\n## ", section + 1);
    // The path has to appear within this section; a mention elsewhere in the README isn't enough.
    EXPECT_NE(text.substr(section, end - section).find(std::string(AdministratorPassword::systemRecordPath)), std::string::npos);
}

TEST(AdministratorPassword, SystemScopeRecordReplacesTheBuiltInOne)
{
    // A random name keeps runs at the same time from sharing a folder.
    const auto folder = std::filesystem::temp_directory_path() / ("focusdesk-password-" + Uuid::random().string());
    std::filesystem::create_directories(folder);
    const auto file = folder / "administrator.json";
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // permissions are set.
    const auto write = [&](const std::string& text, std::filesystem::perms perms) {
        std::ofstream(file, std::ios::trunc) << text;
        std::filesystem::permissions(file, perms);
    };
    using P = std::filesystem::perms;
    // The owner may write and everyone may read. The name refers to who can write, not to who can
    // read.
    const auto ownerOnly = P::owner_read | P::owner_write | P::group_read | P::others_read;

    // A missing file is the one case here that falls back to the built-in record.
    EXPECT_EQ(AdministratorPassword::configuredRecord(file.string()), AdministratorPassword::builtInRecord()) << "no file";

    const auto set = recordFor("another password", 100000);
    write(json::encode(set), ownerOnly);
    EXPECT_EQ(AdministratorPassword::configuredRecord(file.string()), set);

    // The JSON breaks off after the first key. The result is an empty optional, which callers must
    // tell apart from a missing file.
    write("{\"salt\":", ownerOnly);
    EXPECT_FALSE(AdministratorPassword::configuredRecord(file.string())) << "malformed: nothing verifies, no fallback";

    write(json::encode(set), ownerOnly | P::others_write);
    // A file created by root belongs to root, and this is where the refusal is asserted. For other
    // users the outcome is left open.
    if (::geteuid() == 0) {
        EXPECT_FALSE(AdministratorPassword::configuredRecord(file.string())) << "writable by others";
    }

    // The checks above use EXPECT and not ASSERT, so a failed one still gets as far as this
    // cleanup.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace learnkit

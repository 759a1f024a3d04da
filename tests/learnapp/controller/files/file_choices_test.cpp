#include "learnapp/controller/files/file_choices.hpp"
#include "learnapp/platform/file_chooser.hpp"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <optional>

namespace {

// Keeps the question until the test answers it, as a dialog the user has not closed yet.
struct HeldFileChooser final : learnapp::FileChooser {
    // Holds one question at a time; a newer one replaces it.
    Done pending;

    void chooseSaveFile(const std::string&, Done done) override { pending = std::move(done); }
    void chooseOpenFile(Done done) override { pending = std::move(done); }
};

} // namespace

TEST(FileChoices, OnlyAnAnswerPickedWhileTheOwnerLivesRuns)
{
    struct Case {
        const char* name;
        bool save;
        bool ownerGone;
        std::optional<std::filesystem::path> answer;
        bool runs;
    };
    const Case cases[] = {
        {"save, picked", true, false, "/tmp/out.json", true},     {"open, picked", false, false, "/tmp/in.json", true},
        {"cancelled", true, false, std::nullopt, false},          {"save, owner gone", true, true, "/tmp/out.json", false},
        {"open, owner gone", false, true, "/tmp/in.json", false},
    };
    for (const auto& c : cases) {
        auto chooser = std::make_shared<HeldFileChooser>();
        auto owner = std::make_unique<QObject>();
        const learnapp::FileChoices choices(*owner, chooser, [](const std::string&) {});
        std::optional<std::filesystem::path> chosen;
        const auto remember = [&](const std::filesystem::path& file) { chosen = file; };
        if (c.save)
            choices.chooseSaveFile("name.json", remember);
        else
            choices.chooseOpenFile(remember);
        // Destroyed after asking but before the answer, like a window closed under its dialog.
        if (c.ownerGone) owner.reset();
        chooser->pending(c.answer);
        // Cases that must not run expect an empty result, so a handler called in spite of that
        // would show.
        EXPECT_EQ(chosen, c.runs ? c.answer : std::nullopt) << c.name;
    }
}
